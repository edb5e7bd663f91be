#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "flash/api/FlashDef.h"
#include "flash/api/Rect.h"

namespace flash {

class FlashBuffer;
class Parser;

// A shape read from a template (DefineShape, DefineShape2, DefineShape3), kept as its tag bytes.
// Only the places where a bitmap fill names a character are remembered, so the written shape
// names the bitmap's id in the new movie.
class LazyShape : public FlashDef {
public:
    struct BitmapRef {
        std::shared_ptr<FlashDef> bitmap;  // null when the id named nothing
        int offset;                        // of the 16-bit id, from the start of the data
    };

    // Tags 2, 22 and 32, the tag header already read. The walk stays inside the tag: a shape
    // cut short raises QEException.
    static std::shared_ptr<LazyShape> parse(Parser& p);

    int getTag() const override { return tagCode; }
    std::optional<Rect> getBounds() override { return bounds; }
    bool _isConstant() override { return true; }
    // The referenced bitmaps that exist, so they are written before the shape.
    void collectDeps(DepsCollector& dc) override;
    void write(FlashOutput& out) override;

    const std::vector<BitmapRef>& getBitmapRefs() const { return bitmaps; }

protected:
    // Reads fill and line style arrays at the reader's cursor, noting every bitmap id with its
    // offset from `start` (where the kept data begins).
    void parseShapeStyle(Parser& p, int start, bool withAlpha);
    void noteBitmap(Parser& p, int start);
    void setHeight(Parser& p) const;
    // Header, id, the rectangles, then the data with the bitmap ids of this output.
    void writeTag(FlashOutput& out, const std::vector<const Rect*>& rects);

    std::vector<BitmapRef> bitmaps;
    // The tag bytes after the bounds, in the movie's bytes, which the reader's arena keeps as long
    // as this object (made there).
    std::span<const uint8_t> data;
    Rect bounds;
    int tagCode = 0;
};

// A DefineMorphShape (46) kept as its bytes; only its fill styles are examined for bitmaps.
class LazyMorphShape : public LazyShape {
public:
    static std::shared_ptr<LazyMorphShape> parse(Parser& p);
    void write(FlashOutput& out) override;

private:
    Rect endBounds;
};

}  // namespace flash
