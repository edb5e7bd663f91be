#include "flash/api/Matrix.h"

#include "flash/api/BitCount.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/Int32.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

// A pair of signed fields behind their 5-bit count.
void writePair(FlashBuffer& fob, int32_t a, int32_t b, const char* field) {
    int n = signedBitCount({a, b}, 31, field);
    fob.writeBits(n, 5);
    fob.writeBits(a, n);
    fob.writeBits(b, n);
}

}  // namespace

void Matrix::translate(double dx, double dy) {
    translateX = saturateToInt32(dx + translateX);
    translateY = saturateToInt32(dy + translateY);
}

void Matrix::scale(double sx, double sy) {
    scaleX *= sx;
    scaleY *= sy;
}

void Matrix::write(FlashBuffer& fob) const {
    fob.initBits();
    bool hasScale = scaleX != 1.0 || scaleY != 1.0;
    fob.writeBool(hasScale);
    if (hasScale) writePair(fob, Util::double2fixed(scaleX), Util::double2fixed(scaleY), "matrix scale");
    bool hasRotate = rotateSkew0 != 0.0 || rotateSkew1 != 0.0;
    fob.writeBool(hasRotate);
    if (hasRotate) writePair(fob, Util::double2fixed(rotateSkew0), Util::double2fixed(rotateSkew1), "matrix skew");
    writePair(fob, translateX, translateY, "matrix translation");
    fob.flushBits();
}

void Matrix::write(FlashOutput& fob) { write(static_cast<FlashBuffer&>(fob)); }

Matrix Matrix::parse(FlashBuffer& p) {
    Matrix m;
    p.initBits();
    if (p.getBits(1) != 0) {
        int n = p.getBits(5);
        m.scaleX = p.getSBits(n) / 65536.0;
        m.scaleY = p.getSBits(n) / 65536.0;
    }
    if (p.getBits(1) != 0) {
        int n = p.getBits(5);
        m.rotateSkew0 = p.getSBits(n) / 65536.0;
        m.rotateSkew1 = p.getSBits(n) / 65536.0;
    }
    int n = p.getBits(5);
    m.translateX = p.getSBits(n);
    m.translateY = p.getSBits(n);
    return m;
}

void Matrix::skip(FlashBuffer& p) {
    p.initBits();
    if (p.getBits(1) != 0) p.skipBits(2 * p.getBits(5));
    if (p.getBits(1) != 0) p.skipBits(2 * p.getBits(5));
    p.skipBits(2 * p.getBits(5));
}

void Matrix::copyInto(FlashItem& item) const { dynamic_cast<Matrix&>(item) = *this; }

void Matrix::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << "Matrix(scale " << scaleX << ',' << scaleY << " skew " << rotateSkew0 << ',' << rotateSkew1
        << " translate " << translateX << ',' << translateY << ")\n";
}

}  // namespace flash
