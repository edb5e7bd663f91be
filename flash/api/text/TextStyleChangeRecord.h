#pragma once

#include <memory>

#include "flash/api/Color.h"
#include "flash/api/FlashItem.h"
#include "flash/api/text/TextRecord.h"
#include "flash/util/QEVector.h"

namespace flash {

class Font;

// One SWF style record of a static text: what changes before the next glyph record (font and
// height, colour, pen position). Offsets that are not set are left out of the record.
class TextStyleChangeRecord : public FlashItem {
public:
    static constexpr int ABSENT = 0x7FFFFFFF;

    TextStyleChangeRecord() = default;

    const std::shared_ptr<Font>& getFont() const { return font; }
    void setFont(std::shared_ptr<Font> f) { font = std::move(f); }
    const std::shared_ptr<Color>& getColor() const { return color; }
    void setColor(std::shared_ptr<Color> c) { color = std::move(c); }
    int getX() const { return xOffset; }
    int getY() const { return yOffset; }
    int getHeight() const { return height; }
    void setX(int x) { xOffset = x; }
    void setY(int y) { yOffset = y; }
    void setHeight(int h) { height = h; }

    // The flags byte, then font id (the Font's own character id, as the font writer uses),
    // colour in its own form (RGB or RGBA), x, y and, with a font, the height.
    void write(FlashOutput& fob) override;
    std::shared_ptr<FlashItem> getCopy() const override { return std::make_shared<TextStyleChangeRecord>(*this); }
    void printContent(std::ostream& out, const std::string& indent) const override;

private:
    std::shared_ptr<Font> font;
    std::shared_ptr<Color> color;
    int xOffset = ABSENT;
    int yOffset = ABSENT;
    int height = 0;
};

// The records of a static text in file order: style records and glyph records.
using TextRecordList = QEVector<std::shared_ptr<FlashItem>>;

// Glyph records drawn with `font`: those after a style record that selects it, up to the next
// style record that selects another. `current` is the font selected so far; it carries over
// from one call to the next so that lines of one text can be walked in turn.
void collectFontRecords(const TextRecordList& records, const Font& font, const Font*& current,
                        QEVector<std::shared_ptr<TextRecord>>& out);

// Largest glyph index and advance over the glyph records (the smallest int when there are none).
void maxIndexAndAdvance(const TextRecordList& records, int& maxIndex, int& maxAdvance);

// Writes the two bit-count bytes of a text tag for these maxima and hands the counts to the
// glyph records through the output's user data.
void writeGlyphBits(FlashOutput& fob, int maxIndex, int maxAdvance);

}  // namespace flash
