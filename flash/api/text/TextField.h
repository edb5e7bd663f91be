#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flash/api/AlphaColor.h"
#include "flash/api/FlashDef.h"
#include "flash/api/Rect.h"
#include "flash/api/TagCode.h"

namespace flash {

class Font;
class Parser;

// A dynamic or input text box (DefineEditText) bound to a script variable. The player draws it,
// so the library keeps the tag's fields and gets the font into the movie: a field that draws
// with embedded outlines (USE_OUTLINES) needs every glyph of its font and the layout tables.
class TextField : public FlashDef {
public:
    // The flag word; each optional field of the tag is announced by its bit.
    static constexpr int HAS_FONT = 0x0001;
    static constexpr int HAS_MAX_LENGTH = 0x0002;
    static constexpr int HAS_COLOR = 0x0004;
    static constexpr int READ_ONLY = 0x0008;
    static constexpr int PASSWORD = 0x0010;
    static constexpr int MULTILINE = 0x0020;
    static constexpr int WORD_WRAP = 0x0040;
    static constexpr int HAS_TEXT = 0x0080;
    static constexpr int USE_OUTLINES = 0x0100;
    static constexpr int HTML = 0x0200;
    static constexpr int BORDER = 0x0800;
    static constexpr int NO_SELECT = 0x1000;
    static constexpr int HAS_LAYOUT = 0x2000;
    static constexpr int AUTO_SIZE = 0x4000;

    TextField() = default;
    TextField(std::optional<std::string> initText, std::string varName, std::shared_ptr<Font> font, int height,
              std::optional<AlphaColor> color);

    // Tag 37 with the parser just after the header. The font id must name a font definition
    // read before ("undefinedCharacter", "wrongCharacter").
    static std::shared_ptr<TextField> parse(Parser& p);

    // Each sets its value and its flag, or clears the flag when the value is absent.
    void setFont(std::shared_ptr<Font> f, int h);
    void setColor(std::optional<AlphaColor> c);
    void setInitText(std::optional<std::string> text);
    void setLayout(int align, int leftmargin, int rightmargin, int indent, int leading);
    void setVarName(std::string name) { varName = std::move(name); }
    void setBounds(const Rect& r) { bounds = r; }
    void setMaxLength(int n);
    void setFlags(int f) { flags = f & 0xFFFF; }

    const std::string& getVarName() const { return varName; }
    const std::optional<std::string>& getInitText() const { return initText; }
    const std::shared_ptr<Font>& getFont() const { return font; }
    int getHeight() const { return height; }
    const std::optional<AlphaColor>& getColor() const { return color; }
    int getLeftMargin() const { return leftmargin; }
    int getRightMargin() const { return rightmargin; }
    int getIndent() const { return indent; }
    int getLeading() const { return leading; }
    int getFlags() const { return flags; }
    const Rect& getRect() const { return bounds; }

    int getTag() const override { return TAG_DEFINE_EDIT_TEXT; }
    std::optional<Rect> getBounds() override { return bounds; }
    bool _isConstant() override;
    void apply(Context& ctx) override;
    void collectFonts(FontsCollector& fc) override;
    void collectDeps(DepsCollector& dc) override;
    void write(FlashOutput& fob) override;
    void printContent(std::ostream& out, const std::string& indent) const override;

private:
    // The flag word as written: a presence bit whose value is missing is left out, so the
    // fields that follow stay where a reader looks for them.
    int writtenFlags() const;

    Rect bounds;
    std::shared_ptr<Font> font;
    int height = 0;
    std::optional<AlphaColor> color;
    int maxlength = 0;
    int align = 0;
    int leftmargin = 0;
    int rightmargin = 0;
    int indent = 0;
    int leading = 0;
    std::string varName;
    std::optional<std::string> initText;
    int flags = 0;
};

}  // namespace flash
