#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "flash/api/FlashObject.h"
#include "flash/util/SpillFile.h"

namespace flash {

// A slice of a movie's bytes. It holds its own copy of the slice, so it stays valid whatever
// happens to the buffer it was read from.
class DataMarker {
public:
    DataMarker() = default;
    DataMarker(const uint8_t* buffer, int start, int end) : bytes(buffer + start, buffer + end) {}
    explicit DataMarker(std::span<const uint8_t> slice) : bytes(slice.begin(), slice.end()) {}
    explicit DataMarker(std::vector<uint8_t>&& whole) : bytes(std::move(whole)) {}

    int size() const { return spilled ? static_cast<int>(spilled->size) : static_cast<int>(bytes.size()); }
    // A spilled slice is read back into memory first (and stays there).
    const std::vector<uint8_t>& getBytes() const;
    // Appends the slice; an output that keeps spill pieces gets the piece instead of the bytes.
    void write(FlashBuffer& fob) const;
    std::unique_ptr<std::istream> getInputStream() const;

    // Moves a slice of at least `least` bytes into the file and frees its memory. A slice that
    // cannot be written there stays in memory: false.
    bool spill(SpillFile& file, size_t least);
    bool isSpilled() const { return spilled.has_value() && bytes.empty(); }

private:
    mutable std::vector<uint8_t> bytes;
    std::optional<SpillFile::Piece> spilled;
};

// A tag the reader does not know: its complete bytes, header included, written back unchanged
// in its place among the frame's objects.
class UnparsedTag : public FlashObject {
public:
    explicit UnparsedTag(DataMarker marker) : marker(std::move(marker)) {}

    // The code from the kept header.
    int getTag() const override;
    bool _isConstant() override { return true; }
    void write(FlashOutput& fob) override;

private:
    DataMarker marker;
};

// A tag without body (End, ShowFrame, Protect).
class FixedTag : public FlashObject {
public:
    explicit FixedTag(int code) : code(code) {}

    int getTag() const override { return code; }
    bool _isConstant() override { return true; }
    void write(FlashOutput& fob) override;

private:
    int code;
};

}  // namespace flash
