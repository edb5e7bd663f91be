#include "flash/parser/Parser.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "flash/api/FlashDef.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Script.h"
#include "flash/log/Log.h"
#include "flash/parser/MovieHeader.h"
#include "flash/parser/Tag.h"
#include "flash/parser/UnparsedTag.h"
#include "flash/util/IOException.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

constexpr int kHeaderSize = MovieHeader::kFixedSize;
constexpr uint32_t kMinFileLength = 21;
// The first read asks for no more than this; the buffer then doubles as bytes keep arriving,
// so a header that claims gigabytes costs memory only for what the file really holds.
constexpr size_t kFirstChunk = 64 * 1024;

// Reads up to n bytes; fewer only at the end of the stream. A failing stream is an I/O error.
size_t readSome(std::istream& in, uint8_t* to, size_t n) {
    in.read(reinterpret_cast<char*>(to), static_cast<std::streamsize>(n));
    if (in.bad()) throw IOException("read error");
    return static_cast<size_t>(in.gcount());
}

// How many bytes the stream holds after its position, when it can tell (a file's stream can
// seek; one over memory says what it has buffered); 0 when it cannot.
size_t bytesAhead(std::istream& in) {
    const std::streampos here = in.tellg();
    if (here != std::streampos(-1)) {
        in.seekg(0, std::ios::end);
        const std::streampos end = in.tellg();
        in.clear();
        in.seekg(here);
        if (in && end != std::streampos(-1) && end > here) return static_cast<size_t>(end - here);
        in.clear();
    }
    const std::streamsize avail = in.rdbuf() ? in.rdbuf()->in_avail() : 0;
    return avail > 0 ? static_cast<size_t>(avail) : 0;
}

}  // namespace

Parser::Parser() { fixedSize = true; }

Parser::Parser(std::vector<uint8_t> b) {
    auto owner = std::make_shared<const std::vector<uint8_t>>(std::move(b));
    setInput(owner, *owner);
}

Parser::Parser(std::vector<uint8_t> b, int s) {
    if (s < 0 || static_cast<size_t>(s) > b.size()) throwBadValue("size", s);
    auto owner = std::make_shared<const std::vector<uint8_t>>(std::move(b));
    setInput(owner, std::span<const uint8_t>(*owner).first(static_cast<size_t>(s)));
}

Parser::Parser(std::shared_ptr<const void> owner, std::span<const uint8_t> bytes) { setInput(std::move(owner), bytes); }

// The reader never writes into its bytes, so they can be shared however they came.
void Parser::setInput(std::shared_ptr<const void> owner, std::span<const uint8_t> bytes) {
    const int n = checkedLength(bytes.size());
    static_cast<FlashBuffer&>(*this) =
        FlashBuffer(std::span<uint8_t>(const_cast<uint8_t*>(bytes.data()), static_cast<size_t>(n)), Borrowed{});
    fixedSize = true;
    arena.hold(owner);
    input = std::move(owner);
    inputBytes = bytes;
}

void Parser::parseStream(std::istream& in, FlashFile& f) {
    file = &f;
    uint8_t header[kHeaderSize];
    if (readSome(in, header, kHeaderSize) < kHeaderSize) throw QEException("cantReadHeader", f.getFullName());
    // A compressed movie is refused: it is read only for its header (MovieHeader::inflatedHead).
    const std::optional<MovieHeader> fixed = MovieHeader::readFixed(header);
    if (!fixed || fixed->compressed) throw QEException("illegalHeader", f.getFullName());
    const uint32_t declared = fixed->fileLength;
    if (declared < kMinFileLength) throw QEException("fileTooShort", f.getFullName());

    // Read straight into the storage the reading goes over: a file's stream says how much it
    // holds, so a movie usually takes one read and no growth.
    const size_t wanted = std::min<size_t>(declared, INT32_MAX);
    const size_t ahead = bytesAhead(in);
    size_t first = ahead > 0 ? kHeaderSize + std::min<size_t>(ahead, INT32_MAX) : kFirstChunk;
    auto data = std::make_shared<detail::ByteArray>();
    data->grow(std::min(wanted, std::max<size_t>(first, kHeaderSize)));
    std::memcpy(data->data(), header, kHeaderSize);
    size_t have = kHeaderSize;
    while (have < wanted) {
        if (have == data->size()) data->grow(std::min(wanted, std::max(data->size() * 2, kFirstChunk)));
        size_t n = readSome(in, data->data() + have, data->size() - have);
        if (n == 0) break;
        have += n;
    }
    if (have < declared) throw QEException("fileTooShort", f.getFullName());
    const std::span<const uint8_t> bytes(data->data(), have);
    setInput(std::move(data), bytes);
    parse();
}

void Parser::parseBuffer(std::vector<uint8_t> b, FlashFile& f) {
    file = &f;
    auto owner = std::make_shared<const std::vector<uint8_t>>(std::move(b));
    setInput(owner, *owner);
    parse();
}

// The caller keeps its buffer: one copy of the bytes, which the reading then shares.
void Parser::parseBuffer(const FlashBuffer& fob, FlashFile& f) {
    file = &f;
    auto owner = std::make_shared<const std::vector<uint8_t>>(fob.bytes().begin(), fob.bytes().end());
    setInput(owner, *owner);
    parse();
}

void Parser::parse() {
    fixedSize = true;
    FlashFile& f = getFile();
    // No signature check here: a buffer is read as the movie it is said to be.
    MovieHeader header;
    header.version = getByteAt(3) & 0xFF;
    f.setVersion(header.version);
    f.setReadLength(size);
    setPos(kHeaderSize);
    header.readFrame(*this);
    f.setFrameSize(header.frameSize);
    f.setFrameRate(header.frameRate);
    // The main timeline reads its frame count as a sprite does.
    setPos(header.timelineStart);
    f.setMainScript(Script::parse(*this, true));
}

int Parser::getTagSlow() {
    tagStartPos = pos;
    try {
        int word = getUWord();
        tagCode = word >> 6;
        int len = word & 0x3F;
        if (len == 0x3F) len = getUDWord();
        tagDataPos = pos;
        if (len < 0 || len > size - pos) throwReadPastEnd(pos, len, size);
        tagEndPos = pos + len;
    } catch (QEException& e) {
        // A header that is not all there has no code to name.
        e.setLocation(pos - tagStartPos < 2 ? tagLocation(-1, tagStartPos) : tagLocation(tagCode, tagStartPos));
        throw;
    }
    return tagCode;
}

// The innermost tag says where: a sprite's tag finds its inner tag's location already there.
void Parser::locate(const TagWindow& w, QEException& error) const {
    if (error.getLocation().empty()) error.setLocation(tagLocation(w.code, w.start));
}

void Parser::logBytesLeft(const TagWindow& w) const {
    Log::log("tagBytesLeft", Log::Parameters{tagLocation(w.code, w.start), std::to_string(w.end - pos)});
}

std::string Parser::tagLocation(int code, int offset) const {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(offset));
    std::string where = code < 0 ? std::string("tag") : std::string(Tag::tagName(code));
    where += " at 0x";
    where += hex;
    const FlashFile& f = getFile();
    if (!f.getFileName().empty()) {
        where += " in ";
        if (!f.getFileDir().empty()) where += f.getFileDir() + Util::fileSeparator();
        where += f.getFileName();
    }
    return where;
}

std::shared_ptr<UnparsedTag> Parser::newUnknownTag() const {
    return std::make_shared<UnparsedTag>(
        DataMarker(share(std::span<const uint8_t>(getBuf() + tagStartPos, getBuf() + tagEndPos))));
}

FlashFile& Parser::getFile() const {
    if (file) return *file;
    if (!ownFile) ownFile = std::make_shared<FlashFile>();
    return *ownFile;
}

std::shared_ptr<FlashDef> Parser::getDef(int id) const {
    auto def = getFile().getDefsByID().get(id);
    if (!def) Log::log("undefinedCharacter", Log::Parameters{std::string(Tag::tagName(tagCode)), std::to_string(id)});
    return def;
}

void Parser::addDef(const std::shared_ptr<FlashDef>& def) { getFile().getDefsByID().add(def); }

QEMap& Parser::getDefs() const { return getFile().getDefsByID(); }

std::shared_ptr<FlashDef> Parser::getDefFromLibrary(const std::string& name) const {
    return getFile().getDefFromLibrary(name);
}

void Parser::addDefToLibrary(const std::string& name, const std::shared_ptr<FlashDef>& def) {
    getFile().addDefToLibrary(name, def);
}

Parser::NestingGuard::NestingGuard(Parser& parser) : p(parser) {
    if (p.spriteNesting >= kMaxNesting) throw QEException("readNestingTooDeep", std::to_string(kMaxNesting));
    ++p.spriteNesting;
}

int Parser::heightOf(const FlashDef* def) const {
    if (!def) return 0;
    const int* h = heights.find(def);
    return h ? *h : 1;
}

void Parser::setHeight(const FlashDef* def, int height) {
    if (height > kMaxNesting) throw QEException("readNestingTooDeep", std::to_string(kMaxNesting));
    if (height > 1) *heights.tryEmplace(def, height).first = height;
}

}  // namespace flash
