#pragma once

#include <cstdint>
#include <vector>

#include "flash/api/FlashItem.h"

namespace flash {

// One SWF glyph record of a static text: up to 127 glyphs, each a character (kept so that the
// font writer can renumber glyph indexes), a glyph index and an advance in twips.
class TextRecord : public FlashItem {
public:
    // Glyph records hold at most this many glyphs (the count byte has bit 7 clear).
    static constexpr int MAX_GLYPHS = 127;

    // The bit counts of glyph indexes and advances, set by the enclosing text as the output's
    // user data before its records are written.
    struct Bits {
        int indexBits = 0;
        int advanceBits = 0;
    };

    explicit TextRecord(int capacity);

    // Entries 0 .. capacity - 1 exist (0 until set); others raise QEException.
    void add(int c, int index, int advance);
    void add(int index, int advance) { add(0, index, advance); }
    void setIndex(int i, int index) {
        checkIndex(i);
        if (static_cast<size_t>(i) >= indexes.size()) grow(i + 1);
        indexes[static_cast<size_t>(i)] = index;
    }
    void setSize(int n);
    int getSize() const { return size; }
    int getChar(int i) const {
        checkIndex(i);
        return static_cast<size_t>(i) < text.size() ? text[static_cast<size_t>(i)] : 0;
    }
    int getIndex(int i) const;
    int getAdvance(int i) const;

    // Sum of the advances.
    int getWidth() const;
    // The largest glyph index; the smallest int when the record is empty.
    int getMaxIndex() const;
    // The largest advance magnitude, so that a signed field of getMinBitsS bits holds every
    // advance, negative ones (kerning) included; the smallest int when the record is empty.
    int getMaxAdvance() const;

    // Count byte and the glyph entries at the output's bit counts (Bits as user data). An empty
    // record writes nothing: its count byte 0 would end the text.
    void write(FlashOutput& fob) override;
    std::shared_ptr<FlashItem> getCopy() const override { return std::make_shared<TextRecord>(*this); }
    void copyInto(FlashItem& item) const override;
    void printContent(std::ostream& out, const std::string& indent) const override;

private:
    void checkIndex(int i) const {
        if (i < 0 || i >= capacity) indexOutOfRange(i);
    }
    [[noreturn]] void indexOutOfRange(int i) const;
    // The entries are stored as far as they were set (at least up to size), so that a record
    // costs what it holds rather than its capacity.
    void grow(int n);

    int capacity = 0;
    int size = 0;
    std::vector<std::uint16_t> text;
    std::vector<int> indexes;
    std::vector<int> advances;
};

}  // namespace flash
