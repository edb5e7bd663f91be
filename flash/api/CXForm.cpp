/*
 * Writes and reads the colour transform record in its bit-packed form: two flags saying which
 * groups follow, a 4-bit width, then the multiply group before the add group. Each group holds
 * three or four terms at that width. write picks the smallest width that holds every term it
 * writes, and parse restores any group that is absent to its identity value.
 */
#include "flash/api/CXForm.h"

#include <algorithm>

#include "flash/api/BitCount.h"
#include "flash/util/FlashOutput.h"

namespace flash {

void CXForm::write(FlashBuffer& fob) const {
    bool add = hasAdd();
    bool mul = hasMul();
    int32_t adds[4] = {rAdd, gAdd, bAdd, aAdd};
    int32_t muls[4] = {rMul, gMul, bMul, aMul};
    int terms = withAlpha ? 4 : 3;
    // The count covers only the terms written; 4 bits of count allow at most 15 bits per term.
    int n = 1;
    for (int i = 0; i < terms; ++i) {
        if (add) n = std::max(n, signedBitCount({adds[i]}, 15, "colour transform term"));
        if (mul) n = std::max(n, signedBitCount({muls[i]}, 15, "colour transform term"));
    }
    fob.initBits();
    fob.writeBool(add);
    fob.writeBool(mul);
    // The width is at most 15 because signedBitCount rejects anything larger, so it always fits
    // the 4-bit field.
    fob.writeBits(n, 4);
    if (mul) {
        for (int i = 0; i < terms; ++i) fob.writeBits(muls[i], n);
    }
    if (add) {
        for (int i = 0; i < terms; ++i) fob.writeBits(adds[i], n);
    }
    // Closes the bit group opened by initBits before any byte-wise writing follows.
    fob.flushBits();
}

void CXForm::write(FlashOutput& fob) { write(static_cast<FlashBuffer&>(fob)); }

CXForm CXForm::parse(FlashBuffer& p, bool withAlpha) {
    CXForm cx;
    cx.withAlpha = withAlpha;
    p.initBits();
    bool add = p.getBits(1) != 0;
    bool mul = p.getBits(1) != 0;
    int n = p.getBits(4);
    // An absent multiply group means 1.0 in 8.8 fixed point, so every multiplier starts at 256.
    // The add terms keep their default of 0.
    cx.rMul = cx.gMul = cx.bMul = cx.aMul = 256;
    if (mul) {
        cx.rMul = p.getSBits(n);
        cx.gMul = p.getSBits(n);
        cx.bMul = p.getSBits(n);
        // Without alpha, aMul stays at 256 and aAdd at 0.
        if (withAlpha) cx.aMul = p.getSBits(n);
    }
    if (add) {
        cx.rAdd = p.getSBits(n);
        cx.gAdd = p.getSBits(n);
        cx.bAdd = p.getSBits(n);
        if (withAlpha) cx.aAdd = p.getSBits(n);
    }
    return cx;
}

// Assigns all nine fields. Throws std::bad_cast if `item` is not a CXForm.
void CXForm::copyInto(FlashItem& item) const { dynamic_cast<CXForm&>(item) = *this; }

void CXForm::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << "CXForm(mul " << rMul << ',' << gMul << ',' << bMul << ',' << aMul << " add " << rAdd << ','
        << gAdd << ',' << bAdd << ',' << aAdd << (withAlpha ? " alpha" : "") << ")\n";
}

}  // namespace flash
