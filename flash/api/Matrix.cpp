#include "flash/api/Matrix.h"

#include "flash/api/BitCount.h"
#include "flash/util/BitReader.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/Int32.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

// A matrix record is at most 26 bytes: its bits are gathered here and written in one go, which
// costs much less than a call per field into the buffer (a large movie writes a matrix per
// placement).
class RecordBits {
public:
    void put(int32_t v, int n) {
        acc = (acc << n) | (static_cast<uint64_t>(static_cast<uint32_t>(v)) & ((uint64_t{1} << n) - 1));
        pending += n;
        while (pending >= 8) {
            pending -= 8;
            bytes[len++] = static_cast<uint8_t>(acc >> pending);
        }
    }
    // A pair of signed fields behind their 5-bit count.
    void putPair(int32_t a, int32_t b, const char* field) {
        int n = signedBitCount({a, b}, 31, field);
        put(n, 5);
        put(a, n);
        put(b, n);
    }
    // The last byte padded with zero bits.
    void writeTo(FlashBuffer& fob) {
        if (pending > 0) bytes[len++] = static_cast<uint8_t>(acc << (8 - pending));
        fob.writeArray(bytes, 0, len);
    }

private:
    uint64_t acc = 0;
    int pending = 0;
    int len = 0;
    uint8_t bytes[32];
};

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
    RecordBits bits;
    bool hasScale = scaleX != 1.0 || scaleY != 1.0;
    bits.put(hasScale ? 1 : 0, 1);
    if (hasScale) bits.putPair(Util::double2fixed(scaleX), Util::double2fixed(scaleY), "matrix scale");
    bool hasRotate = rotateSkew0 != 0.0 || rotateSkew1 != 0.0;
    bits.put(hasRotate ? 1 : 0, 1);
    if (hasRotate) bits.putPair(Util::double2fixed(rotateSkew0), Util::double2fixed(rotateSkew1), "matrix skew");
    bits.putPair(translateX, translateY, "matrix translation");
    bits.writeTo(fob);
}

void Matrix::write(FlashOutput& fob) { write(static_cast<FlashBuffer&>(fob)); }

Matrix Matrix::parse(FlashBuffer& p) {
    Matrix m;
    BitReader r(p);
    if (r.get(1) != 0) {
        int n = static_cast<int>(r.get(5));
        m.scaleX = r.getSigned(n) / 65536.0;
        m.scaleY = r.getSigned(n) / 65536.0;
    }
    if (r.get(1) != 0) {
        int n = static_cast<int>(r.get(5));
        m.rotateSkew0 = r.getSigned(n) / 65536.0;
        m.rotateSkew1 = r.getSigned(n) / 65536.0;
    }
    int n = static_cast<int>(r.get(5));
    m.translateX = r.getSigned(n);
    m.translateY = r.getSigned(n);
    r.leave(p);
    return m;
}

void Matrix::skip(FlashBuffer& p) {
    BitReader r(p);
    if (r.get(1) != 0) r.skip(2 * static_cast<int>(r.get(5)));
    if (r.get(1) != 0) r.skip(2 * static_cast<int>(r.get(5)));
    r.skip(2 * static_cast<int>(r.get(5)));
    r.leave(p);
}

void Matrix::copyInto(FlashItem& item) const { dynamic_cast<Matrix&>(item) = *this; }

void Matrix::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << "Matrix(scale " << scaleX << ',' << scaleY << " skew " << rotateSkew0 << ',' << rotateSkew1
        << " translate " << translateX << ',' << translateY << ")\n";
}

}  // namespace flash
