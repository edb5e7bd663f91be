/*
 * Reads and writes the three-byte SWF RGB colour, and hands records that carry alpha to
 * AlphaColor.
 */
#include "flash/api/Color.h"

#include "flash/api/AlphaColor.h"
#include "flash/util/FlashOutput.h"

namespace flash {

void Color::writeRGB(FlashBuffer& fob) const {
    fob.writeByte(r);
    fob.writeByte(g);
    fob.writeByte(b);
}

// Forwards to the virtual FlashBuffer overload, so an AlphaColor writes four bytes through this
// path as well.
void Color::write(FlashOutput& fob) { write(static_cast<FlashBuffer&>(fob)); }

// The pointer's static type is always Color. Callers that need the alpha value must cast it back
// to AlphaColor.
std::shared_ptr<Color> Color::parse(FlashBuffer& fob, bool withAlpha) {
    if (withAlpha) return std::make_shared<AlphaColor>(AlphaColor::parseRGBA(fob));
    return std::make_shared<Color>(parseRGB(fob));
}

// Separate variables fix the order of the reads; function arguments would be evaluated in
// unspecified order.
Color Color::parseRGB(FlashBuffer& fob) {
    int r = fob.getUByte();
    int g = fob.getUByte();
    int b = fob.getUByte();
    return Color(r, g, b);
}

void Color::skip(FlashBuffer& fob, bool withAlpha) { fob.skipData(withAlpha ? 4 : 3); }

// Copies only r, g and b. Throws std::bad_cast if `item` is not a Color.
void Color::copyInto(FlashItem& item) const {
    auto& c = dynamic_cast<Color&>(item);
    c.r = r;
    c.g = g;
    c.b = b;
}

void Color::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << "Color(" << r << ',' << g << ',' << b << ")\n";
}

}  // namespace flash
