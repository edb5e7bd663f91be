/*
 * Implements a styled run's constant check, template substitution of its text, copying and debug
 * printing; the fields themselves are set directly by their users.
 */
#include "flash/api/text/TextItem.h"

#include <algorithm>
#include <ostream>

#include "flash/api/text/Font.h"
#include "flash/util/Context.h"
#include "flash/util/Util.h"

namespace flash {

TextItem::TextItem(std::optional<std::string> text, std::shared_ptr<Font> font, int height,
                   std::shared_ptr<Color> color)
    : font(std::move(font)), color(std::move(color)), height(height), text(std::move(text)) {}

bool TextItem::isConstant() const { return !Util::hasVar(text); }

void TextItem::apply(const Context& ctx) {
    // A run without text is left absent rather than given an empty string.
    if (!text) return;
    std::string s = ctx.apply(*text);
    std::replace(s.begin(), s.end(), '\t', ' ');
    text = std::move(s);
}

std::shared_ptr<TextItem> TextItem::copy() const {
    auto item = std::make_shared<TextItem>(*this);
    if (color) item->color = std::static_pointer_cast<Color>(color->getCopy());
    return item;
}

void TextItem::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << "TextItem(";
    // The font name and text are printed only when present; align is printed as its number.
    if (font) out << "font '" << font->fontName << "' ";
    out << "height " << height << " align " << align;
    if (text) out << " \"" << *text << '"';
    out << ")\n";
}

}  // namespace flash
