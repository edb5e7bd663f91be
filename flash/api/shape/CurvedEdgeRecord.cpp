/*
 * Writes a curved edge record: two type bits, a four-bit field holding the width less two, then
 * the four signed deltas in that width, never under 3 bits. Deltas beyond kMaxDelta either way are
 * refused first.
 */
#include "flash/api/shape/CurvedEdgeRecord.h"

#include <algorithm>
#include <cstdlib>

#include "flash/util/FlashOutput.h"
#include "flash/util/Util.h"

namespace flash {

void CurvedEdgeRecord::write(FlashOutput& out, int, int) {
    for (int32_t d : {controlDX, controlDY, anchorDX, anchorDY}) {
        if (d > kMaxDelta || d < -kMaxDelta) throwBadValue("curve delta", d);
    }
    int n = 3;
    for (int32_t d : {controlDX, controlDY, anchorDX, anchorDY}) n = std::max(n, Util::getMinBitsS(d));
    out.writeBits(CURVED_EDGE, 2);
    // A delta within kMaxDelta needs at most 17 signed bits, so n - 2 stays within the four-bit
    // field.
    out.writeBits(n - 2, 4);
    out.writeBits(controlDX, n);
    out.writeBits(controlDY, n);
    out.writeBits(anchorDX, n);
    out.writeBits(anchorDY, n);
}

}  // namespace flash
