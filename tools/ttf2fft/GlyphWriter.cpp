#include "GlyphWriter.h"

#include "flash/api/BitCount.h"

namespace {
// An edge's NUMBITS field holds bits - 2 in 4 bits; a style change's move holds 5 bits.
constexpr int kMaxEdgeBits = 17;
constexpr int kMaxMoveBits = 31;
}  // namespace

GlyphWriter::GlyphWriter() {
    out.writeBits(1, 4);  // fill-style index bits
    out.writeBits(0, 4);  // line-style index bits
}

void GlyphWriter::moveTo(int nx, int ny) {
    closeContour();
    int n = flash::signedBitCount({nx, ny}, kMaxMoveBits, "glyph move");
    out.writeBits(0, 1);  // style change record
    out.writeBits(0, 1);  // no new styles
    out.writeBits(0, 1);  // line style unchanged
    out.writeBits(0, 1);  // fill style 1 unchanged
    out.writeBits(first ? 1 : 0, 1);
    out.writeBits(1, 1);  // move to
    out.writeBits(n, 5);
    out.writeBits(nx, n);
    out.writeBits(ny, n);
    if (first) out.writeBits(1, 1);
    first = false;
    open = true;
    x = startX = nx;
    y = startY = ny;
}

void GlyphWriter::lineTo(int nx, int ny) {
    int dx = nx - x;
    int dy = ny - y;
    if (dx == 0 && dy == 0) return;
    int n = flash::signedBitCount({dx, dy}, kMaxEdgeBits, "glyph edge");
    n = n < 2 ? 2 : n;
    out.writeBits(1, 1);  // edge
    out.writeBits(1, 1);  // straight
    out.writeBits(n - 2, 4);
    if (dx != 0 && dy != 0) {
        out.writeBits(1, 1);  // general line
        out.writeBits(dx, n);
        out.writeBits(dy, n);
    } else {
        out.writeBits(0, 1);
        out.writeBits(dx == 0 ? 1 : 0, 1);  // vertical
        out.writeBits(dx == 0 ? dy : dx, n);
    }
    x = nx;
    y = ny;
}

void GlyphWriter::curveTo(int cx, int cy, int nx, int ny) {
    int cdx = cx - x;
    int cdy = cy - y;
    int adx = nx - cx;
    int ady = ny - cy;
    if ((cdx == 0 && cdy == 0) || (adx == 0 && ady == 0)) {
        lineTo(nx, ny);
        return;
    }
    int n = flash::signedBitCount({cdx, cdy, adx, ady}, kMaxEdgeBits, "glyph curve");
    n = n < 2 ? 2 : n;
    out.writeBits(1, 1);  // edge
    out.writeBits(0, 1);  // curved
    out.writeBits(n - 2, 4);
    out.writeBits(cdx, n);
    out.writeBits(cdy, n);
    out.writeBits(adx, n);
    out.writeBits(ady, n);
    x = nx;
    y = ny;
}

// Filling needs closed contours; outlines may leave the closing edge implicit.
void GlyphWriter::closeContour() {
    if (open && (x != startX || y != startY)) lineTo(startX, startY);
    open = false;
}

std::vector<std::uint8_t> GlyphWriter::finish() {
    closeContour();
    out.writeBits(0, 6);  // end of shape
    out.flushBits();
    return out.toBytes();
}
