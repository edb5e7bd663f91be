/*
 * Encodes a rectangle as the bit-packed SWF record: a 5-bit field width, then xmin, xmax, ymin and
 * ymax, each in that many signed bits, padded to a byte. write and parse keep that field order,
 * which differs from the constructor's order of xmin, ymin, xmax, ymax. getSize and skip use the
 * same byte arithmetic, so all three stay in step with write.
 */
#include "flash/api/Rect.h"

#include "flash/api/BitCount.h"
#include "flash/util/BitReader.h"
#include "flash/util/FlashOutput.h"

namespace flash {

// A single width serves all four coordinates, so it comes from signedBitCount over all of them,
// with 31 and the label passed along.
int Rect::bitCount() const { return signedBitCount({xmin, xmax, ymin, ymax}, 31, "rectangle coordinate"); }

// The 5-bit count plus four n-bit fields, rounded up to whole bytes: (5 + 4n + 7) / 8. For
// example, n = 12 gives 53 bits, which is 60 / 8 = 7 bytes.
int Rect::getSize() const { return (4 * bitCount() + 12) / 8; }

void Rect::write(FlashBuffer& fob) const {
    int n = bitCount();
    fob.initBits();
    fob.writeBits(n, 5);
    fob.writeBits(xmin, n);
    fob.writeBits(xmax, n);
    fob.writeBits(ymin, n);
    fob.writeBits(ymax, n);
    fob.flushBits();
}

void Rect::write(FlashOutput& fob) { write(static_cast<FlashBuffer&>(fob)); }

Rect Rect::parse(FlashBuffer& fob) {
    BitReader bits(fob);
    int n = static_cast<int>(bits.get(5));
    Rect r;
    r.xmin = bits.getSigned(n);
    r.xmax = bits.getSigned(n);
    r.ymin = bits.getSigned(n);
    r.ymax = bits.getSigned(n);
    bits.leave(fob);
    return r;
}

void Rect::skip(FlashBuffer& fob) {
    fob.initBits();
    // skip reads the count through the buffer's own bit reading, while parse uses a BitReader and
    // hands the position back with leave.
    int n = fob.getBits(5);
    // The count's own byte is consumed; the rest of the record follows.
    fob.skipData((4 * n + 12) / 8 - 1);
}

void Rect::copyInto(FlashItem& item) const { dynamic_cast<Rect&>(item) = *this; }

void Rect::printContent(std::ostream& out, const std::string& indent) const {
    out << indent << "Rect(" << xmin << ',' << ymin << ',' << xmax << ',' << ymax << ")\n";
}

}  // namespace flash
