#pragma once

#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "flash/util/FlashBuffer.h"
#include "flash/util/PointerMap.h"
#include "flash/util/SpillFile.h"

namespace flash {

class FlashDef;
class Font;

// The buffer a movie is written into. It hands out character ids: 1, 2, 3, ... in the order
// in which the writer first names each definition, whatever ids the definitions had when read.
// A sub-output (the body of a shape or font, copied into its main output later) asks its main
// output for ids, so one numbering covers the whole movie.
class FlashOutput : public FlashBuffer {
public:
    explicit FlashOutput(int capacity);
    // `main` must outlive this output.
    FlashOutput(FlashOutput& main, int capacity);

    FlashOutput(const FlashOutput&) = delete;
    FlashOutput& operator=(const FlashOutput&) = delete;

    int getObjID(const FlashDef& def);
    int getObjID(const std::shared_ptr<FlashDef>& def);
    void writeDefID(const FlashDef& def);
    void writeDefID(const std::shared_ptr<FlashDef>& def);
    // Fonts are named by their Font object (not by a definition around it), so the font tag and
    // every text record that draws with the font agree on one id.
    int getObjID(const Font& font);
    void writeDefID(const Font& font);

    // The version of the movie being written, for records whose form depends on it (clip
    // actions); 0 when unknown, which writes the version 5 forms. A sub-output takes its main's.
    int getVersion() const { return version; }
    void setVersion(int v) { version = v; }

    // About how many definitions the movie will name, so that the tables of the write are made
    // once at their size instead of growing through it. A guess: more or fewer only cost time.
    void expectDefinitions(std::size_t n);
    std::size_t expectedDefinitions() const { return expected; }

    // Where the definition ids written from now on go, and for which definition (writeDefID of a
    // FlashDef), for a caller that keeps the bytes and numbers them itself: while it is set, such
    // ids are written as 0 and the output numbers nothing. Null stops it.
    using IdLog = std::vector<std::pair<int, const FlashDef*>>;
    void setIdLog(IdLog* log) { idLog = log; }

    // Bytes kept in a spill file, for an output that goes to a file: with keepPieces, such a
    // piece is not copied in; the output notes where it stands and writeChunks streams it into
    // its place. The used bytes then lack the pieces: only movieSize and writeChunks see the
    // whole movie. A sub-output never keeps pieces.
    void keepPieces() { keeping = main == nullptr; }
    bool keepsPieces() const { return keeping; }
    void writePiece(const SpillFile::Piece& piece);
    // The used bytes and the pieces kept.
    int64_t movieSize() const { return getSize() + static_cast<int64_t>(piecesSize); }
    // Hands the whole movie to the sink a run of bytes at a time, in order; stops with false as
    // soon as the sink gives false.
    bool writeChunks(const std::function<bool(std::span<const uint8_t>)>& sink) const;

    // Side channel for the items written next (the text layout's bit counts).
    void setUserData(std::any data) { userData = std::move(data); }
    const std::any& getUserData() const { return userData; }

private:
    // The owner is asked for only when the key is new.
    template <class T>
    int idFor(const T& object);

    PointerMap hashTable;
    // Keeps named definitions alive so no other object can take their address during the write.
    std::vector<std::shared_ptr<const void>> named;
    FlashOutput* main = nullptr;
    int currentID = 1;
    int version = 0;
    std::size_t expected = 0;
    std::any userData;
    IdLog* idLog = nullptr;
    std::mutex lock;
    bool keeping = false;
    struct Kept {
        int at;
        SpillFile::Piece piece;
    };
    std::vector<Kept> pieces;
    uint64_t piecesSize = 0;
};

}  // namespace flash
