/*
 * Finds the media files a project's effect data names, copies them, and answers the shell's small
 * naming questions about project files. mediaFiles calls collectMedia, which passes the script
 * values and then the generated values through addMediaNames. A shared set keeps each name once,
 * while the vector keeps the order in which names first appear. When a folder is given, whole
 * values and list items are also checked on disk through isOwnRegularFile, and copyMediaFiles
 * applies the same check before it copies anything. The remaining functions are text rules only,
 * except planNewProject, which looks for files in the templates folder.
 */
#include "shell/model/kvprojectfiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "flash/util/CaseFolding.h"
#include "generator/kvutil.h"

namespace {

// Every kind of file the generator loads (pictures, sounds, fonts) and texts.
constexpr std::string_view mediaextensions[] = {".gif", ".jpg", ".jpeg", ".png", ".mp3", ".fft", ".txt"};
// Splitting at these characters cuts a name such as "Urlaub am Meer.jpg" into pieces, which is why
// the folder pass also tries each value whole.
constexpr std::string_view mediaseparators = " :;{[]},/|'=()";
// What stands between the items of list values: areas and books in one line, trees.
constexpr std::string_view listseparators = "|{}";

// is_regular_file follows links, so a link to a regular file also counts; with the error_code
// overload a filesystem error gives false instead of throwing.
bool isFile(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::is_regular_file(std::filesystem::path(kvutil::localPath(path)), ignored);
}

// A regular file, or a link to one, that stands in the folder itself or a real subfolder of
// it: a name reached through a linked folder would copy from a folder the name does not say.
// A link to a single file is the user's own way of keeping one picture in two projects.
bool isOwnRegularFile(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    // One error_code serves every step; a failed status leaves is_regular_file false, and each
    // later canonical call overwrites the code.
    std::error_code error;
    const fs::path path(kvutil::localPath(folder + name));
    if (!fs::is_regular_file(fs::status(path, error))) return false;
    // canonical resolves every link in the file's folder, so a subfolder that is a link lands
    // elsewhere: folder "/p/", name "pics/a.jpg" with "pics" linking to "/q" gives "/q", which
    // fails the comparison below.
    const fs::path realfolder = fs::canonical(path.parent_path(), error);
    if (error) return false;
    // This is the folder as the name spells it: the project folder with its own links resolved,
    // joined with the name and normalized by text alone. Only parents are compared, so the file
    // itself may still be a link.
    const fs::path expected =
        (fs::canonical(fs::path(kvutil::localPath(folder)), error) / fs::path(kvutil::localPath(name)))
            .lexically_normal()
            .parent_path();
    // The first canonical's error was checked above, so here error holds only the result for the
    // project folder.
    return !error && realfolder == expected;
}

// Runs two passes over each value, and the add lambda appends a name only the first time the known
// set sees it.
void addMediaNames(std::vector<std::string>& names, std::unordered_set<std::string>& known,
                   const kveffectdata::list& values, const std::string* folder) {
    const auto add = [&](std::string name) {
        if (known.insert(name).second) names.push_back(std::move(name));
    };
    for (const kvparameter& p : values) {
        // The token pass: a value that names media anywhere is split, and each token must itself
        // name media and stay inside the folder. For example "pic=a.gif|b.png" yields "a.gif" and
        // "b.png"; "pic" is dropped.
        if (kvprojectfiles::namesMedia(p.value))
            for (std::string& token : kvutil::tokenize(p.value, mediaseparators))
                if (kvprojectfiles::namesMedia(token) && !kvprojectfiles::climbsOut(token)) add(std::move(token));
        if (!folder) continue;
        // The whole value goes first, then its list items: "Urlaub am Meer.jpg|x.png" is tried as
        // itself, then as "Urlaub am Meer.jpg" and "x.png".
        std::vector<std::string> whole = kvutil::tokenize(p.value, listseparators);
        whole.insert(whole.begin(), p.value);
        // Names the token pass already took skip the disk check; endsInMedia requires the
        // extension at the very end, which is stricter than namesMedia.
        for (std::string& name : whole)
            if (!known.contains(name) && kvprojectfiles::endsInMedia(name) && !kvprojectfiles::climbsOut(name) &&
                isOwnRegularFile(*folder, name))
                add(std::move(name));
    }
}

// Every media name of both parameter lists, each once, in order.
std::vector<std::string> collectMedia(const kveffectdata& data, const std::string* folder) {
    std::vector<std::string> names;
    std::unordered_set<std::string> known;
    addMediaNames(names, known, data.actionscriptparameters_asvector, folder);
    addMediaNames(names, known, data.generatedparameters_asvector, folder);
    return names;
}

}  // namespace

std::string_view kvprojectfiles::endMarker(std::string_view applettype) {
    return applettype == "JAVASCRIPT" ? scriptendmarker : flashendmarker;
}

kveffectdata kvprojectfiles::load(std::string_view block) {
    kveffectdata data;
    // Only kveffectdataerror is caught here; any other exception from setBuffer leaves load.
    try {
        data.setBuffer(block);
    } catch (const kveffectdataerror&) {
        // the stores keep the lines before the bad one
    }
    return data;
}

// This is a substring test after lower-casing, so "PHOTO.JPG" and "a.txt.bak" both count, while
// "a.jp" does not.
bool kvprojectfiles::namesMedia(std::string_view text) {
    const std::string lower = flash::latin1LowerCase(text);
    for (std::string_view ext : mediaextensions)
        if (lower.find(ext) != std::string::npos) return true;
    return false;
}

bool kvprojectfiles::endsInMedia(std::string_view name) {
    const std::string lower = flash::latin1LowerCase(name);
    return std::any_of(std::begin(mediaextensions), std::end(mediaextensions),
                       [&](std::string_view ext) { return lower.ends_with(ext); });
}

bool kvprojectfiles::climbsOut(std::string_view name) {
    // Only a whole segment counts: "a/../b" climbs out, but "a..b" and "..a" do not.
    for (const std::string& segment : kvutil::tokenize(name, "/\\"))
        if (segment == "..") return true;
    return false;
}

// "pics/a.png" passes; ".cache/a.png" and "./a.png" fail because a segment begins with ".";
// "a.doc" fails on its extension.
bool kvprojectfiles::isCopyableName(std::string_view name) {
    const std::vector<std::string> segments = kvutil::tokenize(name, "/\\");
    return endsInMedia(name) && !segments.empty() &&
           std::none_of(segments.begin(), segments.end(), [](const std::string& s) { return s.starts_with('.'); });
}

std::vector<std::string> kvprojectfiles::mediaFiles(const kveffectdata& data) { return collectMedia(data, nullptr); }

std::vector<std::string> kvprojectfiles::mediaFiles(const kveffectdata& data, const std::string& folder) {
    return collectMedia(data, &folder);
}

std::vector<std::string> kvprojectfiles::copyMediaFiles(const std::string& from, const std::string& to,
                                                        const std::vector<std::string>& names,
                                                        std::vector<std::string>* leftout) {
    std::error_code same;
    // If equivalent reports an error, for example because `to` does not exist yet, ownfolder is
    // false and the copy path is taken.
    const bool ownfolder = std::filesystem::equivalent(kvutil::localPath(from), kvutil::localPath(to), same);
    std::vector<std::string> copied;
    for (const std::string& name : names) {
        const std::string source = from + name;
        bool done = false;
        if (ownfolder)
            // The file is there already (a link stays a link), and nothing is written.
            done = isOwnRegularFile(from, name);
        else if (isCopyableName(name) && isOwnRegularFile(from, name))
            // A name with a folder part lands in the same subfolder of the target folder.
            done = kvutil::copyFileBelow(source, to, name);
        // The error is not checked. symlink_status does not follow links, so a broken link still
        // exists and goes to leftout, while a name with no entry at all is dropped silently.
        std::error_code error;
        if (done)
            copied.push_back(name);
        else if (leftout && std::filesystem::exists(std::filesystem::symlink_status(kvutil::localPath(source), error)))
            leftout->push_back(name);
    }
    return copied;
}

kvprojectfiles::newproject kvprojectfiles::planNewProject(const std::string& templatesfolder,
                                                          const std::string& systemname) {
    newproject plan;
    // The ".swt" file alone decides the type. If "x.swt" exists but "x.swf" does not, the plan is
    // FLASH with ".swf" and sample ".prm".
    const bool flash = isFile(templatesfolder + systemname + ".swt");
    plan.applettype = flash ? "FLASH" : "JAVASCRIPT";
    plan.extension = flash ? ".swf" : ".js";
    plan.sampleextension = isFile(templatesfolder + systemname + plan.extension) ? plan.extension : ".prm";
    return plan;
}

kvprojectfiles::effectfile kvprojectfiles::readEffectFile(std::string_view text) {
    effectfile file;
    // The Flash marker is tried first, so a text holding both blocks is read as Flash.
    std::optional<std::string> block = kveffectdata::embeddedBlock(text, flashendmarker);
    if (!block) block = kveffectdata::embeddedBlock(text, scriptendmarker);
    if (!block) {
        file.error = "Error! This is not a valid Flash or JavaScript file.";
        return file;
    }
    file.block = std::move(*block);
    const kveffectdata data = load(file.block);
    // Missing parameters become empty text; only applettype gets a fallback.
    file.appletname = data.getStringParameter("appletname").value_or("");
    file.applettype = data.getStringParameter("applettype").value_or("");
    if (file.applettype.empty()) file.applettype = "FLASH";
    file.appletfilename = data.getStringParameter("appletfilename").value_or("");
    return file;
}

std::string kvprojectfiles::windowTitle(std::string_view programname, std::string_view applettype,
                                        std::string_view filename) {
    std::string title(programname);
    // Any type other than "FLASH" gets the JavaScript wording, so "Velumo", "FLASH", "a.swf" reads
    // "Velumo : Editing Flash Applet a.swf".
    title += applettype == "FLASH" ? " : Editing Flash Applet " : " : Editing JavaScript ";
    title += filename;
    return title;
}

kvprojectfiles::savename kvprojectfiles::proposeSaveName(const std::optional<std::string>& current,
                                                         std::string_view applettype) {
    const std::string ext = applettype == "JAVASCRIPT" ? "js" : "swf";
    savename out;
    out.filter = "*." + ext;
    if (!current || current->empty()) {
        out.filename = out.filter;
        return out;
    }
    out.filename = *current;
    // The test is case-blind, so "Movie.SWF" is kept as it is, while "movie" becomes "movie.swf".
    if (!flash::latin1LowerCase(out.filename).ends_with(ext)) out.filename += "." + ext;
    return out;
}

std::string kvprojectfiles::withExtension(std::string name, std::string_view applettype) {
    // A dot anywhere counts as an extension, so "my.movie" gets nothing appended.
    if (name.find('.') == std::string::npos) name += applettype == "JAVASCRIPT" ? ".js" : ".swf";
    return name;
}

std::string kvprojectfiles::folderOf(std::string_view path) {
    // Both separator kinds count: "a/b\\c.js" gives "a/b\\", and "c.js" gives "".
    const std::size_t last = path.find_last_of("/\\");
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}
