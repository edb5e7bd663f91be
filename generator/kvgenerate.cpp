/*
 * Drives generation of one effect. initGenerator normalises the folders, parses the effect data
 * and derives the template and result paths from the applet type; it must run before generateFile,
 * which then builds a movie or a script, or for any other type only returns the file name. For
 * movies, generateMovie parses the template and finds the moviearea instance. It then lets
 * createObjects add objects and an onLoad program on the variableholder clip, fills a context with
 * the script values and the embedded copy, processes the template and writes it through generate.
 * Object paths such as "root:1.box.inner" are resolved by followPath through named instances,
 * frame by frame.
 */
#include "generator/kvgenerate.h"

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <utility>

#include "flash/api/Color.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Rect.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/api/action/ClipAction.h"
#include "flash/api/action/ClipActions.h"
#include "flash/api/action/Program.h"
#include "flash/log/Log.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/Context.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/IOException.h"
#include "flash/util/SpillFile.h"
#include "flash/util/Int32.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/QEException.h"
#include "flash/util/SystemProperties.h"
#include "flash/util/Util.h"
#include "generator/kvutil.h"

namespace {

constexpr char kSeparator = std::filesystem::path::preferred_separator;

// Paths are made by appending names to folders, so a folder without its closing separator
// would put the file beside the folder instead of in it.
std::string asFolder(std::string folder) {
    // Either slash counts as closing, so "data/" and "data\" stay as they are; an empty folder
    // stays empty, making later paths bare names.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += kSeparator;
    return folder;
}

// The text before the first occurrence of the extension, found in any case.
std::string cutBefore(std::string_view text, std::string_view extension) {
    // Folding is only for the search and the result keeps its case; the extension must be lower
    // case. For example "Show.SWF" with ".swf" gives "Show".
    const auto at = flash::latin1LowerCase(text).find(extension);
    return std::string(at == std::string::npos ? text : text.substr(0, at));
}

// The element as an instance whose name matches in any case; null otherwise.
std::shared_ptr<flash::Instance> instanceNamed(const std::shared_ptr<flash::FlashObject>& object,
                                               std::string_view name) {
    auto instance = std::dynamic_pointer_cast<flash::Instance>(object);
    // Anything that is not an Instance, or an instance without a name, gives null.
    if (!instance || !instance->name || !flash::equalsIgnoreLatin1Case(*instance->name, name)) return nullptr;
    return instance;
}

// One segment of an object path: "name" or "name:frame".
struct pathsegment {
    std::string name;
    // Frame 0 when the segment has no colon.
    int frame = 0;
};

pathsegment splitSegment(std::string_view segment) {
    const auto colon = segment.find(':');
    if (colon == std::string_view::npos) return {std::string(segment), 0};
    return {std::string(segment.substr(0, colon)), kvutil::getInteger(std::string(segment.substr(colon + 1)))};
}

std::shared_ptr<flash::Frame> frameOf(const flash::Script& clip, int frame, std::string_view path) {
    // An out-of-range frame throws with the path and frame count in the message, before the clip
    // is asked for it.
    if (frame < 0 || frame >= clip.getFrameCount())
        throw kvgenerateerror("Frame " + std::to_string(frame) + " of the object path " + std::string(path) +
                              " is beyond the clip's " + std::to_string(clip.getFrameCount()) + " frames");
    return clip.getFrameAt(frame);
}

// The clip that the path's last segment places and that segment's frame number; no clip when a
// name on the path matches no instance.
std::pair<std::shared_ptr<flash::Script>, int> followPath(const flash::FlashFile& movie, std::string_view path) {
    // Tracing "root:1.box.inner": the search starts in frame 1 of the main clip, finds "box"
    // there, then looks for "inner" in frame 0 of box's clip, and returns inner's clip with frame
    // 0.
    const std::vector<std::string> segments = kvutil::tokenize(path, ".");
    std::shared_ptr<flash::Script> clip = movie.getMainScript();
    if (segments.empty() || !clip) return {nullptr, 0};
    std::size_t next = 0;
    int frame = 0;
    // A leading "root" only sets the main clip's starting frame; without it the first segment is
    // sought in frame 0 of the main clip.
    if (const pathsegment first = splitSegment(segments[0]); flash::equalsIgnoreLatin1Case(first.name, "root")) {
        // A bare "root" is an error, not the main clip.
        if (segments.size() < 2) throw kvgenerateerror("The object path " + std::string(path) + " names no clip");
        frame = first.frame;
        next = 1;
    }
    for (; next < segments.size(); ++next) {
        const pathsegment segment = splitSegment(segments[next]);
        std::shared_ptr<flash::Instance> found;
        for (const auto& object : *frameOf(*clip, frame, path)) {
            // The first matching instance in the frame wins.
            if ((found = instanceNamed(object, segment.name))) break;
        }
        // An unknown name is no error; the caller gets no clip.
        if (!found) return {nullptr, 0};
        clip = found->getScript();
        if (!clip)
            throw kvgenerateerror("The instance " + segment.name + " on the object path " + std::string(path) +
                                  " places no clip");
        // The segment's frame applies inside the clip just found: where the next segment is
        // sought, or what the caller gets.
        frame = segment.frame;
    }
    return {clip, frame};
}

}  // namespace

kvgenerate::~kvgenerate() = default;

flash::SpillFile* kvgenerate::spillFile() {
    // Null means no spill file; a failed creation is remembered, so it is tried at most once per
    // generator.
    if (!spillfile && !spillfilefailed) {
        try {
            spillfile = flash::SpillFile::create();
        } catch (const flash::IOException&) {
            spillfilefailed = true;  // only costs memory
        }
    }
    return spillfile.get();
}

void kvgenerate::initGenerator(std::string system, std::string templates, std::string result, std::string user,
                               std::string data, std::string_view effectdata, std::string logtext) {
    systemfolder = asFolder(std::move(system));
    templatefilepath = asFolder(std::move(templates));
    resultfilepath = asFolder(std::move(result));
    userfolder = asFolder(std::move(user));
    datafilefolder = asFolder(std::move(data));
    // Cleaned as setBuffer does, but the log continues from logtext instead of being cleared.
    buffer = withoutNul(effectdata);
    log = std::move(logtext);
    try {
        parseParameters(buffer);
    } catch (const kveffectdataerror&) {
        log += "log : Parsing parameter lines failed...\r\n";
    }

    appletname = getStringParameter("appletname");
    const std::optional<std::string> type = getStringParameter("applettype");
    if (!type) throw kvgenerateerror("The effect data names no applet type");
    applettype = *type;
    const std::optional<std::string> filename = getStringParameter("appletfilename");
    if (!filename) throw kvgenerateerror("The effect data names no file to generate");

    // Effect data names the template to read and the file to write: both stay in their folders.
    if (appletname && !checkBareName("appletname", *appletname))
        throw kvgenerateerror("The applet name is not a plain file name");
    // Cuts the output name before its extension, checks it, and appends template and result names
    // to their folders: file name " Show.SWF " with ".swf" gives "Show", the result folder plus
    // "Show.swf", and the template folder plus appletname plus ".swt".
    const auto prepare = [&](std::string_view extension, std::string_view templateExtension) {
        appletfilename = cutBefore(flash::Util::trim(*filename), extension);
        if (!checkBareName("appletfilename", appletfilename))
            throw kvgenerateerror("The applet file name is not a plain file name");
        // Without an applet name the template name is the extension alone.
        templatefilepath += appletname.value_or("") + std::string(templateExtension);
        resultfilepath += appletfilename + std::string(extension);
    };
    // The type matches in any case and is then stored in upper case, since generateFile compares
    // exactly.
    if (flash::equalsIgnoreLatin1Case(applettype, "FLASH")) {
        prepare(".swf", ".swt");
        // Only Flash output initialises the library and sets the font template path.
        setUpLibrary();
        fontfilepath = systemfolder + "templates" + kSeparator + "fontfile.swt";
        applettype = "FLASH";
    } else if (flash::equalsIgnoreLatin1Case(applettype, "JAVASCRIPT")) {
        prepare(".js", ".jst");
        applettype = "JAVASCRIPT";
    } else {
        // Nothing is generated, but the caller names its page after this.
        appletfilename = *filename;
        if (!checkBareName("appletfilename", appletfilename))
            throw kvgenerateerror("The applet file name is not a plain file name");
    }
    created = kvutil::getLong(getStringParameter("created"));
}

void kvgenerate::setUpLibrary() {
    flash::SystemProperties::set("com.qe.flash.installDir", systemfolder);
    flash::Util::init();
    flash::PropertyManager::load();
    flash::Log::setLogToConsole();
}

std::string kvgenerate::generateFile() {
    log += "log : Parsing template file...\r\n";
    // The exact comparison relies on initGenerator having stored the type in upper case.
    if (applettype == "FLASH") return generateMovie();
    if (applettype == "JAVASCRIPT") return generateScript();
    return appletfilename;
}

std::string kvgenerate::generateMovie() {
    flash::Log::setLogToFile(true);
    std::shared_ptr<flash::FlashFile> movie;
    try {
        movie = flash::FlashFile::parse(templatefilepath);
    } catch (const std::exception& e) {
        log += "log : Had an exception while parsing template file : " + std::string(e.what()) + "\r\n";
        // The template failure is logged and then passed to the caller unchanged.
        throw;
    }
    log += "log : Parsing template file OK...\r\n";
    const std::shared_ptr<flash::Script> main = movie->getMainScript();
    if (!main) throw kvgenerateerror("The template holds no movie");

    std::shared_ptr<flash::Instance> moviearea;
    if (main->getFrameCount() > 0) {
        // Every instance named moviearea in the first frame is visited; the last one found wins.
        for (const auto& object : *main->getFrameAt(0)) {
            if (auto instance = instanceNamed(object, "moviearea")) {
                moviearea = std::move(instance);
                log += "log : Found moviearea clip...\r\n";
            }
        }
    }
    if (!moviearea) log += "log : Warning, could not find moviearea clip...\r\n";

    try {
        createObjects(movie, moviearea, datafilefolder);
    } catch (const std::exception& e) {
        std::cout << "Exception on creation of objects: " << e.what() << std::endl;
        log += "log : Had an exception on creation of objects : " + std::string(e.what()) + "\r\n";
        // A template without a movie area still makes a movie that carries the effect data; an
        // object that could not be made would leave the movie without what the user asked for.
        if (moviearea) throw;
    }

    log += "log : Creating context...\r\n";
    flash::StandardContext context;
    // Every script table entry becomes a context value for processing the template.
    for (const auto& [name, value] : actionscriptparameters) context.setValue(name, value);
    log += "log : Context created...\r\n";

    // Cut so that a value holding the end marker's text cannot end the copy early.
    const std::optional<std::string> storage = embeddedBlock(buffer, "</GENERATED>");
    if (!storage) throw kvgenerateerror("The effect data holds no block from <APPLETINFO> to </GENERATED>");
    log += "log : Found parameter storage buffer...\r\n";
    context.setValue("parameterstorage", *storage);

    // Read in base 16 and masked to 24 bits, so "FF0000" gives 0xFF0000 and any higher bits are
    // dropped.
    const std::int32_t rgb = kvutil::getInteger(getHTMLParameter("backgroundcolor"), 16) & 0xFFFFFF;
    main->setBackgroundColor(std::make_shared<flash::SetBackgroundColor>(flash::Color(rgb)));

    log += "log : Setting actionscript variables...\r\n";
    try {
        movie->processFile(&context);
    } catch (const std::exception&) {
        // The unprocessed template holds neither the values nor the effect data: writing it
        // over the project would lose the project.
        log += "log : Setting actionscript variables failed...\r\n";
        throw;
    }

    // Width and height from the generated section are converted to twips for the frame rectangle.
    movie->setFrameSize(flash::Rect(0, 0, flash::toTwips(kvutil::getInteger(getGeneratedParameter("width"))),
                                    flash::toTwips(kvutil::getInteger(getGeneratedParameter("height")))));

    log += "log : Generating SWF file...\r\n";
    std::string writefailure;
    if (!generate(resultfilepath, *movie, &writefailure)) {
        log += "log : SWF file generation failed...\r\n";
        throw kvgenerateerror("The movie could not be written to " + resultfilepath +
                              (writefailure.empty() ? std::string() : " (" + writefailure + ")"));
    }
    // The extension is appended only after a successful write.
    appletfilename += ".swf";
    return appletfilename;
}

bool kvgenerate::generate(const std::string& path, flash::FlashFile& movie, std::string* why) {
    try {
        // Bitmap data moved to a spill file goes from there straight into the movie's file.
        const std::unique_ptr<flash::FlashOutput> out = movie.generate(true);
        // Adapts the output's byte runs to the string pieces that kvutil::saveFile writes.
        const auto fill = [&](const kvutil::PieceWriter& write) {
            return out->writeChunks([&](std::span<const uint8_t> run) {
                return write(std::string_view(reinterpret_cast<const char*>(run.data()), run.size()));
            });
        };
        if (kvutil::saveFile(path, fill)) return true;
        // The file error text goes back only when the caller passed a place for it.
        if (why) *why = kvutil::lastFileError();
        flash::Log::log("errWritingFile", path);
    } catch (const flash::QEException& e) {
        flash::Log::log(e);
    } catch (const std::exception& e) {
        flash::Log::log(e, "unknownError");
    }
    // Exceptions are logged, not rethrown; each failure path ends here with false.
    return false;
}

std::string kvgenerate::objectcreation::templateText(std::string_view text) const {
    // Text is escaped only for a template movie; without a movie it is returned as given.
    return movie && movie->isTemplate() ? flash::Context::escape(text) : std::string(text);
}

void kvgenerate::createObjects(std::shared_ptr<flash::FlashFile> movie, std::shared_ptr<flash::Instance> moviearea,
                               const std::string& datafolder) {
    objectcreation creation;
    creation.movie = std::move(movie);
    creation.moviearea = std::move(moviearea);
    creation.datafolder = datafolder;
    creation.builder.setEscapeForTemplate(creation.movie->isTemplate());

    // Fonts are loaded before the moviearea check, so they load even when it throws.
    loadSystemFonts(creation);
    if (!creation.moviearea) {
        log += "log : Error, movie area frame not found...";
        throw kvgenerateerror("The template has no moviearea clip");
    }
    const std::shared_ptr<flash::Script> area = creation.moviearea->getScript();
    if (!area || area->getFrameCount() == 0)
        throw kvgenerateerror("The moviearea instance places no clip with a frame");
    // New objects go into the first frame of the clip that moviearea places.
    creation.insertionframe = area->getFrameAt(0);

    if (const auto& main = creation.movie->getMainScript()) {
        // Every frame of the main timeline is scanned, null frames skipped; the last
        // variableholder found wins.
        for (const auto& frame : main->getTimeline()) {
            if (!frame) continue;
            for (const auto& object : *frame) {
                if (auto instance = instanceNamed(object, "variableholder"))
                    creation.variableholder = std::move(instance);
            }
        }
    }
    if (creation.variableholder) log += "log : Variable holder found...\r\n";

    runDescriptorPasses(creation);

    // The arrays exist once the variableholder clip has loaded.
    creation.builder.none();
    // Without a variableholder the built program is dropped.
    if (!creation.variableholder) return;
    auto onLoad = std::make_shared<flash::ClipActions>();
    onLoad->addAction(
        std::make_shared<flash::ClipAction>(1, std::make_shared<flash::Program>(creation.builder.bytes())));
    onLoad->setMask(1);
    // Replaces any actions the clip already had.
    creation.variableholder->actions = std::move(onLoad);
}

std::shared_ptr<flash::Frame> kvgenerate::getExistingObjectFrame(const flash::FlashFile& movie, std::string_view path) {
    const auto [clip, frame] = followPath(movie, path);
    // An unknown name gives null, while an out-of-range final frame throws.
    return clip ? frameOf(*clip, frame, path) : nullptr;
}

std::shared_ptr<flash::Script> kvgenerate::getExistingMovieClip(const flash::FlashFile& movie, std::string_view path) {
    // Only the clip; the final frame number is not checked here.
    return followPath(movie, path).first;
}

std::optional<std::string> kvgenerate::datafilepath(std::string_view what, std::string_view name) {
    // Names that are not bare file names give no path, after checkBareName has logged them.
    if (!checkBareName(what, name)) return std::nullopt;
    return datafilefolder + std::string(name);
}
