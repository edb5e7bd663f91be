#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flash/api/Color.h"
#include "flash/api/FlashItem.h"

namespace flash {

class Context;
class Font;

// One styled run of a static text: the characters (ISO-8859-1, one per byte) and how they are
// drawn and laid out. Lengths are in twips. The fields are public: template reading, the
// generator and the layout all set and read them directly.
class TextItem : public FlashItem {
public:
    static constexpr int ALIGN_LEFT = 0;
    static constexpr int ALIGN_RIGHT = 1;
    static constexpr int ALIGN_CENTER = 2;
    static constexpr int ALIGN_JUSTIFY = 3;  // laid out as left

    TextItem() = default;
    TextItem(std::optional<std::string> text, std::shared_ptr<Font> font, int height, std::shared_ptr<Color> color);

    std::shared_ptr<Font> font;
    std::shared_ptr<Color> color;
    int height = 0;
    int style = 0;  // read and copied, not used
    int align = ALIGN_LEFT;
    int indent = 0;  // first line of a paragraph
    int marginleft = 0;
    int marginright = 0;
    int linesp = 0;   // extra space below each line
    int kerning = 0;  // extra space after every character
    int script = 0;   // read and copied, not used
    std::optional<std::string> text;

    // No template variable in the text.
    bool isConstant() const;
    // Substitutes the text; tabs become spaces, as the layout has no tab stops.
    void apply(const Context& ctx);
    // Every field copied; the colour duplicated, font and text shared.
    std::shared_ptr<TextItem> copy() const;
    std::shared_ptr<FlashItem> getCopy() const override { return copy(); }
    // Runs are not SWF records: the layout writes them.
    void write(FlashOutput&) override {}
    void printContent(std::ostream& out, const std::string& indent) const override;
};

}  // namespace flash
