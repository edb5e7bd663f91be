#pragma once

#include <istream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "flash/api/Rect.h"
#include "flash/util/QEMap.h"

namespace flash {

class Context;
class FlashBuffer;
class FlashDef;
class Font;
class FlashOutput;
class Script;

// One movie or template in memory: its header values, main timeline, definitions by the id they
// had in the file, library of named definitions, and the other movies it draws on (converted
// font files, the default symbol file). Held by shared_ptr: external files are shared through
// the media cache.
class FlashFile : public std::enable_shared_from_this<FlashFile> {
public:
    FlashFile() = default;
    FlashFile(const FlashFile&) = delete;
    FlashFile& operator=(const FlashFile&) = delete;

    // --- reading
    // A missing file raises QEException "fileNotFound"; any other input/output error
    // "errParseTemplate" with the absolute path, the cause attached.
    static std::shared_ptr<FlashFile> parse(const std::string& fileName);
    // Reads the stream with the header checks; the stream is released afterwards in every case.
    static std::shared_ptr<FlashFile> parse(const std::string& fileName, std::unique_ptr<std::istream> in);
    // Bytes already in memory: no check of the header.
    static std::shared_ptr<FlashFile> parse(const std::string& fileName, const FlashBuffer& fob);
    // A file named for parsing: fileName is the part after the last separator, fileDir the rest.
    static std::shared_ptr<FlashFile> newFlashFileForParse(const std::string& fileName);

    // --- header values
    int getVersion() const { return version; }
    void setVersion(int v) { version = v; }
    const Rect& getFrameSize() const { return frameSize; }
    void setFrameSize(const Rect& r) { frameSize = r; }
    // The raw 8.8 word: high byte frames per second, low byte the fraction.
    int getFrameRate() const { return frameRate; }
    void setFrameRate(int r) { frameRate = r; }
    const std::shared_ptr<Script>& getMainScript() const { return main; }
    void setMainScript(std::shared_ptr<Script> s) { main = std::move(s); }
    bool isTemplate() const { return isTemplate_; }
    void setTemplate(bool t) { isTemplate_ = t; }
    // The length of the movie as read (0 for one made in memory): about what writing it takes.
    int getReadLength() const { return readLength; }
    void setReadLength(int n) { readLength = n; }
    const std::string& getFileName() const { return fileName; }
    const std::string& getFileDir() const { return fileDir; }
    std::string getFullName() const;

    // Nesting depth of template processing.
    int getProcessCount() const { return processCount; }
    void setProcessCount(int n) { processCount = n; }

    // --- definitions
    QEMap& getDefsByID() { return defsByID; }
    const QEMap& getDefsByID() const { return defsByID; }
    // Library names are upper-cased unless com.qe.flash.symCaseSensitive is true.
    void addDefToLibrary(const std::string& name, std::shared_ptr<FlashDef> def);
    // This file's library first, then each external file's, in the order they were added.
    std::shared_ptr<FlashDef> getDefFromLibrary(const std::string& name) const;
    // Every definition by id (QEMap order), then every library entry by name.
    std::vector<std::shared_ptr<FlashDef>> definitions() const;

    // The font of every font definition among definitions(), in that order.
    std::vector<std::shared_ptr<Font>> getLocalFonts() const;
    // The font of the first font definition by id whose font name matches ignoring case; else
    // each external file's, in the order they were added; null when none has it.
    std::shared_ptr<Font> getFont(const std::string& name) const;

    // --- external files
    // The movie a name resolves to (relative names in this movie's folder), read once per data
    // source and shared through the media cache. A failure to read it raises QEException
    // "errReadingFile" with the data-source name; a file that names itself through its own
    // external files raises "externalFileLoop".
    // External files are shared read-only (the media cache hands the same movie to every user).
    std::shared_ptr<const FlashFile> addExternalFile(const std::string& name, bool cache);
    std::shared_ptr<const FlashFile> getExternalFile(const std::string& key) const;
    // bin/DefaultSymbolFile.swt (property com.qe.flash.defaultSymbolFile) under the install
    // directory, loaded on first demand; a failed load is logged, answers null and is tried
    // again next time.
    std::shared_ptr<const FlashFile> getDefaultSymbolFile();

    // --- template processing
    // Processes a template (a movie that is not one stays unchanged) under a new context whose
    // parent is c; c may be null.
    FlashFile& processFile(Context* c);
    // Processes one script under c (a new empty context when null) and marks it processed.
    // Nesting 50 deep raises QEException "infiniteLoop".
    Script& processScript(Script& s, Context* c);
    static constexpr int kMaxProcessNesting = 50;

    // --- writing
    // The whole movie as an uncompressed SWF file; ids renumbered from 1 in order of first use.
    // With keepPieces, the bitmap data moved to a spill file stays there: the output's
    // writeChunks gives the movie (see FlashOutput::keepPieces).
    std::unique_ptr<FlashOutput> generate(bool keepPieces = false);

    // How many external files may be loaded inside one another (each loading the next).
    static constexpr int kMaxExternalNesting = 16;

private:
    std::string libraryKey(const std::string& name) const;
    std::shared_ptr<FlashDef> findInLibrary(const std::string& key, int depth) const;
    std::shared_ptr<Font> findFont(const std::string& upperName, int depth) const;

    std::string fileName;
    std::string fileDir;
    int version = 0;
    Rect frameSize;
    int frameRate = 0;
    int readLength = 0;
    std::shared_ptr<Script> main;
    int processCount = 0;
    std::shared_ptr<const FlashFile> defaultSymbolFile;
    QEMap defsByID;
    std::map<std::string, std::shared_ptr<FlashDef>, std::less<>> defsByName;
    // In the order added: the order in which they answer library and font questions.
    std::vector<std::pair<std::string, std::shared_ptr<const FlashFile>>> externalFiles;
    bool isTemplate_ = false;
    mutable std::recursive_mutex lock;
};

}  // namespace flash
