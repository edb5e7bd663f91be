#include "flash/api/image/JPEGFileFormat2.h"

#include <algorithm>
#include <bit>
#include <memory>
#include <ostream>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "flash/util/IOException.h"

namespace flash {

namespace {

// Natural (row-major) position of each zig-zag position.
constexpr int ZigZag8x8[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                               41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                               30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// For each row of a block and each set of its non-zero columns (bit c for column c), those
// coefficients' bits in zig-zag order: a block's zig-zag mask is then eight look-ups, and only
// its non-zero coefficients are visited.
struct ZigZagMasks {
    uint64_t rows[8][256] = {};
    constexpr ZigZagMasks() {
        int zigzagOf[64] = {};
        for (int i = 0; i < 64; ++i) zigzagOf[ZigZag8x8[i]] = i;
        for (int r = 0; r < 8; ++r)
            for (int set = 0; set < 256; ++set)
                for (int c = 0; c < 8; ++c)
                    if (set >> c & 1) rows[r][set] |= uint64_t{1} << zigzagOf[r * 8 + c];
    }
};
constexpr ZigZagMasks ZIGZAG_MASKS;

// Eight bytes of 0 or 1 (byte c for column c) as one byte with bit c set for each 1: each byte's
// bit lands on its own bit of the top byte, and no two products overlap, so nothing carries.
inline unsigned gatherBits(uint64_t zeroOrOne) {
    return static_cast<unsigned>((zeroOrOne * 0x0102040810204080u) >> 56);
}

// The example tables of the JPEG standard, row by row. They are written in this order, and a
// reader takes DQT values in zig-zag order, so the effective tables run along the zig-zag path;
// quantization below follows the same reading, so the stream decodes consistently.
constexpr int LUMINANCE[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                               14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                               18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                               49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int CHROMINANCE[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
                                 99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Standard Huffman tables: code counts per length 1..16, then the symbols.
struct HuffmanSpec {
    uint8_t bits[16];
    std::vector<uint8_t> values;
};

const HuffmanSpec DC_LUMINANCE = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
                                  {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanSpec DC_CHROMINANCE = {{0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
                                    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
const HuffmanSpec AC_LUMINANCE = {
    {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
    {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
     0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
     0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
     0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
     0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
     0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
     0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
     0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
     0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};
const HuffmanSpec AC_CHROMINANCE = {
    {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
    {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
     0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
     0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
     0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
     0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
     0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
     0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
     0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
     0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}};

// Code and length per symbol, made the canonical way from the counts.
struct HuffmanCodes {
    uint16_t code[256] = {};
    uint8_t length[256] = {};

    explicit HuffmanCodes(const HuffmanSpec& spec) {
        int code_ = 0;
        size_t k = 0;
        for (int len = 1; len <= 16; ++len) {
            for (int i = 0; i < spec.bits[len - 1]; ++i) {
                uint8_t symbol = spec.values[k++];
                code[symbol] = static_cast<uint16_t>(code_++);
                length[symbol] = static_cast<uint8_t>(len);
            }
            code_ <<= 1;
        }
    }
};

// Fixed-point constants of the accurate integer DCT (13 fractional bits).
constexpr int32_t FIX_0_298631336 = 2446;
constexpr int32_t FIX_0_390180644 = 3196;
constexpr int32_t FIX_0_541196100 = 4433;
constexpr int32_t FIX_0_765366865 = 6270;
constexpr int32_t FIX_0_899976223 = 7373;
constexpr int32_t FIX_1_175875602 = 9633;
constexpr int32_t FIX_1_501321110 = 12299;
constexpr int32_t FIX_1_847759065 = 15137;
constexpr int32_t FIX_1_961570560 = 16069;
constexpr int32_t FIX_2_053119869 = 16819;
constexpr int32_t FIX_2_562915447 = 20995;
constexpr int32_t FIX_3_072711026 = 25172;

// Adds half the divisor, then divides rounding down (an arithmetic shift).
constexpr int32_t descale(int32_t x, int n) { return (x + (int32_t{1} << (n - 1))) >> n; }

// One 8-point pass over d[0], d[Stride], ... With rows: sums times 4 and products over 2^11;
// with columns: sums over 2^5 and products over 2^18, which leaves true-scale coefficients.
template <int Stride, bool Rows>
[[gnu::always_inline]] inline void dctPass(int32_t* d) {
    constexpr int productShift = Rows ? 11 : 18;
    int32_t tmp0 = d[0] + d[7 * Stride], tmp7 = d[0] - d[7 * Stride];
    int32_t tmp1 = d[Stride] + d[6 * Stride], tmp6 = d[Stride] - d[6 * Stride];
    int32_t tmp2 = d[2 * Stride] + d[5 * Stride], tmp5 = d[2 * Stride] - d[5 * Stride];
    int32_t tmp3 = d[3 * Stride] + d[4 * Stride], tmp4 = d[3 * Stride] - d[4 * Stride];

    int32_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    int32_t tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    if constexpr (Rows) {
        d[0] = (tmp10 + tmp11) * 4;
        d[4 * Stride] = (tmp10 - tmp11) * 4;
    } else {
        d[0] = descale(tmp10 + tmp11, 5);
        d[4 * Stride] = descale(tmp10 - tmp11, 5);
    }
    int32_t z1 = (tmp12 + tmp13) * FIX_0_541196100;
    d[2 * Stride] = descale(z1 + tmp13 * FIX_0_765366865, productShift);
    d[6 * Stride] = descale(z1 - tmp12 * FIX_1_847759065, productShift);

    z1 = tmp4 + tmp7;
    int32_t z2 = tmp5 + tmp6;
    int32_t z3 = tmp4 + tmp6;
    int32_t z4 = tmp5 + tmp7;
    int32_t z5 = (z3 + z4) * FIX_1_175875602;
    tmp4 *= FIX_0_298631336;
    tmp5 *= FIX_2_053119869;
    tmp6 *= FIX_3_072711026;
    tmp7 *= FIX_1_501321110;
    z1 *= -FIX_0_899976223;
    z2 *= -FIX_2_562915447;
    z3 = z3 * -FIX_1_961570560 + z5;
    z4 = z4 * -FIX_0_390180644 + z5;
    d[7 * Stride] = descale(tmp4 + z1 + z3, productShift);
    d[5 * Stride] = descale(tmp5 + z2 + z4, productShift);
    d[3 * Stride] = descale(tmp6 + z2 + z3, productShift);
    d[Stride] = descale(tmp7 + z1 + z4, productShift);
}

// A block's samples level-shifted and transposed, out[x * 8 + y] = sample (x, y) - 128, from
// rows `stride` bytes apart; the rows pass of the DCT then runs on eight rows side by side.
[[gnu::always_inline]] inline void loadTransposed(const uint8_t* src, size_t stride, int32_t* out) {
#if defined(__SSE2__)
    // The 8 x 8 bytes are transposed by interleaving rows, then pairs of rows, then fours; each
    // 16-byte result holds two columns, which are widened to 32 bits.
    __m128i r[8];
    for (int y = 0; y < 8; ++y)
        r[y] = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + static_cast<size_t>(y) * stride));
    const __m128i t0 = _mm_unpacklo_epi8(r[0], r[1]), t1 = _mm_unpacklo_epi8(r[2], r[3]);
    const __m128i t2 = _mm_unpacklo_epi8(r[4], r[5]), t3 = _mm_unpacklo_epi8(r[6], r[7]);
    const __m128i u0 = _mm_unpacklo_epi16(t0, t1), u1 = _mm_unpackhi_epi16(t0, t1);
    const __m128i u2 = _mm_unpacklo_epi16(t2, t3), u3 = _mm_unpackhi_epi16(t2, t3);
    const __m128i columns[4] = {_mm_unpacklo_epi32(u0, u2), _mm_unpackhi_epi32(u0, u2), _mm_unpacklo_epi32(u1, u3),
                                _mm_unpackhi_epi32(u1, u3)};
    const __m128i zero = _mm_setzero_si128();
    const __m128i shift = _mm_set1_epi16(128);
    for (int k = 0; k < 4; ++k) {
        for (int half = 0; half < 2; ++half) {
            const __m128i wide =
                _mm_sub_epi16(half ? _mm_unpackhi_epi8(columns[k], zero) : _mm_unpacklo_epi8(columns[k], zero), shift);
            int32_t* column = out + (2 * k + half) * 8;
            _mm_storeu_si128(reinterpret_cast<__m128i*>(column), _mm_srai_epi32(_mm_unpacklo_epi16(wide, wide), 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(column + 4),
                             _mm_srai_epi32(_mm_unpackhi_epi16(wide, wide), 16));
        }
    }
#else
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            out[x * 8 + y] = static_cast<int32_t>(src[static_cast<size_t>(y) * stride + x]) - 128;
#endif
}

// out[y * 8 + x] = in[x * 8 + y].
[[gnu::always_inline]] inline void transpose(const int32_t* in, int32_t* out) {
#if defined(__SSE2__)
    // Four 4 x 4 quarters, each transposed into the mirrored place.
    for (int qx = 0; qx < 2; ++qx) {
        for (int qy = 0; qy < 2; ++qy) {
            __m128i r[4];
            for (int i = 0; i < 4; ++i)
                r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + (4 * qx + i) * 8 + 4 * qy));
            const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpacklo_epi32(r[2], r[3]);
            const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
            const __m128i o[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), _mm_unpacklo_epi64(t2, t3),
                                  _mm_unpackhi_epi64(t2, t3)};
            for (int i = 0; i < 4; ++i)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (4 * qy + i) * 8 + 4 * qx), o[i]);
        }
    }
#else
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) out[y * 8 + x] = in[x * 8 + y];
#endif
}

// One row of MCUs of one component: 16 rows of Y or 8 of Cb or Cr, a whole number of blocks wide.
// Its samples are left unset when made: every one is written, by the colour conversion or by
// extendEdges, before any is read.
struct Component {
    int bufWidth = 0;
    int bufHeight = 0;
    std::unique_ptr<uint8_t[]> samples;
    void allocate(int width, int height) {
        bufWidth = width;
        bufHeight = height;
        samples.reset(new uint8_t[static_cast<size_t>(width) * static_cast<size_t>(height)]);
    }
    uint8_t* row(int y) { return samples.get() + static_cast<size_t>(y) * static_cast<size_t>(bufWidth); }
    const uint8_t* row(int y) const { return samples.get() + static_cast<size_t>(y) * static_cast<size_t>(bufWidth); }
};

// Repeats the last filled column up to the buffer's right edge, and the last filled row down to
// its bottom. A strip with no filled row (the last chroma strip of an image 16n + 1 rows high)
// repeats the row above it, the previous strip's last, still in its bottom row.
void extendEdges(Component& c, int filledWidth, int filledRows) {
    for (int y = 0; y < filledRows; ++y) {
        uint8_t* row = c.row(y);
        std::fill(row + filledWidth, row + c.bufWidth, row[filledWidth - 1]);
    }
    const int source = filledRows > 0 ? filledRows - 1 : c.bufHeight - 1;
    for (int y = filledRows; y < c.bufHeight; ++y)
        if (y != source) std::copy_n(c.row(source), c.bufWidth, c.row(y));
}

// Bytes out through a buffer; bits most significant first through a 64-bit accumulator, a 0xFF
// byte in the entropy-coded data followed by 0x00. With a stream, the buffer goes to it whenever
// it holds a good share of data and at the end, so a stream that stops taking bytes is noticed;
// without one, the buffer grows to hold the whole image.
class BitWriter {
public:
    BitWriter(std::vector<uint8_t>& buffer, std::ostream* out) : buffer_(buffer), out_(out) { buffer_.resize(CHUNK); }

    void byte(int b) {
        buffer_[used_++] = static_cast<uint8_t>(b);
        keepRoom();
    }
    void bytes(std::initializer_list<int> bs) {
        for (int b : bs) byte(b);
    }
    void word(int w) {
        byte(w >> 8);
        byte(w & 0xFF);
    }
    // The low n bits of value, n at most 32.
    [[gnu::always_inline]] void bits(uint32_t value, int n) {
        acc_ = acc_ << n | (value & ((uint64_t{1} << n) - 1));
        count_ += n;
        if (count_ >= 32) spill();
    }
    // A partly filled byte goes out with its remaining low bits 0.
    void alignBits() {
        if (count_ % 8) bits(0, 8 - count_ % 8);
        while (count_ >= 8) {
            count_ -= 8;
            stuffed(static_cast<uint8_t>(acc_ >> count_));
        }
        acc_ = 0;
        keepRoom();
    }
    // The bytes written so far go to the stream, or stay as the buffer's whole content.
    void finish() {
        if (out_) {
            flush();
            buffer_.clear();
        } else {
            buffer_.resize(used_);
        }
    }
    void flush() {
        if (!out_) return;
        out_->write(reinterpret_cast<const char*>(buffer_.data()), static_cast<std::streamsize>(used_));
        used_ = 0;
        if (!*out_) throw IOException("Cannot write the JPEG stream");
    }

private:
    static constexpr size_t CHUNK = 1 << 16;
    // Room that every write may use without a check: a spill writes at most 8 bytes.
    static constexpr size_t SLACK = 16;

    void keepRoom() {
        if (buffer_.size() - used_ < SLACK) makeRoom();
    }
    void makeRoom() {
        if (out_ && used_ >= CHUNK / 2)
            flush();
        else
            buffer_.resize(buffer_.size() * 2);
    }
    void stuffed(uint8_t b) {
        buffer_[used_++] = b;
        if (b == 0xFF) buffer_[used_++] = 0;
    }
    // Writes four bytes once 32 or more bits wait (at most 63 do). The bits above those still
    // waiting are left in the accumulator: every later read shifts them out.
    [[gnu::always_inline]] void spill() {
        count_ -= 32;
        const uint32_t v = static_cast<uint32_t>(acc_ >> count_);
        const uint32_t inverted = ~v;
        uint8_t* to = buffer_.data() + used_;
        if (((inverted - 0x01010101u) & ~inverted & 0x80808080u) == 0) {
            // No 0xFF byte among the four: no stuffing.
            to[0] = static_cast<uint8_t>(v >> 24);
            to[1] = static_cast<uint8_t>(v >> 16);
            to[2] = static_cast<uint8_t>(v >> 8);
            to[3] = static_cast<uint8_t>(v);
            used_ += 4;
        } else {
            for (int shift = 24; shift >= 0; shift -= 8) stuffed(static_cast<uint8_t>(v >> shift));
        }
        keepRoom();
    }

    std::vector<uint8_t>& buffer_;
    std::ostream* out_;
    size_t used_ = 0;
    uint64_t acc_ = 0;
    int count_ = 0;
};

void writeHuffmanSegment(BitWriter& w, int tableClass, int id, const HuffmanSpec& spec) {
    w.bytes({0xFF, 0xC4});
    w.word(2 + 1 + 16 + static_cast<int>(spec.values.size()));
    w.byte(tableClass << 4 | id);
    for (uint8_t b : spec.bits) w.byte(b);
    for (uint8_t v : spec.values) w.byte(v);
}

// The category (bit count of the magnitude) and the symbol code followed by the value's bits in
// one write: a negative value is written as the low bits of value - 1.
inline void codeValue(BitWriter& w, const HuffmanCodes& table, int symbolBase, int value) {
    const uint32_t magnitude = static_cast<uint32_t>(value < 0 ? -value : value);
    const int category = magnitude == 0 ? 0 : 32 - std::countl_zero(magnitude);
    const int symbol = symbolBase + category;
    const uint32_t extra = static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << category) - 1);
    w.bits(uint32_t{table.code[symbol]} << category | extra, table.length[symbol] + category);
}

// Fixed-point colour conversion by table: each channel's share of Y, Cb and Cr with the
// rounding terms folded into the first table. All sums are non-negative, so the shift is a floor.
struct ColourTables {
    int32_t yr[256], yg[256], yb[256], cbr[256], cbg[256], cbb[256], crg[256], crb[256];
    ColourTables() {
        for (int32_t v = 0; v < 256; ++v) {
            yr[v] = 19595 * v + 32768;
            yg[v] = 38470 * v;
            yb[v] = 7471 * v;
            cbr[v] = -11059 * v + 8388608;
            cbg[v] = -21709 * v;
            cbb[v] = 32768 * v;  // also red's share of Cr
            crg[v] = -27439 * v;
            crb[v] = -5329 * v;
        }
    }
    void convert(int R, int G, int B, uint8_t& y, uint8_t& cb, uint8_t& cr) const {
        y = static_cast<uint8_t>((yr[R] + yg[G] + yb[B]) >> 16);
        cb = static_cast<uint8_t>((cbr[R] + cbg[G] + cbb[B]) >> 16);
        cr = static_cast<uint8_t>((cbb[R] + 8388608 + crg[G] + crb[B]) >> 16);
    }
};

// The work of an encoding that vector instructions speed up is built twice where the processor
// may lack them: once for any x86-64 and once for AVX2, chosen when the program starts. Integer
// arithmetic only, so both give the same bytes.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VECTOR_CLONES
#endif

// The tables' sums worked out in place: plain multiplications, which the compiler runs several
// pixels at a time, where table look-ups go one by one. Cb and Cr lie in 0..255 as Y does (the
// negative weights of each sum add up to its positive one), so they are kept in bytes too.
VECTOR_CLONES void rgbRow(const uint8_t* row, int width, uint8_t* luma, uint8_t* cb, uint8_t* cr) {
    for (int x = 0; x < width; ++x) {
        const int32_t R = row[3 * x], G = row[3 * x + 1], B = row[3 * x + 2];
        luma[x] = static_cast<uint8_t>((19595 * R + 38470 * G + 7471 * B + 32768) >> 16);
        cb[x] = static_cast<uint8_t>((-11059 * R - 21709 * G + 32768 * B + 8388608) >> 16);
        cr[x] = static_cast<uint8_t>((32768 * R - 27439 * G - 5329 * B + 8388608) >> 16);
    }
}

// Pixel rows to Y, Cb and Cr, from image data or from rows handed over one by one.
class RowReader {
public:
    explicit RowReader(const ImageData& image) : image_(&image) {
        const PaletteData& p = image.palette;
        if (image.depth == 24 && p.isDirect() && p.getRedMask() == 0xFF0000 && p.getGreenMask() == 0x00FF00 &&
            p.getBlueMask() == 0x0000FF) {
            kind_ = Kind::Rgb24;
        } else if ((image.depth == 4 || image.depth == 8) && !p.isDirect()) {
            kind_ = Kind::Indexed;
        }
    }
    explicit RowReader(ImageRows& rows) : rows_(&rows), kind_(Kind::Rows) {}

    // Row y as Y, Cb and Cr.
    void read(int y, const ColourTables& t, uint8_t* luma, uint8_t* cb, uint8_t* cr) const {
        if (kind_ == Kind::Rows) {
            rgbRow(rows_->row(y), rows_->width(), luma, cb, cr);
            return;
        }
        const ImageData& image = *image_;
        const int width = image.width;
        const uint8_t* row = image.data.data() + static_cast<size_t>(y) * static_cast<size_t>(image.bytesPerLine);
        switch (kind_) {
            case Kind::Rgb24: rgbRow(row, width, luma, cb, cr); return;
            case Kind::Indexed: {
                const auto& colours = image.palette.getColors();
                for (int x = 0; x < width; ++x) {
                    uint32_t index = image.depth == 8 ? row[x] : (row[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
                    if (index >= colours.size()) image.palette.getRGB(index);  // raises the palette error
                    const ImageRGB& c = colours[index];
                    t.convert(c.red, c.green, c.blue, luma[x], cb[x], cr[x]);
                }
                return;
            }
            case Kind::Any:
                for (int x = 0; x < width; ++x) {
                    ImageRGB c = image.palette.getRGB(image.getPixel(x, y));
                    t.convert(c.red, c.green, c.blue, luma[x], cb[x], cr[x]);
                }
                return;
            case Kind::Rows: return;
        }
    }

private:
    enum class Kind { Rgb24, Indexed, Any, Rows };
    const ImageData* image_ = nullptr;
    ImageRows* rows_ = nullptr;
    Kind kind_ = Kind::Any;
};

// The block coding of one image: DCT, quantisation and Huffman coding of each 8 x 8 block.
class BlockCoder {
public:
    BlockCoder(BitWriter& w, const Component* comps, const std::array<int, 64>& lumTable,
               const std::array<int, 64>& chromTable)
        : w(w), comps(comps) {
        // Quantisation divides n = a + t / 2 by t exactly as a multiply by m, the rounded-up
        // reciprocal 2^20 / t, and a shift: n * m / 2^20 exceeds n / t by n * (m * t - 2^20) /
        // (t * 2^20), less than 1 / t while n < 2^20 / 255, so the floor stays. Coefficients of
        // 8-bit samples stay within about 2^10 (the integer DCT's rounding adds a few units), so
        // n is far below that bound, and n * m below 2^32: one 32-bit multiply per coefficient.
        // a + t / 2 < t gives 0 either way. The tables are laid out in the natural order of the coefficients, so that the
        // quantisation runs over a block in order and vectorises; the zig-zag order comes after.
        for (int i = 0; i < 64; ++i) {
            for (int t = 0; t < 2; ++t) {
                const uint32_t q = static_cast<uint32_t>(t == 0 ? lumTable[static_cast<size_t>(i)]
                                                                : chromTable[static_cast<size_t>(i)]);
                reciprocal[t][ZigZag8x8[i]] = ((uint32_t{1} << 20) + q - 1) / q;
                half[t][ZigZag8x8[i]] = q / 2;
            }
        }
    }

    [[gnu::always_inline]] void codeBlock(int comp, int bx, int by) {
        const Component& c = comps[comp];
        const int t = comp == 0 ? 0 : 1;
        // A block of one value (most of a chart's or a logo's) has only its DC coefficient: both
        // passes keep the level-shifted sum exactly, which comes out as 8 times the value.
        const uint8_t first = c.row(by)[bx];
        bool constant = true;
        for (int y = 0; y < 8; ++y) constant &= littleEndian64(c.row(by + y) + bx) == first * 0x0101010101010101u;
        if (constant) {
            codeDC(comp, t, quantise(t, 0, 8 * (int32_t{first} - 128)));
            w.bits(acCodes[t].code[0x00], acCodes[t].length[0x00]);
            return;
        }

        // Both passes run down the columns, eight lanes side by side, which the compiler turns
        // into vector code: the samples are loaded transposed for the rows pass, and its results
        // transposed back for the columns pass.
        int32_t tr[64];
        int32_t block[64];
        loadTransposed(c.row(by) + bx, static_cast<size_t>(c.bufWidth), tr);
        for (int r = 0; r < 8; ++r) dctPass<8, true>(tr + r);
        transpose(tr, block);
        for (int col = 0; col < 8; ++col) dctPass<8, false>(block + col);

        int32_t quantised[64];
        uint8_t nonZero[64];
        for (int j = 0; j < 64; ++j) {
            quantised[j] = quantise(t, j, block[j]);
            nonZero[j] = quantised[j] != 0;
        }
        uint64_t zigzagNonZero = 0;
        for (int r = 0; r < 8; ++r) zigzagNonZero |= ZIGZAG_MASKS.rows[r][gatherBits(littleEndian64(nonZero + 8 * r))];

        codeDC(comp, t, quantised[0]);
        int last = 0;
        for (uint64_t rest = zigzagNonZero & ~uint64_t{1}; rest; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            int run = i - last - 1;
            while (run > 15) {
                w.bits(acCodes[t].code[0xF0], acCodes[t].length[0xF0]);
                run -= 16;
            }
            codeValue(w, acCodes[t], run << 4, quantised[ZigZag8x8[i]]);
            last = i;
        }
        if (last < 63) w.bits(acCodes[t].code[0x00], acCodes[t].length[0x00]);
    }

private:
    static uint64_t littleEndian64(const uint8_t* p) {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t{p[i]} << (8 * i);
        return v;
    }
    int32_t quantise(int t, int j, int32_t coef) const {
        const uint32_t a = static_cast<uint32_t>(coef < 0 ? -coef : coef);
        const int32_t v = static_cast<int32_t>(((a + half[t][j]) * reciprocal[t][j]) >> 20);
        return coef < 0 ? -v : v;
    }
    void codeDC(int comp, int t, int32_t dc) {
        codeValue(w, dcCodes[t], 0, dc - precedingDCs[comp]);
        precedingDCs[comp] = dc;
    }

    BitWriter& w;
    const Component* comps;
    const HuffmanCodes dcCodes[2] = {HuffmanCodes(DC_LUMINANCE), HuffmanCodes(DC_CHROMINANCE)};
    const HuffmanCodes acCodes[2] = {HuffmanCodes(AC_LUMINANCE), HuffmanCodes(AC_CHROMINANCE)};
    uint32_t reciprocal[2][64];
    uint32_t half[2][64];
    int precedingDCs[3] = {0, 0, 0};
};

// One row of MCUs of 16 x 16 pixels, left to right: four Y blocks, then one Cb and one Cr block.
VECTOR_CLONES void codeMcuRow(BlockCoder& coder, int mcuCols) {
    for (int mx = 0; mx < mcuCols; ++mx) {
        coder.codeBlock(0, mx * 16, 0);
        coder.codeBlock(0, mx * 16 + 8, 0);
        coder.codeBlock(0, mx * 16, 8);
        coder.codeBlock(0, mx * 16 + 8, 8);
        coder.codeBlock(1, mx * 8, 0);
        coder.codeBlock(2, mx * 8, 0);
    }
}

void checkSize(int width, int height) {
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        throw IOException("Invalid image size: " + std::to_string(width) + "x" + std::to_string(height));
    }
}

// The stream of one picture at quality factor qFactor, through `buffer` (see BitWriter).
void encode(int qFactor, int width, int height, int depth, const RowReader& reader, std::vector<uint8_t>& buffer,
            std::ostream* out) {
    checkSize(width, height);
    const auto lumTable = JPEGFileFormat2::scaledQuantizationTable(0, qFactor);
    const auto chromTable = JPEGFileFormat2::scaledQuantizationTable(1, qFactor);

    BitWriter w(buffer, out);
    w.bytes({0xFF, 0xD8});
    w.bytes(
        {0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00});
    for (int t = 0; t < 2; ++t) {
        w.bytes({0xFF, 0xDB, 0x00, 0x43, t});
        for (int v : t == 0 ? lumTable : chromTable) w.byte(v);
    }
    w.bytes({0xFF, 0xC0, 0x00, 17, 8});
    w.word(height);
    w.word(width);
    w.bytes({3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1});
    writeHuffmanSegment(w, 0, 0, DC_LUMINANCE);
    writeHuffmanSegment(w, 0, 1, DC_CHROMINANCE);
    writeHuffmanSegment(w, 1, 0, AC_LUMINANCE);
    writeHuffmanSegment(w, 1, 1, AC_CHROMINANCE);
    w.bytes({0xFF, 0xDA, 0x00, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});

    if (depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32) {
        w.finish();
        throw IOException("Unsupported color depth " + std::to_string(depth));
    }

    // One row of MCUs at a time, converted, extended and coded while it is in the cache.
    const int mcuCols = (width + 15) / 16;
    const int mcuRows = (height + 15) / 16;
    Component comps[3];
    comps[0].allocate(mcuCols * 16, 16);
    for (int k = 1; k < 3; ++k) comps[k].allocate(mcuCols * 8, 8);
    BlockCoder coder(w, comps, lumTable, chromTable);

    // Colour conversion two rows at a time: Y into its strip, Cb and Cr into full-resolution
    // rows that are then reduced to the mean of each whole 2 x 2 block. An image one pixel wide
    // or high has no whole block; there the pixels that exist are averaged instead.
    const int chromaWidth = std::max(1, width / 2);
    const int chromaHeight = std::max(1, height / 2);
    const ColourTables tables;
    std::vector<uint8_t> chroma[2][2];
    for (auto& pair : chroma)
        for (auto& row : pair) row.resize(static_cast<size_t>(width));
    for (int my = 0; my < mcuRows; ++my) {
        const int lumaFirst = 16 * my;
        const int chromaFirst = 8 * my;
        const int chromaEnd = std::min(chromaFirst + 8, chromaHeight);
        for (int cy = chromaFirst; cy < chromaEnd; ++cy) {
            const int rows = std::min(2 * cy + 2, height) - 2 * cy;
            for (int r = 0; r < rows; ++r) {
                reader.read(2 * cy + r, tables, comps[0].row(2 * cy + r - lumaFirst), chroma[0][r].data(),
                            chroma[1][r].data());
            }
            for (int k = 0; k < 2; ++k) {
                uint8_t* out = comps[k + 1].row(cy - chromaFirst);
                const uint8_t* a = chroma[k][0].data();
                const uint8_t* b = chroma[k][rows - 1].data();
                if (rows == 2 && width >= 2) {
                    for (int x = 0; x < chromaWidth; ++x)
                        out[x] = static_cast<uint8_t>((a[2 * x] + a[2 * x + 1] + b[2 * x] + b[2 * x + 1]) >> 2);
                } else {
                    for (int x = 0; x < chromaWidth; ++x) {
                        const int cols = std::min(2 * x + 2, width) - 2 * x;
                        int sum = 0;
                        for (int r = 0; r < rows; ++r)
                            for (int c = 0; c < cols; ++c) sum += chroma[k][r][static_cast<size_t>(2 * x + c)];
                        out[x] = static_cast<uint8_t>(sum / (rows * cols));
                    }
                }
            }
        }
        // An odd last row has luminance only.
        const int lumaEnd = std::min(lumaFirst + 16, height);
        for (int y = std::max(lumaFirst, 2 * chromaHeight); y < lumaEnd; ++y) {
            reader.read(y, tables, comps[0].row(y - lumaFirst), chroma[0][0].data(), chroma[1][0].data());
        }
        extendEdges(comps[0], width, lumaEnd - lumaFirst);
        extendEdges(comps[1], chromaWidth, std::max(0, chromaEnd - chromaFirst));
        extendEdges(comps[2], chromaWidth, std::max(0, chromaEnd - chromaFirst));
        codeMcuRow(coder, mcuCols);
    }
    w.alignBits();
    w.bytes({0xFF, 0xD9});
    w.finish();
}

}  // namespace

std::array<int, 64> JPEGFileFormat2::scaledQuantizationTable(int table, int qFactor) {
    int q = qFactor <= 0 ? 1 : (qFactor > 100 ? 100 : qFactor);
    int scale = q < 50 ? 5000 / q : 200 - 2 * q;
    const int* base = table == 0 ? LUMINANCE : CHROMINANCE;
    std::array<int, 64> out{};
    for (int i = 0; i < 64; ++i) out[i] = std::clamp((base[i] * scale + 50) / 100, 1, 255);
    return out;
}

void JPEGFileFormat2::unloadIntoStream(const ImageData& image, std::ostream& out) {
    std::vector<uint8_t> buffer;
    unloadIntoByteStream(image, buffer, &out);
    out.flush();
    if (!out) throw IOException("Cannot write the JPEG stream");
}

std::vector<uint8_t> JPEGFileFormat2::unloadIntoBytes(const ImageData& image) {
    std::vector<uint8_t> bytes;
    unloadIntoByteStream(image, bytes, nullptr);
    return bytes;
}

std::vector<uint8_t> JPEGFileFormat2::unloadIntoBytes(ImageRows& rows) {
    std::vector<uint8_t> bytes;
    RowReader reader(rows);
    encode(encoderQFactor, rows.width(), rows.height(), 24, reader, bytes, nullptr);
    return bytes;
}

void JPEGFileFormat2::unloadIntoByteStream(const ImageData& image, std::vector<uint8_t>& buffer, std::ostream* out) {
    const int width = image.width;
    const int height = image.height;
    checkSize(width, height);
    const bool knownDepth = image.depth == 1 || image.depth == 2 || image.depth == 4 || image.depth == 8 ||
                            image.depth == 16 || image.depth == 24 || image.depth == 32;
    const long long rowBytes = knownDepth ? (static_cast<long long>(width) * image.depth + 7) / 8 : 0;
    if (knownDepth &&
        (image.bytesPerLine < rowBytes || static_cast<long long>(image.data.size()) <
                                              static_cast<long long>(image.bytesPerLine) * (height - 1) + rowBytes)) {
        throw IOException("Image data shorter than its size");
    }
    RowReader reader(image);
    encode(encoderQFactor, width, height, image.depth, reader, buffer, out);
}

}  // namespace flash
