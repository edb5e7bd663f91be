#pragma once

#include <cstdint>
#include <vector>

#include "flash/util/FlashBuffer.h"

// Encodes one glyph outline as an SWF SHAPE record the way font tags hold it: one fill-style
// bit, no line styles, the first contour opening with fill style 0 = 1, every contour a move
// followed by straight and curved edges. Points are absolute, in the 1024-unit em with y down;
// the edges are the differences of consecutive points, so rounding never drifts.
class GlyphWriter {
public:
    GlyphWriter();

    void moveTo(int x, int y);
    void lineTo(int x, int y);
    void curveTo(int cx, int cy, int x, int y);
    // The finished record (end-of-shape added). A glyph without contours is a valid empty shape.
    std::vector<std::uint8_t> finish();

private:
    void closeContour();

    flash::FlashBuffer out;
    bool first = true;
    bool open = false;
    int startX = 0;
    int startY = 0;
    int x = 0;
    int y = 0;
};
