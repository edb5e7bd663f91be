#include "flash/api/shape/StyleChangeRecord.h"

#include <algorithm>
#include <cstdlib>

#include "flash/util/FlashOutput.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

// A style number must fit the bits the shape gave its style lists.
void writeStyle(FlashOutput& out, int number, int bits) {
    if (number < 0 || (number != 0 && number >= (1 << bits))) throwBadValue("style number", number);
    out.writeBits(number, bits);
}

}  // namespace

void StyleChangeRecord::write(FlashOutput& out, int nFillBits, int nLineBits) {
    // No flag at all would read as the end of the shape.
    if ((flags & ALL_FLAGS) == 0) return;
    out.writeBits(flags & ALL_FLAGS, 6);
    if (flags & MOVE_TO) {
        int n = std::max(Util::getMinBitsS(deltaX), Util::getMinBitsS(deltaY));
        if (n > 31) throwBadValue("move-to point", std::max(std::llabs(deltaX), std::llabs(deltaY)));
        out.writeBits(n, 5);
        out.writeBits(deltaX, n);
        out.writeBits(deltaY, n);
    }
    if (flags & FILL_STYLE0) writeStyle(out, fillStyle0, nFillBits);
    if (flags & FILL_STYLE1) writeStyle(out, fillStyle1, nFillBits);
    if (flags & LINE_STYLE) writeStyle(out, lineStyle, nLineBits);
}

}  // namespace flash
