#include "flash/api/text/TextStyleChangeRecord.h"

#include <algorithm>
#include <ostream>

#include "flash/api/text/Font.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

// The record's offsets are SI16 and its height UI16: a value outside would move the text or
// change its size without a word, so it is refused.
void checkWord(const char* field, int v, int min, int max) {
    if (v < min || v > max) throwBadValue(field, v);
}

}  // namespace

void TextStyleChangeRecord::write(FlashOutput& fob) {
    fob.initBits();
    fob.writeBits(0b1000, 4);
    fob.writeBool(font != nullptr);
    fob.writeBool(color != nullptr);
    fob.writeBool(yOffset != ABSENT);
    fob.writeBool(xOffset != ABSENT);
    fob.flushBits();
    if (font) fob.writeDefID(*font);
    if (color) color->write(static_cast<FlashBuffer&>(fob));
    if (xOffset != ABSENT) {
        checkWord("text x offset", xOffset, -32768, 32767);
        fob.writeWord(xOffset);
    }
    if (yOffset != ABSENT) {
        checkWord("text y offset", yOffset, -32768, 32767);
        fob.writeWord(yOffset);
    }
    if (font) {
        checkWord("text height", height, 0, 0xFFFF);
        fob.writeWord(height);
    }
}

void TextStyleChangeRecord::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << "TextStyleChangeRecord(";
    if (font) out << "font '" << font->fontName << "' height " << height << ' ';
    if (color) out << "colour ";
    if (xOffset != ABSENT) out << "x " << xOffset << ' ';
    if (yOffset != ABSENT) out << "y " << yOffset;
    out << ")\n";
}

void collectFontRecords(const TextRecordList& records, const Font& font, const Font*& current,
                        QEVector<std::shared_ptr<TextRecord>>& out) {
    for (const auto& r : records) {
        if (auto* style = dynamic_cast<TextStyleChangeRecord*>(r.get())) {
            if (style->getFont()) current = style->getFont().get();
        } else if (auto glyphs = std::dynamic_pointer_cast<TextRecord>(r); glyphs && current == &font) {
            out.addElement(glyphs);
        }
    }
}

void maxIndexAndAdvance(const TextRecordList& records, int& maxIndex, int& maxAdvance) {
    for (const auto& r : records) {
        if (auto* glyphs = dynamic_cast<TextRecord*>(r.get()); glyphs && glyphs->getSize() > 0) {
            maxIndex = std::max(maxIndex, glyphs->getMaxIndex());
            maxAdvance = std::max(maxAdvance, glyphs->getMaxAdvance());
        }
    }
}

void writeGlyphBits(FlashOutput& fob, int maxIndex, int maxAdvance) {
    // A text without glyphs still writes sensible counts (and a missing glyph, index -1, is
    // refused by its record rather than widening the field).
    TextRecord::Bits bits{Util::getMinBitsU(std::max(maxIndex, 0)), Util::getMinBitsS(std::max(maxAdvance, 0))};
    fob.writeByte(bits.indexBits);
    fob.writeByte(bits.advanceBits);
    fob.setUserData(bits);
}

}  // namespace flash
