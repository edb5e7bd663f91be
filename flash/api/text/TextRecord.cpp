/*
 * Keeps a glyph record as three parallel tables of characters, glyph indexes and advances, grown
 * only as far as entries are set and bounded by a capacity of at most 127. Reads of an entry below
 * the capacity that was never stored give 0. write runs only after the enclosing text has put the
 * Bits counts into the output's user data, as writeGlyphBits does.
 */
#include "flash/api/text/TextRecord.h"

#include <algorithm>
#include <any>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

#include "flash/util/FlashOutput.h"
#include "flash/util/Int32.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

namespace flash {

// The capacity is fixed here: 0 .. 127 is accepted, and every later index is checked against it,
// not against MAX_GLYPHS.
TextRecord::TextRecord(int capacity) : capacity(capacity) {
    if (capacity < 0 || capacity > MAX_GLYPHS) throwBadValue("glyph count", capacity);
}

void TextRecord::indexOutOfRange(int i) const {
    throw QEException("indexOutOfRange", std::to_string(i) + " >= " + std::to_string(capacity));
}

// Only grows. resize fills the new entries with 0, which matches what the getters report for
// entries that were never stored.
void TextRecord::grow(int n) {
    const auto count = static_cast<size_t>(n);
    if (text.size() < count) text.resize(count);
    if (indexes.size() < count) indexes.resize(count);
    if (advances.size() < count) advances.resize(count);
}

void TextRecord::add(int c, int index, int advance) {
    // Checked before size moves on, so adding to a full record raises and leaves size as it was.
    checkIndex(size);
    auto i = static_cast<size_t>(size++);
    // The slot exists already when setIndex or setSize grew the tables, or setSize shrank size
    // without shrinking them; it is overwritten in all three tables.
    if (i < indexes.size()) {
        text[i] = static_cast<std::uint16_t>(c);
        indexes[i] = index;
        advances[i] = advance;
        return;
    }
    // The three tables always hold the same number of entries, at least size of them.
    if (indexes.capacity() == 0) {
        // Reserved on the first push only, so a record of a few glyphs does not reallocate per
        // glyph.
        text.reserve(16);
        indexes.reserve(16);
        advances.reserve(16);
    }
    text.push_back(static_cast<std::uint16_t>(c));
    indexes.push_back(index);
    advances.push_back(advance);
}

void TextRecord::setSize(int n) {
    // n of 0 skips the check; a negative n fails it as index n - 1 < 0. n may equal the capacity,
    // as index n - 1 is the last one.
    if (n != 0) checkIndex(n - 1);
    grow(n);
    size = n;
}

int TextRecord::getIndex(int i) const {
    checkIndex(i);
    return static_cast<size_t>(i) < indexes.size() ? indexes[static_cast<size_t>(i)] : 0;
}

int TextRecord::getAdvance(int i) const {
    checkIndex(i);
    return static_cast<size_t>(i) < advances.size() ? advances[static_cast<size_t>(i)] : 0;
}

int TextRecord::getWidth() const {
    std::int32_t sum = 0;
    for (int i = 0; i < size; ++i) sum = wrapAdd(sum, advances[static_cast<size_t>(i)]);
    return sum;
}

int TextRecord::getMaxIndex() const { return Util::getMax(indexes, size); }

int TextRecord::getMaxAdvance() const {
    int max = std::numeric_limits<int>::min();
    // The magnitude is taken so a kerning advance of -300 needs the same bound as 300.
    for (int i = 0; i < size; ++i) max = std::max(max, wrapAbs(advances[static_cast<size_t>(i)]));
    return max;
}

void TextRecord::write(FlashOutput& fob) {
    if (size == 0) return;
    const auto* bits = std::any_cast<Bits>(&fob.getUserData());
    // The enclosing text sets the bit counts first; a record written alone is a programming error.
    if (bits == nullptr) throw std::logic_error("glyph record written without bit counts");
    // The size is at most 127 here, so the count byte never has bit 7 set.
    fob.writeByte(size);
    fob.initBits();
    for (int i = 0; i < size; ++i) {
        int index = indexes[static_cast<size_t>(i)];
        int advance = advances[static_cast<size_t>(i)];
        // A value outside its field would silently name another glyph or move the pen elsewhere.
        if (index < 0 || Util::getMinBitsU(index) > bits->indexBits) throwBadValue("glyph index", index);
        if (Util::getMinBitsS(advance) > bits->advanceBits) throwBadValue("glyph advance", advance);
        fob.writeBits(index, bits->indexBits);
        fob.writeBits(advance, bits->advanceBits);
    }
    // Pads the last byte, so the next record begins on a byte boundary.
    fob.flushBits();
}

void TextRecord::copyInto(FlashItem& item) const { dynamic_cast<TextRecord&>(item) = *this; }

void TextRecord::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << "TextRecord(" << size << " glyphs:";
    for (int i = 0; i < size; ++i) out << ' ' << text[static_cast<size_t>(i)] << '/' << indexes[static_cast<size_t>(i)];
    out << ")\n";
}

}  // namespace flash
