#pragma once

#include <memory>
#include <optional>

#include "flash/api/FlashDef.h"
#include "flash/api/Matrix.h"
#include "flash/api/Rect.h"
#include "flash/api/TagCode.h"
#include "flash/api/text/TextBlock.h"
#include "flash/api/text/TextItem.h"
#include "flash/api/text/TextLayout.h"
#include "flash/util/QEVector.h"

namespace flash {

class Parser;

// A static text made of styled runs: from a template (DefineText completed by its GeneratorText
// tag) or built by the generator. Laid out on first need and then kept; always written as
// DefineText2.
//
// The generator builds one with newText, adds its runs (addTextItem), gives it a box (setBounds)
// and places it; `layout` may be called early to learn the bounds the text takes.
class Text : public FlashDef, public TextBlock {
public:
    // GeneratorText entries: a byte with GENTEXT_ATTRIBUTE set names an attribute by its low
    // bits, any other non-zero byte counts the characters (UI16 codes) of a run that follows.
    static constexpr int GENTEXT_ATTRIBUTE = 0x80;
    static constexpr int GENTEXT_MAX_RUN = 0x7F;
    enum GenTextAttribute : int {
        GENTEXT_STYLE = 0,          // UI8
        GENTEXT_FONT = 1,           // UI16 font id
        GENTEXT_HEIGHT = 2,         // UI16
        GENTEXT_COLOR = 3,          // RGBA
        GENTEXT_SCRIPT = 4,         // UI8
        GENTEXT_KERNING = 5,        // SI16
        GENTEXT_ALIGN = 8,          // UI8
        GENTEXT_INDENT = 9,         // UI16
        GENTEXT_MARGIN_LEFT = 10,   // UI16
        GENTEXT_MARGIN_RIGHT = 11,  // UI16
        GENTEXT_LINE_SPACING = 12,  // UI16
    };

    Text() = default;
    static std::shared_ptr<Text> newText();

    // DefineText (withAlpha false) and DefineText2: in a template a Text with the tag's id, bounds
    // and matrix and no runs (its GeneratorText tag gives them), otherwise a LazyText.
    static std::shared_ptr<FlashDef> parse(Parser& p, bool withAlpha);
    // The GeneratorText body after its text id: the generator box and the runs. An attribute of
    // an unknown kind is logged ("unknownGenText") and its one byte skipped.
    void parseGenText(Parser& p);
    // The GeneratorText tag that completes this definition in a template, as parseGenText reads
    // it: the generator box (the one read, else the bounds), then per run its font, height, colour (opaque when it
    // has no alpha), alignment and line spacing, and its characters.
    void writeGenText(FlashOutput& out) const;

    QEVector<std::shared_ptr<TextItem>>& getTextItems() { return items; }
    const QEVector<std::shared_ptr<TextItem>>& getTextItems() const { return items; }
    const std::shared_ptr<TextItem>& addTextItem(std::shared_ptr<TextItem> item);
    const Rect& getRect() const { return bounds; }
    void setBounds(const Rect& r) { bounds = r; }
    const std::optional<Rect>& getGenBounds() const { return genBounds; }
    void setMatrix(const Matrix& m) { matrix = m; }
    // Null until the text is laid out.
    const TextLayout* getLayout() const { return myLayout.get(); }

    void layout() override;
    QEVector<std::shared_ptr<TextRecord>> getTextRecords(const Font& font) override;

    int getTag() const override { return TAG_DEFINE_TEXT2; }
    std::optional<Rect> getBounds() override { return bounds; }
    // Not kept: runs may be added after the first question.
    bool isConstant() override;
    // Substitutes the runs and lays them out; a text already laid out stays as it is.
    void apply(Context& ctx) override;
    void collectFonts(FontsCollector& fc) override;
    void collectDeps(DepsCollector& dc) override;
    void write(FlashOutput& fob) override;
    void printContent(std::ostream& out, const std::string& indent) const override;

private:
    void doLayout();

    Rect bounds;
    std::optional<Rect> genBounds;
    Matrix matrix;
    QEVector<std::shared_ptr<TextItem>> items;
    std::unique_ptr<TextLayout> myLayout;
};

}  // namespace flash
