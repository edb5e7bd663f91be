#include "flash/api/text/TextOutline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <span>
#include <tuple>

#include "flash/api/AlphaColor.h"
#include "flash/api/shape/FillStyle.h"
#include "flash/api/shape/Shape.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/Text.h"
#include "flash/api/text/TextLayout.h"
#include "flash/api/text/TextRecord.h"
#include "flash/util/BitReader.h"
#include "flash/util/FlashBuffer.h"

namespace flash {

namespace {

// Where a glyph goes: its pen position in twips and the run's height (the glyph's em of 1024
// units is that many twips).
struct Placement {
    int x;
    int y;
    int height;
};

class Outliner {
public:
    explicit Outliner(Shape& shape) : shape(shape) {}

    void setColor(const Color& c) {
        const auto* alpha = dynamic_cast<const AlphaColor*>(&c);
        color = {c.getRed(), c.getGreen(), c.getBlue(), alpha != nullptr ? alpha->getAlpha() : 255};
    }

    // A glyph's SWF shape records: one fill bit, no line bits, moves absolute within the
    // glyph, edges relative to the pen. Style records of a glyph name fill 1 or nothing.
    void glyph(std::span<const std::uint8_t> bytes, const Placement& at) {
        if (bytes.empty()) return;
        const FlashBuffer buffer(bytes);
        BitReader in(buffer);
        const int fillBits = static_cast<int>(in.get(4));
        const int lineBits = static_cast<int>(in.get(4));
        int gx = 0;
        int gy = 0;
        // A glyph starts with no fill on either side, whatever the glyph before it left.
        int fill0 = 0;
        int fill1 = 0;
        bool started = false;
        auto moveTo = [&] {
            const int index = fillIndex();
            shape.setFillStyle0(fill0 == 0 ? 0 : index);
            shape.setFillStyle1(fill1 == 0 ? 0 : index);
            const auto [x, y] = point(at, gx, gy);
            shape.moveTo(x, y);
            started = true;
        };
        for (;;) {
            if (in.get(1) == 0) {
                const unsigned flags = in.get(5);
                // The end, or new styles, which no glyph has.
                if (flags == 0 || (flags & 0x10) != 0) break;
                if ((flags & 0x01) != 0) {
                    const int bits = static_cast<int>(in.get(5));
                    gx = in.getSigned(bits);
                    gy = in.getSigned(bits);
                }
                if ((flags & 0x02) != 0) fill0 = static_cast<int>(in.get(fillBits));
                if ((flags & 0x04) != 0) fill1 = static_cast<int>(in.get(fillBits));
                if ((flags & 0x08) != 0) in.skip(lineBits);
                moveTo();
                continue;
            }
            if (!started) moveTo();
            const bool straight = in.get(1) != 0;
            const int bits = static_cast<int>(in.get(4)) + 2;
            if (straight) {
                if (in.get(1) != 0) {
                    gx += in.getSigned(bits);
                    gy += in.getSigned(bits);
                } else if (in.get(1) != 0) {
                    gy += in.getSigned(bits);
                } else {
                    gx += in.getSigned(bits);
                }
                const auto [x, y] = point(at, gx, gy);
                shape.lineTo(x, y);
            } else {
                const int cx = gx + in.getSigned(bits);
                const int cy = gy + in.getSigned(bits);
                gx = cx + in.getSigned(bits);
                gy = cy + in.getSigned(bits);
                const auto [x1, y1] = point(at, cx, cy);
                const auto [x2, y2] = point(at, gx, gy);
                shape.curveTo(x1, y1, x2, y2);
            }
        }
    }

    // The extent of every point drawn (control points included, so curves lie inside).
    const std::optional<Rect>& ink() const { return extent; }

private:
    // One fill style per colour.
    int fillIndex() {
        auto& style = fills[color];
        if (!style) {
            const auto [r, g, b, a] = color;
            style = FillStyle::newSolid(AlphaColor(r, g, b, a));
            shape.shapeStyle.addFillStyle(style);
        }
        return shape.shapeStyle.getFillStyleIndex(style.get());
    }

    std::pair<int, int> point(const Placement& at, int gx, int gy) {
        const double scale = at.height / 1024.0;
        const int x = at.x + static_cast<int>(std::lround(gx * scale));
        const int y = at.y + static_cast<int>(std::lround(gy * scale));
        if (!extent) extent = Rect(x, y, x, y);
        extent = Rect(std::min(extent->getXMin(), x), std::min(extent->getYMin(), y), std::max(extent->getXMax(), x),
                      std::max(extent->getYMax(), y));
        return {x, y};
    }

    Shape& shape;
    std::tuple<int, int, int, int> color{0, 0, 0, 255};
    std::map<std::tuple<int, int, int, int>, std::shared_ptr<FillStyle>> fills;
    std::optional<Rect> extent;
};

}  // namespace

std::shared_ptr<Shape> outlineText(Text& text, bool trimWrappedBlanks) {
    text.layout();
    auto shape = std::make_shared<Shape>();
    Outliner outliner(*shape);
    const TextLayout* layout = text.getLayout();
    // The style carries over from record to record and from line to line, as in the text tag.
    std::shared_ptr<Font> font;
    int height = 0;
    if (layout != nullptr) {
        bool firstLine = true;
        for (const auto& line : layout->getLines()) {
            int x = 0;
            int y = 0;
            bool leading = trimWrappedBlanks && !firstLine;
            firstLine = false;
            for (const auto& record : line->getRecords()) {
                if (const auto* style = dynamic_cast<const TextStyleChangeRecord*>(record.get())) {
                    if (style->getFont()) {
                        font = style->getFont();
                        height = style->getHeight();
                    }
                    if (style->getColor()) outliner.setColor(*style->getColor());
                    if (style->getX() != TextStyleChangeRecord::ABSENT) x = style->getX();
                    if (style->getY() != TextStyleChangeRecord::ABSENT) y = style->getY();
                    continue;
                }
                const auto* glyphs = dynamic_cast<const TextRecord*>(record.get());
                if (glyphs == nullptr) continue;
                for (int i = 0; i < glyphs->getSize(); ++i) {
                    leading = leading && glyphs->getChar(i) == ' ';
                    if (leading) continue;
                    if (font) {
                        const auto [bytes, length] = font->getGlyph(glyphs->getIndex(i));
                        if (bytes != nullptr) outliner.glyph({bytes, static_cast<std::size_t>(length)}, {x, y, height});
                    }
                    x += glyphs->getAdvance(i);
                }
            }
        }
    }
    Rect bounds = text.getRect();
    if (const auto& ink = outliner.ink()) {
        bounds = Rect(std::min(bounds.getXMin(), ink->getXMin()), std::min(bounds.getYMin(), ink->getYMin()),
                      std::max(bounds.getXMax(), ink->getXMax()), std::max(bounds.getYMax(), ink->getYMax()));
    }
    shape->setBounds(bounds);
    return shape;
}

}  // namespace flash
