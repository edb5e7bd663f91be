#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "generator/Program2.h"
#include "generator/kveffectdata.h"

namespace flash {
class FlashFile;
class Font;
class Frame;
class Instance;
class Logger;
class Script;
class SpillFile;
}  // namespace flash

// A generation that cannot go on: set-up without applet type or file name, a refused name, a
// template that cannot be read, effect data without its block, a file that could not be written,
// a broken object path. The generation driver turns it into its error answer.
class kvgenerateerror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The effect generator: one object per generation. initGenerator keeps the folders, parses the
// effect data and prepares the paths; generateFile builds the movie (FLASH) or script
// (JAVASCRIPT) in the result folder and answers its file name. Every step appends a line to
// `log`, which the caller reads afterwards, also when generateFile throws.
//
// Effect data is outside input. The applet and file names it carries must be bare names, and
// media and font names are resolved through datafilepath, so nothing the data says reads or
// writes outside the system, templates and work folders.
class kvgenerate : public kveffectdata {
public:
    kvgenerate() = default;
    virtual ~kvgenerate();
    kvgenerate(const kvgenerate&) = delete;
    kvgenerate& operator=(const kvgenerate&) = delete;

    // Folders end with a path separator (one is added where the caller left it out).
    std::string systemfolder;
    std::string templatefilepath;  // the templates folder, after set-up the template file
    std::string resultfilepath;    // the result folder, after set-up the file to write
    std::string userfolder;        // kept, not read
    std::string datafilefolder;    // media and font files named in effect data; the structure dump
    std::optional<std::string> appletname;
    std::string applettype;      // "FLASH" or "JAVASCRIPT" when it matches either in any case
    std::string appletfilename;  // without extension until generateFile adds it
    std::int64_t created = 0;    // milliseconds since 1970 (UTC); kept, not read
    std::string fontfilepath;    // system folder + "templates/fontfile.swt"
    bool structuredebugfilealreadygenerated = false;
    // Media files named in the effect data that could not be loaded, each once, in the order
    // met: the movie was made without them, and the user is told which.
    std::vector<std::string> missingmedia;
    void mediaMissing(const std::string& name) {
        if (std::find(missingmedia.begin(), missingmedia.end(), name) == missingmedia.end())
            missingmedia.push_back(name);
    }
    // Where the data of the pictures loaded for this movie waits until the movie is written, so
    // that memory holds one picture per loading thread however many the movie shows; made on
    // first use. Null when no scratch file can be made: the pictures then stay in memory.
    flash::SpillFile* spillFile();

    // Keeps the folders and the log text, parses the effect data (a parse failure is logged and
    // what was parsed is kept) and prepares the paths. For FLASH it points the SWF library at
    // the system folder and its console; that process-wide state stays so after this generator
    // has gone (generateFile then leaves the library's log file as its logger). Throws
    // kvgenerateerror when the applet type or file name is missing, or when the applet name or
    // file name is not a bare file name (logged).
    void initGenerator(std::string systemfolder, std::string templatesfolder, std::string resultfolder,
                       std::string userfolder, std::string datafolder, std::string_view effectdata, std::string log);

    // Writes the movie or script and answers its file name ("<appletfilename>.swf" or ".js");
    // any other type writes nothing and answers appletfilename. Throws when the template
    // cannot be read, the effect data holds no block to embed, or the file could not be written.
    std::string generateFile();

    // The frame that an object path names ("root:2.menu.item:1", "menu"): segments separated by
    // ".", each a clip instance name with an optional ":" and frame number; names compared in
    // any case. Null when a name matches no instance. Throws kvgenerateerror for "root" alone,
    // a frame number beyond a clip's frames, or an instance on the path that places no clip.
    static std::shared_ptr<flash::Frame> getExistingObjectFrame(const flash::FlashFile& movie, std::string_view path);
    // The clip the last segment's instance places (its frame number is not used).
    static std::shared_ptr<flash::Script> getExistingMovieClip(const flash::FlashFile& movie, std::string_view path);

    // Writes the movie as an SWF file, whole or not at all (the old file stays on failure).
    // A failure is logged through the SWF library's log and answers false.
    // `why`, when given, receives the file system's reason when the file could not be written.
    static bool generate(const std::string& path, flash::FlashFile& movie, std::string* why = nullptr);

    // What the object creation hands its steps: the movie, where generated objects go, and the
    // action builder whose arrays the variableholder clip defines when it loads.
    struct objectcreation {
        std::shared_ptr<flash::FlashFile> movie;
        std::shared_ptr<flash::Instance> moviearea;
        std::shared_ptr<flash::Frame> insertionframe;  // frame 0 of the moviearea clip
        std::shared_ptr<flash::Instance> variableholder;
        Program2 builder;
        std::string datafolder;
        std::vector<std::shared_ptr<flash::Font>> systemfonts;  // "_arial", "_timesroman", "_courier"

        // A text that goes into the movie before template processing, made so that processing
        // gives it back exactly (user text may hold "{", "{x}" or end in "{"). The builder
        // does this for its own strings.
        std::string templateText(std::string_view text) const;
    };

    // The object creation: system fonts, the insertion frame, the variableholder, the descriptor
    // passes, then the builder's program as the variableholder's load action. A failure leaves
    // the objects made so far in place and reaches the caller.
    void createObjects(std::shared_ptr<flash::FlashFile> movie, std::shared_ptr<flash::Instance> moviearea,
                       const std::string& datafolder);

    // The path of a media or font file named in effect data: data folder + name when the name
    // is a bare file name, else the refusal is logged and there is none.
    std::optional<std::string> datafilepath(std::string_view what, std::string_view name);

protected:
    // The steps the object descriptors fill in. loadSystemFonts runs first; runDescriptorPasses
    // applies the descriptors of the generated store once the insertion frame, the builder and
    // the variableholder are known. A failure in either ends the object creation.
    virtual void loadSystemFonts(objectcreation& creation);
    virtual void runDescriptorPasses(objectcreation& creation);

    // The JAVASCRIPT road: fills the script template, writes the result and answers its name.
    std::string generateScript();

private:
    std::shared_ptr<flash::SpillFile> spillfile;
    bool spillfilefailed = false;

    std::string generateMovie();
    void setUpLibrary();
};
