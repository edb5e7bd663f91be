#pragma once

#include <memory>

#include "flash/api/text/TextRecord.h"
#include "flash/util/QEVector.h"

namespace flash {

class Font;

// A static text as the font writer sees it: the glyph records it draws with a font. The writer
// keeps only the glyphs these records use and renumbers their glyph indexes to match.
class TextBlock {
public:
    virtual ~TextBlock() = default;

    // Lays the text out when it is not laid out yet.
    virtual void layout() = 0;
    // The glyph records drawn with this font (after the style record that selects it, up to the
    // next one that selects another font).
    virtual QEVector<std::shared_ptr<TextRecord>> getTextRecords(const Font& font) = 0;
};

}  // namespace flash
