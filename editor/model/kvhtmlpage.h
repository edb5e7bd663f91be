#pragma once
// The HTML page of a generated file, and the tags that embed a movie in the preview and the
// e-mail: plain text built from the effect data's values.

#include <optional>
#include <string>

class kveffectdata;

// The page a generation writes beside the generated file: the file embedded, then the same tags
// escaped in a text area for the user to copy. The movie-embedding tags are also what the
// preview and the e-mail embed.
class kvhtmlpage {
public:
    kvhtmlpage() = delete;

    // Scheme and host of the player's download site, before the paths of the cabinet file
    // (OBJECT codebase) and of the player page (EMBED PLUGINSPAGE).
    static constexpr const char* playerdownloadsite = "https://download.velumo.example";
    static constexpr const char* playerpagesite = "https://www.velumo.example";

    // What the movie-embedding tags show; a missing width, height or colour is written "null".
    struct movieparameters {
        std::optional<std::string> width, height, quality, mode, colour;
    };
    // The HTML values width, height, quality (else "high") and mode (else "opaque"; both also
    // when empty or "null"), and the HTML backgroundcolor, else the generated one.
    static movieparameters movieParameters(const kveffectdata& values);

    // OBJECT with EMBED inside, every line ending in CR LF.
    static std::string movieTags(const std::string& name, const movieparameters& p);
    // The tags that show the generated file: the movie's for "FLASH", a SCRIPT element for
    // "JAVASCRIPT" (exact case), nothing for any other type.
    static std::string embeddingTags(const std::string& applettype, const std::string& name,
                                     const kveffectdata& values);
    // What a page puts into its HEAD so that the player takes over its OBJECT and EMBED
    // elements: the player's settings (play at once, no splash) and its script, which lies in
    // the "player" folder beside the page, or beside the folder that `up` ("../../") leads to.
    // Without the settings the player waits for a click whenever the browser lets no sound
    // start before one, which a page opened by a program never has.
    static std::string playerScripts(const std::string& up = {});
    // The META element that tells the browser which charset the page's bytes are in: a page
    // without one is read in the browser's own default, which shows "€ “x” äöü" as other
    // characters.
    static std::string charsetDeclaration(const std::string& charset);
    // A generated page holds no text of the movies' code page: its texts are file names, in the
    // file system's bytes.
    static constexpr const char* pagecharset = "utf-8";
    // The whole page.
    static std::string page(const std::string& applettype, const std::string& name, const std::string& workfolder,
                            const kveffectdata& values);
    // The page's file name: the generated name up to its first ".swf", else its first ".js",
    // else the whole name, then ".html".
    static std::string pageName(const std::string& name);
    // "<" and ">" as HTML entities (the tags shown in the page's text area).
    static std::string replaceCharacters(const std::string& text);
};
