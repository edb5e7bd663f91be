#pragma once
// The files of a project: an effect file (".swf", ".js" or ".prm") whose effect data block names
// the media files (pictures, sounds, fonts, texts) that travel with it.
//
// Effect files are outside input: users open files they were sent. Nothing read from one leads
// outside the folder it is joined to, and every step here takes any bytes. No Qt in here, so the
// fuzz target reaches the same code.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/kveffectdata.h"

class kvprojectfiles {
public:
    kvprojectfiles() = delete;

    static constexpr std::string_view flashendmarker = "</GENERATED>";
    static constexpr std::string_view scriptendmarker = "</HTMLGENERATOR>";
    // "</HTMLGENERATOR>" for "JAVASCRIPT", "</GENERATED>" for any other type.
    static std::string_view endMarker(std::string_view applettype);

    // A generator object's stores for the block; a bad line stops the parse and what came
    // before it is kept.
    static kveffectdata load(std::string_view block);

    // True when the text, in lower case, holds ".gif", ".jpg", ".jpeg", ".png", ".mp3", ".fft" or
    // ".txt".
    static bool namesMedia(std::string_view text);
    // True when the name, in lower case, ends in one of those extensions.
    static bool endsInMedia(std::string_view name);
    // True when a "/" or "\" separated segment of the name is "..".
    static bool climbsOut(std::string_view name);
    // A name a copy may write below the folder chosen: it ends in a media extension and no "/"
    // or "\" separated segment begins with "." (no hidden file or folder, no "." or "..").
    static bool isCopyableName(std::string_view name);
    // The media-file names in the script values, then the generated values, each once, in order
    // of first appearance. Values that name media are split at blanks and ":;{[]},/|'=()"; a
    // token that names media is taken unless it climbs out of its folder.
    static std::vector<std::string> mediaFiles(const kveffectdata& data);
    // The same names, and besides, since file fields take any name ("Foto (1).jpg", "Urlaub am
    // Meer.jpg"), each value whole and each of its items between the separators of the lists
    // ("|", "{", "}") where it ends in a media extension and names a regular file of `folder`
    // or of a real subfolder of it (not one reached through a linked folder, none that climbs
    // out).
    static std::vector<std::string> mediaFiles(const kveffectdata& data, const std::string& folder);
    // Copies folder `from` + name to the same name below folder `to` for each name that
    // isCopyableName allows, making the target's subfolders when the source exists and passing
    // through no link on the target's side; a link to a regular file is copied as a regular file
    // with the content it points to. Into its own folder nothing is written: a name is there
    // already. A missing source is skipped; answers the names copied. `leftout`, when given,
    // receives the names that stand in `from` but were not copied (a name not allowed, a failed
    // copy, a pipe or folder, a name reached through a linked folder, a broken link).
    static std::vector<std::string> copyMediaFiles(const std::string& from, const std::string& to,
                                                   const std::vector<std::string>& names,
                                                   std::vector<std::string>* leftout = nullptr);

    // A new project from the catalogue effect s: FLASH with ".swf" when the templates folder
    // holds s + ".swt", else JAVASCRIPT with ".js"; the sample is s + that extension, or
    // s + ".prm" when there is no such sample.
    struct newproject {
        std::string applettype;
        std::string extension;        // the project file the overwrite question is about
        std::string sampleextension;  // the sample read and the project file written
    };
    static newproject planNewProject(const std::string& templatesfolder, const std::string& systemname);

    // What an opened effect file says about itself, or the error to report.
    struct effectfile {
        std::string error;  // empty when the file can be edited
        std::string block;
        std::string appletname;
        std::string applettype;  // "FLASH" when missing or empty
        std::string appletfilename;
    };
    static effectfile readEffectFile(std::string_view text);

    // The main window's title while a project is open.
    static std::string windowTitle(std::string_view programname, std::string_view applettype,
                                   std::string_view filename);

    // The file name the save dialog proposes and its one filter.
    struct savename {
        std::string filter;    // "*.swf" or "*.js"
        std::string filename;  // the current name with the extension, or the filter
    };
    static savename proposeSaveName(const std::optional<std::string>& current, std::string_view applettype);

    // The name with ".js" (JAVASCRIPT) or ".swf" appended when it holds no ".".
    static std::string withExtension(std::string name, std::string_view applettype);

    // The path up to and including its last "/" or "\"; empty when it has none.
    static std::string folderOf(std::string_view path);
};
