/*
 * Loads movies from a file, a stream or a buffer, finds characters and fonts by name across a
 * movie and the external movies it pulls in, and writes a movie back out. Named definitions are
 * stored in defsByName under libraryKey. Lookups fall back to externalFiles depth-first, down to
 * kMaxExternalNesting levels. addExternalFile resolves a name through QEUrl and reuses a file
 * already attached or held by MediaCache; otherwise it parses the file while a thread-local stack
 * of keys being loaded refuses loops and overly deep chains.
 */
#include "flash/api/FlashFile.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>

#include "flash/api/FlashDef.h"
#include "flash/api/Script.h"
#include "flash/api/TagCode.h"
#include "flash/api/text/FontDef.h"
#include "flash/cache/MediaCache.h"
#include "flash/log/Log.h"
#include "flash/parser/MovieHeader.h"
#include "flash/parser/Parser.h"
#include "flash/url/QEUrl.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/IOException.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

// Read through PropertyManager, with kDefaultSymbolFile as the fallback, then located with
// Util::getSysFile.
constexpr std::string_view kDefaultSymbolFileProperty = "com.qe.flash.defaultSymbolFile";
constexpr std::string_view kDefaultSymbolFile = "bin/DefaultSymbolFile.swt";

// The external files being loaded on this thread, outermost first: a file that names itself
// through its own external files would otherwise be read without end.
thread_local std::vector<std::string> loading;

// The constructor checks and pushes, and the destructor pops, so the stack unwinds even when a
// parse throws. Example: A loads B, which names A; A is already on the stack, so externalFileLoop
// is thrown. A constructor that throws has pushed nothing, and no destructor runs for it.
struct LoadingEntry {
    explicit LoadingEntry(const std::string& key) {
        bool loop = std::find(loading.begin(), loading.end(), key) != loading.end();
        // With kMaxExternalNesting keys already on the stack, one more is refused, so nesting
        // never goes deeper than that.
        if (loop || static_cast<int>(loading.size()) >= FlashFile::kMaxExternalNesting) {
            throw QEException("externalFileLoop", key);
        }
        loading.push_back(key);
    }
    ~LoadingEntry() { loading.pop_back(); }
    // Copying is forbidden so that each push is matched by exactly one pop.
    LoadingEntry(const LoadingEntry&) = delete;
    LoadingEntry& operator=(const LoadingEntry&) = delete;
};

}  // namespace

// Splits the translated path at its last separator. "movie.swt" gives only fileName and leaves
// fileDir empty; "tpl/movie.swt" gives fileDir "tpl" and fileName "movie.swt".
std::shared_ptr<FlashFile> FlashFile::newFlashFileForParse(const std::string& name) {
    auto file = std::make_shared<FlashFile>();
    std::string path = Util::translatePath(name);
    size_t sep = path.rfind(Util::fileSeparator());
    if (sep == std::string::npos) {
        file->fileName = path;
    } else {
        file->fileName = path.substr(sep + 1);
        file->fileDir = path.substr(0, sep);
    }
    return file;
}

std::shared_ptr<FlashFile> FlashFile::parse(const std::string& fileName) {
    auto file = newFlashFileForParse(fileName);
    std::error_code ec;
    // The error_code overload does not throw, so a missing or non-regular path is reported as
    // fileNotFound with the full name.
    if (!std::filesystem::is_regular_file(Util::translatePath(fileName), ec)) {
        throw QEException("fileNotFound", file->getFullName());
    }
    auto in = std::make_unique<std::ifstream>(Util::translatePath(fileName), std::ios::binary);
    if (!*in) {
        // The IOException is attached as the cause of the errParseTemplate error.
        throw QEException(std::make_exception_ptr(IOException("cannot open " + file->getFullName())),
                          "errParseTemplate", file->getFullName());
    }
    return parse(fileName, std::move(in));
}

// Only IOException and std::ios_base::failure are wrapped as errParseTemplate; any other exception
// passes through unchanged.
std::shared_ptr<FlashFile> FlashFile::parse(const std::string& fileName, std::unique_ptr<std::istream> in) {
    auto file = newFlashFileForParse(fileName);
    try {
        Parser p;
        p.parseStream(*in, *file);
    } catch (const IOException&) {
        throw QEException(std::current_exception(), "errParseTemplate", file->getFullName());
    } catch (const std::ios_base::failure&) {
        throw QEException(std::current_exception(), "errParseTemplate", file->getFullName());
    }
    return file;
}

// Parses bytes already in memory. Parser exceptions are not wrapped here.
std::shared_ptr<FlashFile> FlashFile::parse(const std::string& fileName, const FlashBuffer& fob) {
    auto file = newFlashFileForParse(fileName);
    Parser p;
    p.parseBuffer(fob, *file);
    return file;
}

// An empty or relative directory is joined to the current working directory, and a separator is
// added before the name. Example: fileDir "tpl" under working directory "/w" gives
// "/w/tpl/movie.swt".
std::string FlashFile::getFullName() const {
    std::string dir = fileDir;
    if (dir.empty() || !Util::isAbsolutePath(dir)) {
        std::error_code ec;
        std::string cwd = std::filesystem::current_path(ec).string();
        dir = dir.empty() ? cwd : cwd + Util::fileSeparator() + dir;
    }
    if (!dir.empty() && dir.back() != Util::fileSeparator()) dir.push_back(Util::fileSeparator());
    return dir + fileName;
}

// Both adding and looking up pass through here, so their keys agree as long as the
// case-sensitivity property stays the same between the two calls.
std::string FlashFile::libraryKey(const std::string& name) const {
    return PropertyManager::symCaseSensitive() ? name : latin1UpperCase(name);
}

void FlashFile::addDefToLibrary(const std::string& name, std::shared_ptr<FlashDef> def) {
    // A second definition under the same key replaces the first.
    defsByName.insert_or_assign(libraryKey(name), std::move(def));
}

std::shared_ptr<FlashDef> FlashFile::getDefFromLibrary(const std::string& name) const {
    return findInLibrary(libraryKey(name), 0);
}

// External files cannot name one another in a loop (addExternalFile refuses it), so the depth
// only guards against chains longer than loading allows.
std::shared_ptr<FlashDef> FlashFile::findInLibrary(const std::string& key, int depth) const {
    // The file's own library is searched first, so a local name shadows the same name in an
    // external file. External files are then searched in the order they were attached.
    if (auto it = defsByName.find(key); it != defsByName.end()) return it->second;
    if (depth >= kMaxExternalNesting) return nullptr;
    std::lock_guard g(lock);
    for (const auto& [name, ext] : externalFiles) {
        if (auto def = ext->findInLibrary(key, depth + 1)) return def;
    }
    return nullptr;
}

// Definitions from defsByID come first, then the named ones. A definition held in both maps
// appears once per map.
std::vector<std::shared_ptr<FlashDef>> FlashFile::definitions() const {
    std::vector<std::shared_ptr<FlashDef>> all = defsByID.values();
    all.reserve(all.size() + defsByName.size());
    for (const auto& [name, def] : defsByName) all.push_back(def);
    return all;
}

// Only this file's definitions are searched. FontDefs without a font are skipped.
std::vector<std::shared_ptr<Font>> FlashFile::getLocalFonts() const {
    std::vector<std::shared_ptr<Font>> fonts;
    for (const auto& def : definitions()) {
        if (auto fd = std::dynamic_pointer_cast<FontDef>(def); fd && fd->getFont()) fonts.push_back(fd->getFont());
    }
    return fonts;
}

std::shared_ptr<Font> FlashFile::getFont(const std::string& name) const { return findFont(latin1UpperCase(name), 0); }

// Searches defsByID only, not the named library. Font names are compared after Latin-1
// upper-casing, then the external files are searched depth-first.
std::shared_ptr<Font> FlashFile::findFont(const std::string& upperName, int depth) const {
    for (const auto& def : defsByID.values()) {
        auto fd = std::dynamic_pointer_cast<FontDef>(def);
        if (fd && fd->getFont() && latin1UpperCase(fd->getFont()->fontName) == upperName) return fd->getFont();
    }
    if (depth >= kMaxExternalNesting) return nullptr;
    std::lock_guard g(lock);
    for (const auto& [key, ext] : externalFiles) {
        if (auto font = ext->findFont(upperName, depth + 1)) return font;
    }
    return nullptr;
}

std::shared_ptr<const FlashFile> FlashFile::addExternalFile(const std::string& name, bool cache) {
    std::lock_guard g(lock);
    std::shared_ptr<QEUrl> url;
    std::string key;
    try {
        // The URL is resolved relative to this file's directory. Its name becomes the key used for
        // the duplicate check, the cache and the loop check.
        url = QEUrl::newUrl(name, fileDir);
        if (!url) throw IOException("no data source for " + name);
        key = url->getName();
    } catch (const IOException&) {
        throw QEException(std::current_exception(), "errReadingFile", name);
    } catch (const std::invalid_argument&) {
        throw QEException(std::current_exception(), "errReadingFile", name);
    }
    // A file already attached under this key is returned rather than added a second time.
    if (auto known = getExternalFile(key)) return known;

    // A movie already in MediaCache is reused without parsing, and so without the loop check.
    std::shared_ptr<const FlashFile> movie = MediaCache::getMedia(key);
    if (!movie) {
        // The key stays on the loading stack only while this block runs.
        LoadingEntry entry(key);
        try {
            movie = parse(key, url->getInputStream());
        } catch (const IOException&) {
            throw QEException(std::current_exception(), "errReadingFile", key);
        }
        // The movie is cached only after a successful parse; `cache` is passed through unchanged.
        MediaCache::addMedia(url, movie, 0, cache);
    }
    // Appended at the end, so lookups search it after the files attached before it.
    externalFiles.emplace_back(key, movie);
    return movie;
}

std::shared_ptr<const FlashFile> FlashFile::getExternalFile(const std::string& key) const {
    std::lock_guard g(lock);
    for (const auto& [k, f] : externalFiles) {
        if (k == key) return f;
    }
    return nullptr;
}

std::shared_ptr<const FlashFile> FlashFile::getDefaultSymbolFile() {
    std::lock_guard g(lock);
    // The file is resolved once. If that fails, the error is logged and the member stays null, so
    // the next call tries again.
    if (!defaultSymbolFile) {
        std::string name = PropertyManager::getProperty(kDefaultSymbolFileProperty, kDefaultSymbolFile);
        try {
            std::string path = Util::getSysFile(name);
            defaultSymbolFile = addExternalFile(std::filesystem::absolute(path).string(), true);
        } catch (const QEException& e) {
            Log::log(e);
        }
    }
    return defaultSymbolFile;
}

std::unique_ptr<FlashOutput> FlashFile::generate(bool keepPieces) {
    // Starts empty. For a movie that was read, the reserve adds an eighth plus 4096 bytes of room,
    // capped at INT32_MAX; a readLength of 80000 gives 94096.
    auto fob = std::make_unique<FlashOutput>(0);
    // A movie written back is about as long as it was read: its bytes then go once into their
    // place instead of being copied again at every doubling. Unused room costs nothing until
    // it is written.
    if (readLength > 0)
        fob->reserve(static_cast<int>(std::min<long long>(INT32_MAX, readLength + readLength / 8LL + 4096)));
    if (keepPieces) fob->keepPieces();
    // Sized from both maps, the same set that definitions() returns.
    fob->expectDefinitions(static_cast<std::size_t>(defsByID.size()) + defsByName.size());
    // The header comes first. MovieHeader::finish is called only once the timeline or empty body
    // is fully written.
    MovieHeader::write(*fob, version, frameSize, frameRate);
    if (main) {
        main->generate(*fob);
    } else {
        // A frame count of 0, then the End tag as the entire body.
        fob->writeWord(0);  // a movie without timeline: no frames, End
        fob->writeTag(TAG_END, 0);
    }
    MovieHeader::finish(*fob);
    return fob;
}

}  // namespace flash
