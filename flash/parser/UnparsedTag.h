#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "flash/api/FlashObject.h"
#include "flash/util/SharedBytes.h"
#include "flash/util/SpillFile.h"

namespace flash {

// A slice of bytes: of a movie being read, shared with the reader's input (which it keeps alive,
// so it stays valid after the movie and its reader are gone), or of its own. Nothing writes into
// the bytes it refers to.
class DataMarker {
public:
    DataMarker() = default;
    // A copy of buffer[start, end).
    DataMarker(const uint8_t* buffer, int start, int end)
        : bytes(SharedBytes::copyOf(std::span<const uint8_t>(buffer + start, buffer + end))) {}
    // A copy of the slice.
    explicit DataMarker(std::span<const uint8_t> slice) : bytes(SharedBytes::copyOf(slice)) {}
    explicit DataMarker(std::vector<uint8_t>&& whole) : bytes(own(std::move(whole))) {}
    // Refers to shared bytes without a copy.
    explicit DataMarker(SharedBytes shared) : bytes(std::move(shared)) {}

    int size() const { return spilled ? static_cast<int>(spilled->size) : static_cast<int>(bytes.size()); }
    // The slice; a spilled slice is read back into memory first (and stays there).
    std::span<const uint8_t> span() const;
    // A copy of the slice.
    std::vector<uint8_t> getBytes() const {
        const auto s = span();
        return {s.begin(), s.end()};
    }
    // Appends the slice; an output that keeps spill pieces gets the piece instead of the bytes.
    void write(FlashBuffer& fob) const;
    std::unique_ptr<std::istream> getInputStream() const;

    // Moves a slice of at least `least` bytes into the file and lets go of its memory. A slice
    // that cannot be written there stays in memory: false.
    bool spill(SpillFile& file, size_t least);
    bool isSpilled() const { return spilled.has_value() && bytes.empty(); }

private:
    static SharedBytes own(std::vector<uint8_t>&& whole) {
        auto kept = std::make_shared<const std::vector<uint8_t>>(std::move(whole));
        const std::span<const uint8_t> view(kept->data(), kept->size());
        return {std::move(kept), view};
    }

    mutable SharedBytes bytes;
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
