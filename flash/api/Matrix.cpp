#include "flash/api/Matrix.h"

#include <cstring>

#include "flash/api/BitCount.h"
#include "flash/util/BitReader.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/Int32.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

// A matrix record is at most 26 bytes. Its bits gather left-aligned in a word that goes into
// the buffer eight bytes at a time, which costs much less than a call per field (a large movie
// writes a matrix per placement).
class RecordBits {
public:
    explicit RecordBits(FlashBuffer& fob) : fob(fob), out(fob.room(kRoom)) {}

    // n from 0 to 32.
    void put(int32_t v, int n) {
        if (n == 0) return;
        const uint64_t bits = static_cast<uint64_t>(static_cast<uint32_t>(v)) & ((uint64_t{1} << n) - 1);
        if (used + n <= 64) {
            acc |= bits << (64 - used - n);
            used += n;
            return;
        }
        const int rest = n - (64 - used);  // bits that go to the next word
        store(acc | (bits >> rest));
        acc = bits << (64 - rest);
        used = rest;
    }
    // A pair of signed fields behind their 5-bit count.
    void putPair(int32_t a, int32_t b, const char* field) {
        int n = signedBitCount({a, b}, 31, field);
        put(n, 5);
        put(a, n);
        put(b, n);
    }
    // The last byte padded with zero bits.
    void finish() {
        store(acc);
        fob.wrote(len - 8 + (used + 7) / 8);
    }

private:
    // 26 bytes at most, stored in whole words.
    static constexpr int kRoom = 32;

    void store(uint64_t word) {
        word = __builtin_bswap64(word);
        std::memcpy(out + len, &word, 8);
        len += 8;
    }

    FlashBuffer& fob;
    uint8_t* out;
    uint64_t acc = 0;
    int used = 0;
    int len = 0;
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
    RecordBits bits(fob);
    bool hasScale = scaleX != 1.0 || scaleY != 1.0;
    bits.put(hasScale ? 1 : 0, 1);
    if (hasScale) bits.putPair(Util::double2fixed(scaleX), Util::double2fixed(scaleY), "matrix scale");
    bool hasRotate = rotateSkew0 != 0.0 || rotateSkew1 != 0.0;
    bits.put(hasRotate ? 1 : 0, 1);
    if (hasRotate) bits.putPair(Util::double2fixed(rotateSkew0), Util::double2fixed(rotateSkew1), "matrix skew");
    bits.putPair(translateX, translateY, "matrix translation");
    bits.finish();
}

void Matrix::write(FlashOutput& fob) { write(static_cast<FlashBuffer&>(fob)); }

Matrix Matrix::parse(FlashBuffer& p) {
    Matrix m;
    BitReader r(p);
    // Most placements only move: no scale, no skew, and a translation that fits one look.
    const uint64_t head = r.peek();
    const int n = static_cast<int>((head >> 57) & 0x1F);
    if ((head >> 62) == 0 && n <= 25) {
        r.skip(7 + 2 * n);
        m.translateX = BitReader::signedAt(head, 7, n);
        m.translateY = BitReader::signedAt(head, 7 + n, n);
        r.leave(p);
        return m;
    }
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
    int count = static_cast<int>(r.get(5));
    m.translateX = r.getSigned(count);
    m.translateY = r.getSigned(count);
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
