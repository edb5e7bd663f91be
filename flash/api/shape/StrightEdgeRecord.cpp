#include "flash/api/shape/StrightEdgeRecord.h"

#include <algorithm>
#include <cstdlib>

#include "flash/util/FlashOutput.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

void writeEdge(FlashOutput& out, int type, int dx, int dy) {
    out.writeBits(StrightEdgeRecord::STRAIGHT_EDGE, 2);
    int n = type == StrightEdgeRecord::GENERAL_LINE    ? std::max(Util::getMinBitsS(dx), Util::getMinBitsS(dy))
            : type == StrightEdgeRecord::VERTICAL_LINE ? Util::getMinBitsS(dy)
                                                       : Util::getMinBitsS(dx);
    n = std::max(n, 3);
    out.writeBits(n - 2, 4);
    // One bit for a general line; otherwise a second says vertical (1) or horizontal (0).
    if (type == StrightEdgeRecord::GENERAL_LINE) {
        out.writeBits(1, 1);
        out.writeBits(dx, n);
        out.writeBits(dy, n);
    } else if (type == StrightEdgeRecord::VERTICAL_LINE) {
        out.writeBits(1, 2);
        out.writeBits(dy, n);
    } else {
        out.writeBits(0, 2);
        out.writeBits(dx, n);
    }
}

}  // namespace

void StrightEdgeRecord::write(FlashOutput& out, int, int) {
    if (type != GENERAL_LINE && type != VERTICAL_LINE && type != HORIZONTAL_LINE) throwBadValue("edge type", type);
    const long long dx = type == VERTICAL_LINE ? 0 : deltaX;
    const long long dy = type == HORIZONTAL_LINE ? 0 : deltaY;
    const long long longest = std::max(std::llabs(dx), std::llabs(dy));
    const long long pieces = std::max(1LL, (longest + kMaxDelta - 1) / kMaxDelta);
    // Piece i ends at i/pieces of the way: the pieces add up to the edge exactly and each stays
    // within kMaxDelta.
    for (long long i = 1; i <= pieces; ++i) {
        long long px = dx * i / pieces - dx * (i - 1) / pieces;
        long long py = dy * i / pieces - dy * (i - 1) / pieces;
        writeEdge(out, type, static_cast<int>(px), static_cast<int>(py));
    }
}

}  // namespace flash
