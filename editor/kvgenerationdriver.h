#pragma once
// The editor hands the effect data of "Create Applet" to a generation driver, which answers
// like a server: CR LF-separated lines of a status code, a status message, a checksum and the
// generator log. The driver behind it is the program's (or a test's) choice.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class kvmainobject;

// [name, value] pairs of one request; the editor sends one, "data" = the effect data.
using kvrequestpairs = std::vector<std::pair<std::string, std::string>>;

// What a generation needs besides the effect data: the project's folders and type, and the
// main object (brief message window, browser, screen saver).
struct kvgenerationcontext {
    std::string systemfolder;
    std::string templatefolder;
    std::string workfolder;
    std::string applettype;
    kvmainobject* daddy = nullptr;
    // Open the page and build the screen saver after generating; a save does neither.
    bool present = true;
};

class kvgenerationdriver {
public:
    virtual ~kvgenerationdriver() = default;
    // The answer text, or nothing when there is no answer. The target address is empty.
    virtual std::optional<std::string> postCtrlDB(const kvgenerationcontext& context, const std::string& target,
                                                  const kvrequestpairs& pairs) = 0;
};

// A driver's answer as the editor reads it.
struct kvgenerationanswer {
    bool ok = false;         // line 0 is "0"
    std::string message;     // line 1
    std::string log;         // the "log" lines from line 3 on, without "log ", each + CR LF
    std::vector<std::string> lines;

    // Nothing for an answer of fewer than two lines.
    static std::optional<kvgenerationanswer> read(std::string_view answer);
    // What the status line shows.
    std::string status() const { return ok ? message : "Server error : " + message; }
};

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
    // What a page puts into its HEAD so that the player beside it takes over its OBJECT and
    // EMBED elements: the player's settings (play at once, no splash) and its script.
    static std::string playerScripts();
    // The whole page.
    static std::string page(const std::string& applettype, const std::string& name, const std::string& workfolder,
                            const kveffectdata& values);
    // The page's file name: the generated name up to its first ".swf", else its first ".js",
    // else the whole name, then ".html".
    static std::string pageName(const std::string& name);
};

// The driver the program installs: runs the generator in this process, writes the page, has the
// main object open it and build the screen saver, and answers as a generation server would.
// One generation at a time, on the calling (user-interface) thread.
class kvlocalgenerationdriver : public kvgenerationdriver {
public:
    std::optional<std::string> postCtrlDB(const kvgenerationcontext& context, const std::string& target,
                                          const kvrequestpairs& pairs) override;
};
