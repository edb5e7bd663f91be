#include "flash/api/shape/LazyShape.h"

#include <algorithm>

#include "flash/api/Color.h"
#include "flash/api/Matrix.h"
#include "flash/api/TagCode.h"
#include "flash/parser/Parser.h"
#include "flash/util/BitReader.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"

namespace flash {

namespace {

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
    int bits = p.getUByte();
    BitReader r(p);
    for (;;) {
        // Edges are most of a shape: their header (type, kind, bit count, general-line flag) is
        // decoded from one look at the next bits, and the whole record skipped in one step.
        const uint64_t head = r.peek();
        if (head >> 63) {
            const int n = static_cast<int>((head >> 58) & 0x0F) + 2;
            if ((head >> 62) & 1) {  // straight edge
                r.skip(7 + ((head >> 57) & 1 ? 2 * n : 1 + n));
            } else {  // curved edge
                r.skip(6 + 4 * n);
            }
            continue;
        }
        r.skip(1);  // a style change, or the end
        const uint32_t flags = r.get(5);
        if (flags == 0) break;
        if (flags & 0x01) r.skip(2 * static_cast<int>(r.get(5)));
        if (flags & 0x02) r.skip(bits >> 4);
        if (flags & 0x04) r.skip(bits >> 4);
        if (flags & 0x08) r.skip(bits & 0x0F);
        if (flags & 0x10) {
            r.leave(p);
            shape->parseShapeStyle(p, start, withAlpha);
            bits = p.getUByte();
            r = BitReader(p);
        }
    }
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
