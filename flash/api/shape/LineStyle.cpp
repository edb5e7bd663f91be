/*
 * Writes the width, rejected outside 0..65535 as it fills a 16-bit word, then RGBA colour.
 */
#include "flash/api/shape/LineStyle.h"

#include "flash/util/FlashOutput.h"

namespace flash {

void LineStyle::write(FlashOutput& out) {
    if (width < 0 || width > 0xFFFF) throwBadValue("line width", width);
    out.writeWord(width);
    color.writeRGBA(out);
}

}  // namespace flash
