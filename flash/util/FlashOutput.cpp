/*
 * Numbers the definitions of a movie, writes their ids, and places spill-file pieces among the
 * written bytes. idFor gives each new object address the next id under the lock, and a sub-output
 * asks its main output instead. getObjID sends font definitions to their Font. writeChunks streams
 * the used bytes with each kept piece in its place.
 */
#include "flash/util/FlashOutput.h"

#include <algorithm>

#include "flash/api/FlashDef.h"
#include "flash/api/text/FontDef.h"
#include "flash/util/QEException.h"

namespace flash {

FlashOutput::FlashOutput(int capacity) : FlashBuffer(capacity) {}

FlashOutput::FlashOutput(FlashOutput& mainOutput, int capacity)
    : FlashBuffer(capacity), main(&mainOutput), version(mainOutput.version) {}

template <class T>
int FlashOutput::idFor(const T& object) {
    if (main != nullptr) return main->idFor(object);
    std::lock_guard<std::mutex> guard(lock);
    // The first call for an object gets currentID, say 1, and raises it to 2; later calls for the
    // same address return 1 again.
    auto [it, added] = hashTable.tryEmplace(&object, currentID);
    if (added) {
        ++currentID;
        if (auto owner = object.weak_from_this().lock()) named.push_back(std::move(owner));
    }
    return *it;
}

void FlashOutput::expectDefinitions(std::size_t n) {
    expected = n;
    hashTable.reserve(n);
    named.reserve(n);
}

// A font definition is named by its Font, like every text record that draws with the font.
int FlashOutput::getObjID(const FlashDef& def) {
    if (const auto* fd = FontDef::of(&def)) return idFor(*fd->getFont());
    return idFor(def);
}

int FlashOutput::getObjID(const Font& font) { return idFor(font); }

int FlashOutput::getObjID(const std::shared_ptr<FlashDef>& def) {
    if (!def) throw QEException("missingDefinition");
    return getObjID(*def);
}

// Character ids are 16-bit in every tag: a larger one would silently name another character.
void FlashOutput::writeDefID(const FlashDef& def) {
    if (idLog) {
        idLog->emplace_back(getPos(), &def);
        // The log entry holds this word's position, so the caller can write the id there later.
        writeWord(0);
        return;
    }
    int id = getObjID(def);
    // Ids run from 1, so the 65536th definition named fails here.
    if (id > 0xFFFF) throwBadValue("character id", id);
    writeWord(id);
}

void FlashOutput::writeDefID(const Font& font) {
    int id = getObjID(font);
    if (id > 0xFFFF) throwBadValue("character id", id);
    writeWord(id);
}

void FlashOutput::writeDefID(const std::shared_ptr<FlashDef>& def) {
    if (!def) throw QEException("missingDefinition");
    writeDefID(*def);
}

void FlashOutput::writePiece(const SpillFile::Piece& piece) {
    if (!keeping) throw QEException("unknownError");
    // Pieces stand in order, each after the bytes before it.
    if (!pieces.empty() && getPos() < pieces.back().at) throwBadValue("position", getPos());
    // A piece goes only at the end of the data, so bytes written later follow it.
    if (getPos() != getSize()) throwBadValue("position", getPos());
    pieces.push_back({getPos(), piece});
    piecesSize += piece.size;
}

bool FlashOutput::writeChunks(const std::function<bool(std::span<const uint8_t>)>& sink) const {
    const std::span<const uint8_t> all = bytes();
    size_t from = 0;
    std::vector<uint8_t> scratch;
    for (const Kept& k : pieces) {
        const size_t at = static_cast<size_t>(k.at);
        // Example: 30 used bytes and a 5-byte piece at 10 give the sink bytes 0 to 9, then the
        // piece, then bytes 10 to 29.
        if (at > from && !sink(all.subspan(from, at - from))) return false;
        from = at;
        // The piece is read in slices of at most 1 MiB, not all at once.
        scratch.resize(std::min<size_t>(k.piece.size, size_t{1} << 20));
        for (size_t done = 0; done < k.piece.size;) {
            const size_t n = std::min(scratch.size(), k.piece.size - done);
            k.piece.read(done, std::span<uint8_t>(scratch.data(), n));
            if (!sink(std::span<const uint8_t>(scratch.data(), n))) return false;
            done += n;
        }
    }
    return from == all.size() || sink(all.subspan(from));
}

}  // namespace flash
