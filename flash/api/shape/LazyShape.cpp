#include "flash/api/shape/LazyShape.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "flash/api/Color.h"
#include "flash/api/Matrix.h"
#include "flash/api/TagCode.h"
#include "flash/api/shape/ShapeRecordWalk.h"
#include "flash/parser/Parser.h"
#include "flash/util/BitReader.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"

namespace flash {

namespace {

// The bit counts of fill and line style numbers, in the byte after the style lists.
std::pair<int, int> styleBits(FlashBuffer& data) {
    const int bits = data.getUByte();
    return {bits >> 4, bits & 0x0F};
}

// Skips a shape's records; `lists` reads new style lists at the parser's cursor and returns the
// bit counts after them.
template <class Lists>
struct RecordSkipper {
    static constexpr bool kDecodes = false;
    static constexpr bool kNewStyles = true;
    Parser& p;
    Lists lists;
    void newStyles(BitReader& in, int& fillBits, int& lineBits) {
        in.leave(p);
        std::tie(fillBits, lineBits) = lists();
        in = BitReader(p);
    }
};
template <class Lists>
RecordSkipper(Parser&, Lists) -> RecordSkipper<Lists>;

int readCount(FlashBuffer& data) {
    int count = data.getUByte();
    return count == 0xFF ? data.getUWord() : count;
}

// The rest of the tag, kept by the shape where it lies in the movie's bytes; the walk goes over
// it in the reader itself, from the returned position.
int keepRest(Parser& p, std::span<const uint8_t>& data) {
    const int start = p.getPos();
    data = p.keepInArena(std::span<const uint8_t>(p.getBuf() + start, static_cast<size_t>(p.bytesLeft())));
    return start;
}

}  // namespace

void LazyShape::setHeight(Parser& p) const {
    // A fill may name any character: the shape sits one level above the highest of them, so a
    // chain of characters naming one another stays within what the writer can nest.
    int height = 0;
    for (const auto& ref : bitmaps) height = std::max(height, p.heightOf(ref.bitmap.get()));
    p.setHeight(this, height + 1);
}

void LazyShape::noteBitmap(Parser& p, int start) {
    int offset = p.getPos() - start;
    int id = p.getUWord();
    bitmaps.push_back({p.getDef(id), offset});
}

void LazyShape::parseShapeStyle(Parser& p, int start, bool withAlpha) {
    for (int fills = readCount(p); fills > 0; --fills) {
        int type = p.getUByte();
        if (type & 0x10) {
            Matrix::skip(p);
            for (int n = p.getUByte(); n > 0; --n) {
                p.getUByte();
                Color::skip(p, withAlpha);
            }
        } else if (type & 0x40) {
            noteBitmap(p, start);
            Matrix::skip(p);
        } else {
            Color::skip(p, withAlpha);
        }
    }
    for (int lines = readCount(p); lines > 0; --lines) {
        p.getUWord();
        Color::skip(p, withAlpha);
    }
}

std::shared_ptr<LazyShape> LazyShape::parse(Parser& p) {
    auto shape = p.make<LazyShape>();
    shape->tagCode = p.getTagCode();
    shape->setID(p.getUWord());
    shape->bounds = Rect::parse(p);
    const int start = keepRest(p, shape->data);
    const bool withAlpha = shape->tagCode == TAG_DEFINE_SHAPE3;

    shape->parseShapeStyle(p, start, withAlpha);
    // The records are skipped; only new style lists, which may name bitmaps, are read.
    RecordSkipper skipper{p, [&] {
                              shape->parseShapeStyle(p, start, withAlpha);
                              return styleBits(p);
                          }};
    auto [fillBits, lineBits] = styleBits(p);
    BitReader r(p);
    walkShapeRecords(r, fillBits, lineBits, skipper);
    p.skipRest();
    shape->setHeight(p);
    return shape;
}

void LazyShape::collectDeps(DepsCollector& dc) {
    for (const auto& ref : bitmaps) {
        if (ref.bitmap) dc.addDep(ref.bitmap);
    }
}

void LazyShape::writeTag(FlashOutput& out, const std::vector<const Rect*>& rects) {
    long long len = 2 + static_cast<long long>(data.size());
    for (const Rect* r : rects) len += r->getSize();
    if (len > INT32_MAX) throwBadValue("tag length", len);
    out.writeTag(tagCode, static_cast<int>(len));
    out.writeDefID(*this);
    for (const Rect* r : rects) r->write(static_cast<FlashBuffer&>(out));
    const int start = out.getPos();
    out.writeArray(data);
    for (const auto& ref : bitmaps) out.writeWordAt(ref.bitmap ? out.getObjID(ref.bitmap) : 0xFFFF, start + ref.offset);
}

void LazyShape::write(FlashOutput& out) { writeTag(out, {&bounds}); }

std::shared_ptr<LazyMorphShape> LazyMorphShape::parse(Parser& p) {
    auto shape = p.make<LazyMorphShape>();
    shape->tagCode = p.getTagCode();
    shape->setID(p.getUWord());
    shape->bounds = Rect::parse(p);
    shape->endBounds = Rect::parse(p);
    const int start = keepRest(p, shape->data);

    p.getUDWord();  // offset of the end edges
    for (int fills = readCount(p); fills > 0; --fills) {
        int type = p.getUByte();
        if (type & 0x10) {
            Matrix::skip(p);
            Matrix::skip(p);
            for (int n = p.getUByte(); n > 0; --n) {
                p.getUByte();
                Color::skip(p, true);
                p.getUByte();
                Color::skip(p, true);
            }
        } else if (type & 0x40) {
            shape->noteBitmap(p, start);
            Matrix::skip(p);
            Matrix::skip(p);
        } else {
            Color::skip(p, true);
            Color::skip(p, true);
        }
    }
    p.skipRest();
    shape->setHeight(p);
    return shape;
}

void LazyMorphShape::write(FlashOutput& out) { writeTag(out, {&bounds, &endBounds}); }

}  // namespace flash
