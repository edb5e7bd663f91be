#pragma once

#include <istream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "flash/util/FlashBuffer.h"
#include "flash/util/MovieArena.h"
#include "flash/util/PointerMap.h"
#include "flash/util/QEException.h"
#include "flash/util/QEMap.h"
#include "flash/util/SharedBytes.h"

namespace flash {

class FlashDef;
class FlashFile;
class UnparsedTag;
struct KeepScratch;

// The SWF reader: checks the header, reads the header values into the FlashFile and the main
// timeline through Script::parse, which dispatches every tag code (see TagTable.cpp); definitions
// and library entries go to the file. It reads in place over the movie's bytes, which it shares
// with what it makes: tags kept as bytes point into them instead of copying them, and the bytes
// stay as long as such an object does (the reader's arena holds them). It never writes into them.
class Parser : public FlashBuffer {
public:
    // A parser without a movie collects its definitions in a file of its own (for reading single
    // tags).
    Parser();
    explicit Parser(std::vector<uint8_t> buf);
    Parser(std::vector<uint8_t> buf, int size);
    // Reads `bytes`, which `owner` keeps alive, without a copy.
    Parser(std::shared_ptr<const void> owner, std::span<const uint8_t> bytes);

    // Header checks ("cantReadHeader", "illegalHeader", "fileTooShort", each with the movie's
    // full name), then the whole movie into memory and parseBuffer. Bytes beyond the declared
    // length are not read; memory grows with the bytes that arrive, not with the declared length.
    void parseStream(std::istream& in, FlashFile& file);
    // No header check. The array is read where it is; the buffer's used bytes are copied once.
    void parseBuffer(std::vector<uint8_t> buf, FlashFile& file);
    void parseBuffer(const FlashBuffer& fob, FlashFile& file);
    // Header values and the main timeline.
    void parse();

    // Reads the next tag header and returns its code; the body must lie inside the data (the
    // enclosing tag's, for the tags of a sprite).
    int getTag() {
        // Inline for a short header with its body inside the data: most tags of a large movie.
        if (size - pos >= 2) {
            const uint8_t* h = buf.data() + pos;
            const int word = h[0] | (h[1] << 8);
            const int len = word & 0x3F;
            if (len != 0x3F && len <= size - pos - 2) {
                tagStartPos = pos;
                tagCode = word >> 6;
                pos += 2;
                tagDataPos = pos;
                tagEndPos = pos + len;
                return tagCode;
            }
        }
        return getTagSlow();
    }
    // Moves the cursor to the end of the current tag (for reading single tags without readTag).
    void skipLastTag() { setPos(tagEndPos); }
    // The current tag's complete bytes (header included), to be written back unchanged.
    std::shared_ptr<UnparsedTag> newUnknownTag() const;

    int getTagCode() const { return tagCode; }
    int getTagDataPos() const { return tagDataPos; }
    int getTagEndPos() const { return tagEndPos; }
    bool isLongTag() const { return tagDataPos - tagStartPos == 6; }

    FlashFile& getFile() const;
    // The definition that had this id in the file; null when none.
    std::shared_ptr<FlashDef> getDef(int id) const;
    void addDef(const std::shared_ptr<FlashDef>& def);
    QEMap& getDefs() const;
    std::shared_ptr<FlashDef> getDefFromLibrary(const std::string& name) const;
    void addDefToLibrary(const std::string& name, const std::shared_ptr<FlashDef>& def);

    bool getBool() { return getBits(1) == 1; }

    // A shared object for the movie being read, made in the reader's arena: the many small
    // objects of a large movie then cost no malloc and free each.
    template <class T, class... Args>
    std::shared_ptr<T> make(Args&&... args) const {
        return arena.make<T>(std::forward<Args>(args)...);
    }
    // For a list that such an object holds (see ArenaOrHeapAllocator).
    template <class T>
    ArenaOrHeapAllocator<T> listAllocator() const noexcept {
        return arena.listAllocator<T>();
    }
    // Bytes for an object made with make to refer to: the movie's own bytes as they are (the
    // arena keeps them), any others copied into the arena.
    std::span<const uint8_t> keepInArena(std::span<const uint8_t> bytes) const {
        return reads(bytes) ? bytes : arena.copy(bytes);
    }
    // Room for n bytes in the arena, for an object made with make to refer to.
    std::span<uint8_t> arenaBytes(size_t n) const { return arena.room(n); }
    // Bytes for any object to keep: the movie's own bytes shared, any others copied.
    SharedBytes share(std::span<const uint8_t> bytes) const {
        return reads(bytes) ? SharedBytes(input, bytes) : SharedBytes::copyOf(bytes);
    }
    // All the bytes being read, shared, for an object that keeps positions in them (a font's
    // outlines); a copy up to the current tag's end when the buffer is not the input.
    SharedBytes shareInput() const {
        return reads(inputBytes) ? SharedBytes(input, inputBytes)
                                 : SharedBytes::copyOf({getBuf(), static_cast<size_t>(getSize())});
    }
    // For a reader that makes objects only to look at them: what it makes after the mark goes
    // back to the arena once all of it is gone (see MovieArena::rewind).
    MovieArena::Mark arenaMark() const noexcept { return arena.mark(); }
    bool rewindArena(const MovieArena::Mark& m) const noexcept { return arena.rewind(m); }
    // Working space for keeping sprites' frames as bytes, kept from one sprite to the next.
    KeepScratch& keepScratch();

    // --- while a tag's reader runs (see readTag) the data ends at the tag's end
    // The bytes of the tag not read yet.
    int bytesLeft() const { return size - pos; }
    // The rest of the tag, for a reader that keeps it; the cursor moves to the tag's end.
    std::span<const uint8_t> takeRest() {
        std::span<const uint8_t> rest(buf.data() + pos, static_cast<size_t>(size - pos));
        pos = size;
        return rest;
    }
    // For a reader whose tag's rest means nothing to the library.
    void skipRest() { pos = size; }

    // Runs read() over the current tag's body alone (the header just read by getTag): reads
    // beyond the tag's end fail with "readPastEnd" and never reach the next tag. Bytes that
    // read() leaves are logged ("tagBytesLeft"); a reader that keeps or drops them on purpose
    // takes them (takeRest, skipRest). The cursor then stands at the tag's end, and the tag's
    // header values are again this tag's (a sprite's tags replace them while it is read). A
    // QEException raised inside gets the tag's name, offset and file as its location.
    template <class F>
    void readTag(F&& read) {
        const TagWindow window = enterTag();
        try {
            read();
        } catch (QEException& e) {
            leaveTag(window, &e);
            throw;
        }
        leaveTag(window, nullptr);
    }
    // "DefineText at 0x1c in templates/x.swt": the tag of this code whose header starts there.
    std::string tagLocation(int code, int offset) const;

    // Hostile movies must not drive the reader or the writers that walk the model into deep
    // recursion: sprites defined inside sprites, and chains of definitions that place or name
    // one another, are limited to this many levels ("nestingTooDeep").
    static constexpr int kMaxNesting = 32;
    // One more level of sprite definitions being read, for the guard's lifetime.
    class NestingGuard {
    public:
        explicit NestingGuard(Parser& p);
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;
        ~NestingGuard() { --p.spriteNesting; }

    private:
        Parser& p;
    };
    // How many sprite definitions enclose the tags being read (0 on the main timeline).
    int spriteDepth() const { return spriteNesting; }
    // The nesting height of a definition read so far: 1 + the height of the highest definition
    // it uses (0 for none). Checked against kMaxNesting when a definition is entered.
    int heightOf(const FlashDef* def) const;
    void setHeight(const FlashDef* def, int height);

protected:
    int tagStartPos = 0;
    int tagDataPos = 0;
    int tagEndPos = 0;
    int tagCode = 0;
    FlashFile* file = nullptr;

private:
    int getTagSlow();
    // The current tag's header values and the data end outside it.
    struct TagWindow {
        int start, data, end, code, outerSize;
    };
    // Once per tag of a large movie: kept inline, with the rare paths out of line.
    TagWindow enterTag() {
        TagWindow w{tagStartPos, tagDataPos, tagEndPos, tagCode, size};
        pos = tagDataPos;
        size = tagEndPos;
        initBits();
        return w;
    }
    void leaveTag(const TagWindow& w, QEException* error) {
        size = w.outerSize;
        if (error) {
            locate(w, *error);
            return;
        }
        tagStartPos = w.start;
        tagDataPos = w.data;
        tagEndPos = w.end;
        tagCode = w.code;
        if (pos < w.end) logBytesLeft(w);
        pos = w.end;
    }
    void locate(const TagWindow& w, QEException& error) const;
    void logBytesLeft(const TagWindow& w) const;

    // Reads `bytes`, kept by `owner`, from the start.
    void setInput(std::shared_ptr<const void> owner, std::span<const uint8_t> bytes);
    // Whether the bytes lie in the movie's bytes (and the buffer still reads those).
    bool reads(std::span<const uint8_t> bytes) const {
        const auto at = reinterpret_cast<std::uintptr_t>(bytes.data());
        const auto from = reinterpret_cast<std::uintptr_t>(inputBytes.data());
        return input && getBuf() == inputBytes.data() && at >= from && at - from <= inputBytes.size() &&
               bytes.size() <= inputBytes.size() - (at - from);
    }

    mutable std::shared_ptr<FlashFile> ownFile;  // when no movie was given
    std::shared_ptr<const void> input;           // owns the bytes read
    std::span<const uint8_t> inputBytes;
    ArenaRef arena;
    std::shared_ptr<KeepScratch> scratch;
    int spriteNesting = 0;
    PointerMap heights;
};

}  // namespace flash
