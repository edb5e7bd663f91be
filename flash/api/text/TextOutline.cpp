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
#include "flash/api/shape/ShapeRecordWalk.h"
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
        GlyphDrawer drawer{*this, at};
        walkShapeRecords(in, fillBits, lineBits, drawer);
    }

    // The extent of every point drawn (control points included, so curves lie inside).
    const std::optional<Rect>& ink() const { return extent; }

private:
    // Draws one glyph's records into the shape. A glyph's records end at new styles, which no
    // glyph has.
    struct GlyphDrawer {
        static constexpr bool kDecodes = true;
        static constexpr bool kNewStyles = false;

        Outliner& o;
        const Placement& at;
        int gx = 0;
        int gy = 0;
        // A glyph starts with no fill on either side, whatever the glyph before it left.
        int fill0 = 0;
        int fill1 = 0;
        bool started = false;

        void moveTo() {
            const int index = o.fillIndex();
            o.shape.setFillStyle0(fill0 == 0 ? 0 : index);
            o.shape.setFillStyle1(fill1 == 0 ? 0 : index);
            const auto [x, y] = o.point(at, gx, gy);
            o.shape.moveTo(x, y);
            started = true;
        }
        void styleChange(const StyleChange& c) {
            if (c.flags & StyleChangeRecord::MOVE_TO) {
                gx = c.moveX;
                gy = c.moveY;
            }
            if (c.flags & StyleChangeRecord::FILL_STYLE0) fill0 = static_cast<int>(c.fillStyle0);
            if (c.flags & StyleChangeRecord::FILL_STYLE1) fill1 = static_cast<int>(c.fillStyle1);
            moveTo();
        }
        void straightEdge(int dx, int dy) {
            if (!started) moveTo();
            gx += dx;
            gy += dy;
            const auto [x, y] = o.point(at, gx, gy);
            o.shape.lineTo(x, y);
        }
        void curvedEdge(int controlDX, int controlDY, int anchorDX, int anchorDY) {
            if (!started) moveTo();
            const int cx = gx + controlDX;
            const int cy = gy + controlDY;
            gx = cx + anchorDX;
            gy = cy + anchorDY;
            const auto [x1, y1] = o.point(at, cx, cy);
            const auto [x2, y2] = o.point(at, gx, gy);
            o.shape.curveTo(x1, y1, x2, y2);
        }
    };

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
