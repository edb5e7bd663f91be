#pragma once

#include <memory>
#include <optional>

#include "flash/api/FlashDef.h"
#include "flash/api/Matrix.h"
#include "flash/api/Rect.h"
#include "flash/api/TagCode.h"
#include "flash/api/text/TextBlock.h"
#include "flash/api/text/TextStyleChangeRecord.h"

namespace flash {

class Parser;

// A DefineText or DefineText2 read from an ordinary movie, kept as its records. The character
// behind each glyph index is looked up when the tag is read, so that the font writer can
// renumber the glyphs when it keeps only the used ones; nothing else changes.
class LazyText : public FlashDef, public TextBlock {
public:
    LazyText() = default;

    // The tag header already read. Style records must name font definitions of the movie; a
    // glyph record needs a font selected before it and indexes inside that font.
    static std::shared_ptr<LazyText> parse(Parser& p, bool withAlpha);

    const TextRecordList& getRecords() const { return records; }
    const Rect& getRect() const { return bounds; }

    void layout() override {}
    QEVector<std::shared_ptr<TextRecord>> getTextRecords(const Font& font) override;

    int getTag() const override { return withAlpha ? TAG_DEFINE_TEXT2 : TAG_DEFINE_TEXT; }
    std::optional<Rect> getBounds() override { return bounds; }
    bool _isConstant() override { return true; }
    void collectFonts(FontsCollector& fc) override;
    void collectDeps(DepsCollector& dc) override;
    void write(FlashOutput& fob) override;
    void printContent(std::ostream& out, const std::string& indent) const override;

private:
    Rect bounds;
    Matrix matrix;
    TextRecordList records;
    bool withAlpha = false;
};

}  // namespace flash
