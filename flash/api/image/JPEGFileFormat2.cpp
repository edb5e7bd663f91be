#include "flash/api/image/JPEGFileFormat2.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "flash/util/IOException.h"

namespace flash {

namespace {

// Natural (row-major) position of each zig-zag position.
constexpr int ZigZag8x8[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                               12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                               35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                               58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The example tables of the JPEG standard, row by row. They are written in this order, and a
// reader takes DQT values in zig-zag order, so the effective tables run along the zig-zag path;
// quantization below follows the same reading, so the stream decodes consistently.
constexpr int LUMINANCE[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                               14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                               18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                               49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int CHROMINANCE[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                 24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Standard Huffman tables: code counts per length 1..16, then the symbols.
struct HuffmanSpec {
    uint8_t bits[16];
    std::vector<uint8_t> values;
};

const HuffmanSpec DC_LUMINANCE = {{0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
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

// One 8-point pass over data[0], data[stride], ... With rows: sums times 4 and products over
// 2^11; with columns: sums over 2^5 and products over 2^18, which leaves true-scale coefficients.
void dctPass(int32_t* d, int stride, bool rows) {
    const int productShift = rows ? 11 : 18;
    int32_t tmp0 = d[0] + d[7 * stride], tmp7 = d[0] - d[7 * stride];
    int32_t tmp1 = d[stride] + d[6 * stride], tmp6 = d[stride] - d[6 * stride];
    int32_t tmp2 = d[2 * stride] + d[5 * stride], tmp5 = d[2 * stride] - d[5 * stride];
    int32_t tmp3 = d[3 * stride] + d[4 * stride], tmp4 = d[3 * stride] - d[4 * stride];

    int32_t tmp10 = tmp0 + tmp3, tmp13 = tmp0 - tmp3;
    int32_t tmp11 = tmp1 + tmp2, tmp12 = tmp1 - tmp2;
    if (rows) {
        d[0] = (tmp10 + tmp11) * 4;
        d[4 * stride] = (tmp10 - tmp11) * 4;
    } else {
        d[0] = descale(tmp10 + tmp11, 5);
        d[4 * stride] = descale(tmp10 - tmp11, 5);
    }
    int32_t z1 = (tmp12 + tmp13) * FIX_0_541196100;
    d[2 * stride] = descale(z1 + tmp13 * FIX_0_765366865, productShift);
    d[6 * stride] = descale(z1 - tmp12 * FIX_1_847759065, productShift);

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
    d[7 * stride] = descale(tmp4 + z1 + z3, productShift);
    d[5 * stride] = descale(tmp5 + z2 + z4, productShift);
    d[3 * stride] = descale(tmp6 + z2 + z3, productShift);
    d[stride] = descale(tmp7 + z1 + z4, productShift);
}

int bitCount(int v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// A full-size component buffer of one plane, edges extended to whole blocks.
struct Component {
    int bufWidth = 0;
    int bufHeight = 0;
    std::vector<uint8_t> samples;
    uint8_t at(int x, int y) const { return samples[static_cast<size_t>(y) * static_cast<size_t>(bufWidth) + static_cast<size_t>(x)]; }
};

// Repeats the last filled column and row up to the buffer's edges.
void extendEdges(Component& c, int filledWidth, int filledHeight) {
    auto* s = c.samples.data();
    const size_t w = static_cast<size_t>(c.bufWidth);
    for (int y = 0; y < filledHeight; ++y) {
        uint8_t* row = s + static_cast<size_t>(y) * w;
        std::fill(row + filledWidth, row + w, row[filledWidth - 1]);
    }
    for (int y = filledHeight; y < c.bufHeight; ++y) {
        std::copy_n(s + static_cast<size_t>(filledHeight - 1) * w, w, s + static_cast<size_t>(y) * w);
    }
}

class BitWriter {
public:
    explicit BitWriter(std::ostream& out) : out_(out) {}

    void byte(int b) {
        buffer_[count_++] = static_cast<uint8_t>(b);
        if (count_ == sizeof buffer_) flush();
    }
    void bytes(std::initializer_list<int> bs) {
        for (int b : bs) byte(b);
    }
    void word(int w) {
        byte(w >> 8);
        byte(w & 0xFF);
    }
    // Most significant bit first; a 0xFF byte in the entropy-coded data is followed by 0x00.
    void bits(uint32_t value, int n) {
        for (int i = n - 1; i >= 0; --i) {
            currentByte_ = (currentByte_ << 1) | ((value >> i) & 1);
            if (++currentBitCount_ == 8) {
                byte(currentByte_);
                if (currentByte_ == 0xFF) byte(0);
                currentByte_ = 0;
                currentBitCount_ = 0;
            }
        }
    }
    // A partly filled byte goes out with its remaining low bits 0.
    void alignBits() {
        if (currentBitCount_ > 0) bits(0, 8 - currentBitCount_);
    }
    void flush() {
        out_.write(reinterpret_cast<const char*>(buffer_), static_cast<std::streamsize>(count_));
        count_ = 0;
        if (!out_) throw IOException("Cannot write the JPEG stream");
    }

private:
    std::ostream& out_;
    uint8_t buffer_[512] = {};
    size_t count_ = 0;
    uint32_t currentByte_ = 0;
    int currentBitCount_ = 0;
};

void writeHuffmanSegment(BitWriter& w, int tableClass, int id, const HuffmanSpec& spec) {
    w.bytes({0xFF, 0xC4});
    w.word(2 + 1 + 16 + static_cast<int>(spec.values.size()));
    w.byte(tableClass << 4 | id);
    for (uint8_t b : spec.bits) w.byte(b);
    for (uint8_t v : spec.values) w.byte(v);
}

void codeValue(BitWriter& w, const HuffmanCodes& table, int symbolBase, int value) {
    int magnitude = value < 0 ? -value : value;
    int category = bitCount(magnitude);
    int symbol = symbolBase + category;
    w.bits(table.code[symbol], table.length[symbol]);
    if (category > 0) w.bits(static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << category) - 1), category);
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
    out_ = &out;
    try {
        unloadIntoByteStream(image);
    } catch (...) {
        out_ = nullptr;
        throw;
    }
    out_->flush();
    out_ = nullptr;
    if (!out) throw IOException("Cannot write the JPEG stream");
}

void JPEGFileFormat2::unloadIntoByteStream(const ImageData& image) {
    const int width = image.width;
    const int height = image.height;
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535) {
        throw IOException("Invalid image size: " + std::to_string(width) + "x" + std::to_string(height));
    }
    const bool knownDepth = image.depth == 1 || image.depth == 2 || image.depth == 4 || image.depth == 8 ||
                            image.depth == 16 || image.depth == 24 || image.depth == 32;
    const long long rowBytes = knownDepth ? (static_cast<long long>(width) * image.depth + 7) / 8 : 0;
    if (knownDepth && (image.bytesPerLine < rowBytes ||
                       static_cast<long long>(image.data.size()) <
                           static_cast<long long>(image.bytesPerLine) * (height - 1) + rowBytes)) {
        throw IOException("Image data shorter than its size");
    }

    const auto lumTable = scaledQuantizationTable(0, encoderQFactor);
    const auto chromTable = scaledQuantizationTable(1, encoderQFactor);

    BitWriter w(*out_);
    w.bytes({0xFF, 0xD8});
    w.bytes({0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00});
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

    if (image.depth != 4 && image.depth != 8 && image.depth != 16 && image.depth != 24 && image.depth != 32) {
        w.flush();
        throw IOException("Unsupported color depth " + std::to_string(image.depth));
    }

    // Colour conversion into full-resolution planes.
    const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<uint8_t> planes[3];
    for (auto& p : planes) p.resize(area);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ImageRGB c = image.palette.getRGB(image.getPixel(x, y));
            const int32_t R = c.red, G = c.green, B = c.blue;
            size_t i = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
            planes[0][i] = static_cast<uint8_t>((19595 * R + 38470 * G + 7471 * B + 32768) >> 16);
            planes[1][i] = static_cast<uint8_t>((-11059 * R - 21709 * G + 32768 * B + 8388608) >> 16);
            planes[2][i] = static_cast<uint8_t>((32768 * R - 27439 * G - 5329 * B + 8388608) >> 16);
        }
    }

    const int mcuCols = (width + 15) / 16;
    const int mcuRows = (height + 15) / 16;
    Component comps[3];
    comps[0].bufWidth = mcuCols * 16;
    comps[0].bufHeight = mcuRows * 16;
    comps[0].samples.assign(static_cast<size_t>(comps[0].bufWidth) * static_cast<size_t>(comps[0].bufHeight), 0);
    for (int y = 0; y < height; ++y) {
        std::copy_n(planes[0].data() + static_cast<size_t>(y) * static_cast<size_t>(width), width,
                    comps[0].samples.data() + static_cast<size_t>(y) * static_cast<size_t>(comps[0].bufWidth));
    }
    extendEdges(comps[0], width, height);

    // Chroma: the mean of each whole 2 x 2 block. An image one pixel wide or high has no whole
    // block; there the pixels that exist are averaged instead.
    const int chromaWidth = std::max(1, width / 2);
    const int chromaHeight = std::max(1, height / 2);
    for (int k = 1; k < 3; ++k) {
        Component& c = comps[k];
        c.bufWidth = mcuCols * 8;
        c.bufHeight = mcuRows * 8;
        c.samples.assign(static_cast<size_t>(c.bufWidth) * static_cast<size_t>(c.bufHeight), 0);
        const auto& plane = planes[k];
        for (int y = 0; y < chromaHeight; ++y) {
            for (int x = 0; x < chromaWidth; ++x) {
                int sum = 0;
                int n = 0;
                for (int yy = 2 * y; yy < std::min(2 * y + 2, height); ++yy) {
                    for (int xx = 2 * x; xx < std::min(2 * x + 2, width); ++xx) {
                        sum += plane[static_cast<size_t>(yy) * static_cast<size_t>(width) + static_cast<size_t>(xx)];
                        ++n;
                    }
                }
                c.samples[static_cast<size_t>(y) * static_cast<size_t>(c.bufWidth) + static_cast<size_t>(x)] =
                    static_cast<uint8_t>(sum / n);
            }
        }
        extendEdges(c, chromaWidth, chromaHeight);
    }

    const HuffmanCodes dcCodes[2] = {HuffmanCodes(DC_LUMINANCE), HuffmanCodes(DC_CHROMINANCE)};
    const HuffmanCodes acCodes[2] = {HuffmanCodes(AC_LUMINANCE), HuffmanCodes(AC_CHROMINANCE)};
    int precedingDCs[3] = {0, 0, 0};

    auto codeBlock = [&](int comp, int bx, int by) {
        const Component& c = comps[comp];
        const auto& table = comp == 0 ? lumTable : chromTable;
        const int t = comp == 0 ? 0 : 1;
        int32_t block[64];
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) block[y * 8 + x] = static_cast<int32_t>(c.at(bx + x, by + y)) - 128;
        for (int r = 0; r < 8; ++r) dctPass(block + 8 * r, 1, true);
        for (int col = 0; col < 8; ++col) dctPass(block + col, 8, false);

        int zz[64];
        for (int i = 0; i < 64; ++i) {
            int32_t coef = block[ZigZag8x8[i]];
            int32_t q = table[i];
            int32_t a = coef < 0 ? -coef : coef;
            int32_t v = a + q / 2 < q ? 0 : (a + q / 2) / q;
            zz[i] = coef < 0 ? -v : v;
        }

        codeValue(w, dcCodes[t], 0, zz[0] - precedingDCs[comp]);
        precedingDCs[comp] = zz[0];
        int run = 0;
        for (int i = 1; i < 64; ++i) {
            if (zz[i] == 0) {
                ++run;
                continue;
            }
            while (run > 15) {
                w.bits(acCodes[t].code[0xF0], acCodes[t].length[0xF0]);
                run -= 16;
            }
            codeValue(w, acCodes[t], run << 4, zz[i]);
            run = 0;
        }
        if (run > 0) w.bits(acCodes[t].code[0x00], acCodes[t].length[0x00]);
    };

    for (int my = 0; my < mcuRows; ++my) {
        for (int mx = 0; mx < mcuCols; ++mx) {
            codeBlock(0, mx * 16, my * 16);
            codeBlock(0, mx * 16 + 8, my * 16);
            codeBlock(0, mx * 16, my * 16 + 8);
            codeBlock(0, mx * 16 + 8, my * 16 + 8);
            codeBlock(1, mx * 8, my * 8);
            codeBlock(2, mx * 8, my * 8);
        }
    }
    w.alignBits();
    w.bytes({0xFF, 0xD9});
    w.flush();
}

}  // namespace flash
