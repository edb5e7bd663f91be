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

// The rest of the tag, kept by the shape and walked in place.
FlashBuffer takeRest(Parser& p, std::vector<uint8_t>& data) {
    std::span<const uint8_t> rest = p.takeRest();
    data.assign(rest.begin(), rest.end());
    return FlashBuffer(std::span<uint8_t>(data), FlashBuffer::Borrowed{});
}

}  // namespace

void LazyShape::setHeight(Parser& p) const {
    // A fill may name any character: the shape sits one level above the highest of them, so a
    // chain of characters naming one another stays within what the writer can nest.
    int height = 0;
    for (const auto& ref : bitmaps) height = std::max(height, p.heightOf(ref.bitmap.get()));
    p.setHeight(this, height + 1);
}

void LazyShape::noteBitmap(FlashBuffer& data, Parser& p) {
    int offset = data.getPos();
    int id = data.getUWord();
    bitmaps.push_back({p.getDef(id), offset});
}

void LazyShape::parseShapeStyle(FlashBuffer& data, Parser& p, bool withAlpha) {
    for (int fills = readCount(data); fills > 0; --fills) {
        int type = data.getUByte();
        if (type & 0x10) {
            Matrix::skip(data);
            for (int n = data.getUByte(); n > 0; --n) {
                data.getUByte();
                Color::skip(data, withAlpha);
            }
        } else if (type & 0x40) {
            noteBitmap(data, p);
            Matrix::skip(data);
        } else {
            Color::skip(data, withAlpha);
        }
    }
    for (int lines = readCount(data); lines > 0; --lines) {
        data.getUWord();
        Color::skip(data, withAlpha);
    }
}

std::shared_ptr<LazyShape> LazyShape::parse(Parser& p) {
    auto shape = p.make<LazyShape>();
    shape->tagCode = p.getTagCode();
    shape->setID(p.getUWord());
    shape->bounds = Rect::parse(p);
    FlashBuffer data = takeRest(p, shape->data);
    const bool withAlpha = shape->tagCode == TAG_DEFINE_SHAPE3;

    shape->parseShapeStyle(data, p, withAlpha);
    int bits = data.getUByte();
    BitReader r(data);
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
            r.leave(data);
            shape->parseShapeStyle(data, p, withAlpha);
            bits = data.getUByte();
            r = BitReader(data);
        }
    }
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
    FlashBuffer data = takeRest(p, shape->data);

    data.getUDWord();  // offset of the end edges
    for (int fills = readCount(data); fills > 0; --fills) {
        int type = data.getUByte();
        if (type & 0x10) {
            Matrix::skip(data);
            Matrix::skip(data);
            for (int n = data.getUByte(); n > 0; --n) {
                data.getUByte();
                Color::skip(data, true);
                data.getUByte();
                Color::skip(data, true);
            }
        } else if (type & 0x40) {
            shape->noteBitmap(data, p);
            Matrix::skip(data);
            Matrix::skip(data);
        } else {
            Color::skip(data, true);
            Color::skip(data, true);
        }
    }
    shape->setHeight(p);
    return shape;
}

void LazyMorphShape::write(FlashOutput& out) { writeTag(out, {&bounds, &endBounds}); }

}  // namespace flash
