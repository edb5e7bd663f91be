/*
 * Reads a PNG held in memory chunk by chunk, checking each chunk's CRC, then inflates and
 * unfilters the image data. It repacks the result as a lossless bitmap body: a colour table, then
 * rows of palette indices or of ARGB pixels, zlib-compressed. CRCInputStream hands out bytes and
 * keeps a running CRC, which readChunks restarts after each length field. On IEND, `decode` fills
 * the work buffer with unfiltered rows and builds the lookup tables that `convertRow` uses.
 * `pack`, reached through getZlibData or takeZlibData, converts and compresses the rows and then
 * frees them, so the rows can be taken only once.
 */
#include "flash/api/image/PNGHelper.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

#include "flash/api/image/Zlib.h"
#include "flash/util/FlashBuffer.h"
#include "flash/util/IOException.h"

namespace flash {

namespace {

// The file ends before a read is done; reported apart from the other failures.
class EndOfData : public IOException {
public:
    using IOException::IOException;
};

// The eight bytes every PNG file starts with; readChunks compares them one by one.
constexpr uint8_t PNG_SIGN[8] = {137, 80, 78, 71, 13, 10, 26, 10};

// Packs the four letters big-endian, as they stand in the file, so a type read with read4n
// compares directly with chunkType("IHDR").
constexpr uint32_t chunkType(const char (&name)[5]) {
    return uint32_t{static_cast<uint8_t>(name[0])} << 24 | uint32_t{static_cast<uint8_t>(name[1])} << 16 |
           uint32_t{static_cast<uint8_t>(name[2])} << 8 | uint32_t{static_cast<uint8_t>(name[3])};
}

// The inverse of chunkType, used only to name an unknown chunk in an error message.
std::string typeName(uint32_t type) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((type >> shift) & 0xFF);
    return s;
}

// Deflate cannot expand data by more than this factor, so image data of n bytes cannot hold more
// than about n times this many bytes of rows.
constexpr long long MAX_INFLATE_RATIO = 1032;

// Keeps every RGB component within 0 to 1; for example, 256/255 becomes 1.0.
float clamp01(float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }

// Adam7: starting row, row step, starting column, column step.
constexpr int ADAM7[7][4] = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                             {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};
// A non-interlaced image is treated as one pass over every row and column, so decode and the
// unfilter loop share the Adam7 code.
constexpr int WHOLE[1][4] = {{0, 1, 0, 1}};

}  // namespace

// ---------------------------------------------------------------- CRCInputStream

int PNGHelper::CRCInputStream::read() {
    // Every byte read is folded into the running CRC. Reading past the end raises EndOfData, which
    // `read` reports as an unexpected EOF.
    if (pos_ >= bytes_.size()) throw EndOfData("end of PNG data");
    uint8_t b = bytes_[pos_++];
    crc_ = libdeflate_crc32(crc_, &b, 1);
    return b;
}

int PNGHelper::CRCInputStream::read2n() {
    // The high byte is read in its own statement: two reads inside one expression could run in
    // either order.
    int hi = read();
    return hi << 8 | read();
}

// Big-endian 32 bits, built from two 16-bit halves.
uint32_t PNGHelper::CRCInputStream::read4n() {
    uint32_t hi = static_cast<uint32_t>(read2n());
    return hi << 16 | static_cast<uint32_t>(read2n());
}

// The length is checked before the CRC is touched, so the position never passes the end. Skipped
// bytes still enter the CRC, so skipped IDAT and unknown chunk bodies are checked too.
void PNGHelper::CRCInputStream::skip(uint32_t n) {
    if (n > available()) throw EndOfData("end of PNG data");
    crc_ = libdeflate_crc32(crc_, bytes_.data() + pos_, n);
    pos_ += n;
}

// Appends the bytes, then lets `skip` move past them and add them to the CRC.
void PNGHelper::CRCInputStream::readTo(std::vector<uint8_t>& dest, uint32_t n) {
    if (n > available()) throw EndOfData("end of PNG data");
    dest.insert(dest.end(), bytes_.begin() + static_cast<long>(pos_), bytes_.begin() + static_cast<long>(pos_ + n));
    skip(n);
}

// ---------------------------------------------------------------- RGB

PNGHelper::RGB::RGB(int r, int g, int b) : RGB(r, g, b, 255) {}
// Integer channels are scaled from 0..255 to 0..1; for example, 128 becomes about 0.502.
PNGHelper::RGB::RGB(int r, int g, int b, int a)
    : RGB(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          static_cast<float>(a) / 255.0f) {}
PNGHelper::RGB::RGB(float r, float g, float b) : RGB(r, g, b, 1.0f) {}
PNGHelper::RGB::RGB(float r, float g, float b, float a) { set(r, g, b, a); }

void PNGHelper::RGB::set(float r, float g, float b, float a) {
    red = clamp01(r);
    green = clamp01(g);
    blue = clamp01(b);
    alpha = clamp01(a);
}

void PNGHelper::RGB::setAlpha(float a) { alpha = clamp01(a); }

bool PNGHelper::RGB::compareTo(const RGB& other, bool withAlpha) const {
    return red == other.red && green == other.green && blue == other.blue && (!withAlpha || alpha == other.alpha);
}

// Truncates toward zero, so a component of 0.5 packs to 127, not 128.
std::array<int, 4> PNGHelper::RGB::getPacked() const {
    return {static_cast<int>(red * 255.0f), static_cast<int>(green * 255.0f), static_cast<int>(blue * 255.0f),
            static_cast<int>(alpha * 255.0f)};
}

// ---------------------------------------------------------------- PNGHelper

void PNGHelper::setInputBuffer(FlashBuffer& fob) { setInputBuffer(fob.bytes()); }

void PNGHelper::setInputBuffer(std::span<const uint8_t> file) { source = std::make_unique<CRCInputStream>(file); }

// Only colour type 3 sets colorType_hasPalette. Paletted images therefore become format 3, and
// every other image, greyscale included, becomes format 5 (32-bit ARGB).
int PNGHelper::getFormat() const { return colorType_components == 1 && colorType_hasPalette && bitDepth < 16 ? 3 : 5; }

// Colour types 4 and 6 carry alpha in their samples; a tRNS chunk gives it to the others.
bool PNGHelper::hasTransparency() const { return colorType > 3 || flagtRNS; }

// One entry per palette colour, in palette order: RGB, or RGBA when the image has transparency. A
// 2-entry palette with tRNS gives 8 bytes. Format 5 has no table.
std::vector<uint8_t> PNGHelper::colourTable() const {
    std::vector<uint8_t> table;
    if (getFormat() != 3) return table;
    const bool alpha = hasTransparency();
    for (const RGB& entry : palette) {
        auto c = entry.getPacked();
        // A fully transparent entry is zeroed entirely, as `convertRow`'s fold makes every channel
        // 0 when alpha is 0.
        if (alpha && c[3] == 0) c = {0, 0, 0, 0};
        table.push_back(static_cast<uint8_t>(c[0]));
        table.push_back(static_cast<uint8_t>(c[1]));
        table.push_back(static_cast<uint8_t>(c[2]));
        if (alpha) table.push_back(static_cast<uint8_t>(c[3]));
    }
    return table;
}

// For example, width 5 gives 5 + 3 = 8 index bytes. ARGB rows are already a multiple of 4.
size_t PNGHelper::packedRowBytes() const {
    // Index rows are padded to a multiple of 4 bytes.
    if (getFormat() == 3) return static_cast<size_t>(width) + (width % 4 != 0 ? static_cast<size_t>(4 - width % 4) : 0);
    return static_cast<size_t>(width) * 4;
}

// Runs its work once: `decoded` makes later calls return at once. The three routes differ only in
// how much is held in memory at one time.
void PNGHelper::pack() {
    if (!decoded) {
        if (!read_) read();
        const size_t pixelBytes = getFormat() == 3 ? 1 : 4;
        const size_t rowBytes = packedRowBytes();
        // Only format 3 rows have padding; for ARGB rows `pad` is 0.
        const size_t pad = rowBytes - static_cast<size_t>(width) * pixelBytes;
        const std::vector<uint8_t> table = colourTable();
        // For example, a 256-entry RGBA table and a 5x2 index image give 1024 + 8 * 2 = 1040
        // bytes.
        const size_t packedSize = table.size() + rowBytes * static_cast<size_t>(height);
        static constexpr uint8_t zeros[4] = {};
        // `decode` chooses this route only for non-interlaced images that fit WHOLE_LIMIT. The
        // packed bytes start at work.data(), and the source rows start at rawOffset.
        if (packsInPlace) {
            // Each row is packed over the rows before it, in the buffer that holds them (decode
            // left room for the rows to grow), and the picture is compressed in one pass.
            uint8_t* packed = work.data();
            std::copy(table.begin(), table.end(), packed);
            // Each source row is its filter byte followed by passRowBytes[0] bytes.
            const size_t stride = static_cast<size_t>(passRowBytes[0]) + 1;
            std::vector<uint8_t> row(stride);
            for (int y = 0; y < height; ++y) {
                // The packed row may reach over its own source: take a copy first.
                std::memcpy(row.data(), raw() + static_cast<size_t>(y) * stride + 1, stride - 1);
                uint8_t* to = packed + table.size() + static_cast<size_t>(y) * rowBytes;
                convertRow(row.data(), width, to, 0, 1);
                // convertRow writes only `width` pixels, so the padding is zeroed here.
                std::memset(to + rowBytes - pad, 0, pad);
            }
            // The table and all rows lie together at the start of the buffer and are compressed in
            // one call.
            zlibData = zlib::compressWhole(std::span<const uint8_t>(packed, packedSize), LEVEL);
        } else if (packedSize <= WHOLE_LIMIT) {
            // An interlaced picture of photo size is packed whole apart from its rows.
            WorkBuffer packed(packedSize);
            std::copy(table.begin(), table.end(), packed.data());
            uint8_t* to = packed.data() + table.size();
            // Each visited row holds width * pixelBytes bytes; the padding is added after it, and
            // `to` moves one padded row on.
            forEachRow([&](int, std::span<const uint8_t> row) {
                std::memcpy(to, row.data(), row.size());
                std::memset(to + row.size(), 0, pad);
                to += rowBytes;
            });
            // The decoded rows are freed before compressing, so they are not held at the same time
            // as the compressed output.
            work.reset();
            zlibData = zlib::compressWhole(std::span<const uint8_t>(packed.data(), packedSize), LEVEL);
        } else {
            // Larger ones go row by row, so that a small file of many pixels never has them all
            // in memory.
            zlib::Compressor z(LEVEL);
            z.add(table);
            forEachRow([&](int, std::span<const uint8_t> row) {
                z.add(row);
                if (pad) z.add(std::span<const uint8_t>(zeros, pad));
            });
            zlibData = z.finish();
        }
        // With `work` released, forEachRow now raises IOException, and rawSize no longer describes
        // a buffer.
        work.reset();
        rawSize = 0;
        decoded = true;
    }
}

// Gives the packed bytes by position and length and leaves zlibData in the helper. takeZlibData
// moves them out instead.
DataMarker PNGHelper::getZlibData() {
    pack();
    return DataMarker(zlibData.data(), 0, static_cast<int>(zlibData.size()));
}

DataMarker PNGHelper::takeZlibData() {
    pack();
    return DataMarker(std::move(zlibData));
}

// EndOfData derives from IOException, so it must be caught first for the EOF message to appear.
// `read_` is set only after every chunk has been read.
void PNGHelper::read() {
    if (!source) throw IOException("Null input stream");
    try {
        readChunks();
        read_ = true;
    } catch (const EndOfData&) {
        std::throw_with_nested(IOException("Reached unexpected EOF"));
    } catch (const IOException&) {
        std::throw_with_nested(IOException("Error while reading file"));
    }
}

// Clears what an earlier read left, so the chunk list describes this file alone.
void PNGHelper::readChunks() {
    dataChunks.clear();
    dataBytes = 0;
    for (uint8_t b : PNG_SIGN) {
        if (source->read() != b) throw IOException("Not a valid PNG file");
    }
    for (;;) {
        uint32_t length = source->read4n();
        // A chunk's CRC covers its type and data but not its length, so the running value restarts
        // here, just before the type is read.
        source->reset();
        uint32_t type = source->read4n();
        switch (type) {
            case chunkType("IHDR"): readHeader(length); break;
            case chunkType("PLTE"): readPalette(length); break;
            case chunkType("tRNS"): readTransparency(length); break;
            case chunkType("gAMA"): readGamma(length); break;
            case chunkType("IDAT"): readImageData(length); break;
            case chunkType("IEND"):
                // A file needs a header and at least one data chunk. `decode` runs here, and
                // nothing after IEND is read, IEND's own CRC included.
                if (!flagIHDR || !flagIDAT) throw IOException("No header or data chunk found");
                decode();
                return;
            default:
                // Ancillary chunks (lower-case first letter) may be ignored; critical ones may not.
                if (!(type & 0x20000000u)) throw IOException("Unknown critical chunk " + typeName(type));
                source->skip(length);
                source->skip(4);  // its CRC, not checked
                break;
        }
    }
}

void PNGHelper::checkCRC(const char* what, uint32_t length) {
    // Taken before the stored value is read, because reading it folds those four bytes into the
    // running CRC.
    uint32_t computed = source->getCRC();
    uint32_t stored = source->read4n();
    if (stored != computed) {
        std::string text = std::string("Invalid CRC for ") + what + " chunk";
        // UINT32_MAX means the length is left out of the message.
        if (length != UINT32_MAX) text += " " + std::to_string(length);
        throw IOException(text);
    }
}

// The length is not used; the 13 header bytes are read field by field.
void PNGHelper::readHeader(uint32_t) {
    if (flagIHDR) throw IOException("Duplicate header chunks");
    uint32_t w = source->read4n();
    uint32_t h = source->read4n();
    bitDepth = source->read();
    colorType = source->read();
    compressionMethod = source->read();
    filterMethod = source->read();
    interlaceMethod = source->read();
    // An image with a zero width or height is refused before any other field is checked.
    if (w == 0 || h == 0) throw IOException("Invalid image size: " + std::to_string(w) + "x" + std::to_string(h));
    auto depthError = [&](const char* kind) {
        throw IOException("Invalid bit depth: " + std::to_string(bitDepth) + " for color type: " + kind);
    };
    switch (colorType) {
        case 0:
            if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16)
                depthError("grayscale");
            colorType_components = 1;
            break;
        case 2:
            if (bitDepth != 8 && bitDepth != 16) depthError("RGB");
            colorType_components = 3;
            break;
        case 3:
            if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8) depthError("paletted");
            colorType_components = 1;
            colorType_hasPalette = true;
            break;
        case 4:
            if (bitDepth != 8 && bitDepth != 16) depthError("gray + alpha");
            colorType_components = 2;
            break;
        case 6:
            if (bitDepth != 8 && bitDepth != 16) depthError("RGB + alpha");
            colorType_components = 4;
            break;
        default: throw IOException("Invalid color type: " + std::to_string(colorType));
    }
    if (compressionMethod != 0)
        throw IOException("Unsupported compression method: " + std::to_string(compressionMethod));
    if (filterMethod != 0) throw IOException("Unsupported filter method: " + std::to_string(filterMethod));
    if (interlaceMethod != 0 && interlaceMethod != 1) {
        throw IOException("Unsupported interlace method: " + std::to_string(interlaceMethod));
    }
    checkCRC("IHDR", UINT32_MAX);
    // Multiplied in 64 bits, so even two 32-bit maximums cannot overflow. The size check comes
    // after the CRC check.
    if (static_cast<unsigned long long>(w) * h > static_cast<unsigned long long>(MAX_PIXELS)) {
        throw IOException("Image too large: " + std::to_string(w) + "x" + std::to_string(h));
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    flagIHDR = true;
}

void PNGHelper::readPalette(uint32_t length) {
    // A palette must come after the header and before the first data chunk.
    if (!flagIHDR || flagIDAT) throw IOException("Misplaced palette chunk");
    // A lossless bitmap's colour table holds at most 256 entries (and a paletted PNG as many).
    if (length % 3 != 0 || (colorType == 3 && (length == 0 || length > 3 * 256))) {
        throw IOException("Invalid palette size: " + std::to_string(length) + " bytes");
    }
    // For colour types other than 3, the palette is not used: its bytes are only skipped, though
    // still CRC-checked.
    if (colorType != 3) {
        source->skip(length);
    } else {
        flagPLTE = true;
        // For example, 768 bytes give 256 entries, each opaque until a tRNS chunk sets alpha.
        colorsUsed = static_cast<int>(length / 3);
        palette.clear();
        for (int i = 0; i < colorsUsed; ++i) {
            int r = source->read();
            int g = source->read();
            int b = source->read();
            palette.emplace_back(r, g, b);
        }
    }
    checkCRC("PLTE", UINT32_MAX);
}

// Sets a key colour for grey and RGB images, or per-entry alpha for paletted ones; either way the
// image counts as transparent afterwards.
void PNGHelper::readTransparency(uint32_t length) {
    if (!flagIHDR || flagIDAT) throw IOException("Misplaced transparency chunk");
    switch (colorType) {
        // A two-byte grey key.
        case 0: {
            int hi = source->read();
            int lo = source->read();
            if (bitDepth == 16) {
                float v = static_cast<float>(hi * 256 + lo) / 65535.0f;
                tRNSKeyColor = RGB(v, v, v);
            } else {
                // Below 16 bits only the low byte is used, scaled by the same formula that builds
                // greyMap in `decode`, so the two compare equal. For example, depth 2 with value 1
                // gives 127, and depth 1 with value 1 gives 256, which clamps to 1.0.
                int grey = bitDepth == 1   ? lo * 256
                           : bitDepth == 2 ? (lo + 1) * 64 - 1
                           : bitDepth == 4 ? (lo + 1) * 16 - 1
                                           : lo;
                tRNSKeyColor = RGB(grey, grey, grey);
            }
            tRNSPassRequired = true;
            break;
        }
        case 2: {
            int v[3][2];
            for (auto& c : v) {
                c[0] = source->read();
                c[1] = source->read();
            }
            if (bitDepth == 16) {
                tRNSKeyColor = RGB(static_cast<float>(v[0][0] * 256 + v[0][1]) / 65535.0f,
                                   static_cast<float>(v[1][0] * 256 + v[1][1]) / 65535.0f,
                                   static_cast<float>(v[2][0] * 256 + v[2][1]) / 65535.0f);
            } else {
                // At 8 bits, only the low byte of each two-byte sample holds the key.
                tRNSKeyColor = RGB(v[0][1], v[1][1], v[2][1]);
            }
            tRNSPassRequired = true;
            break;
        }
        case 3:
            // One alpha byte per palette entry, in order; entries past the chunk's length stay
            // opaque.
            if (length > palette.size()) throw IOException("Transparency chunk longer than the palette");
            for (uint32_t i = 0; i < length; ++i) palette[i].setAlpha(static_cast<float>(source->read()) / 255.0f);
            break;
        default: throw IOException("Unexpected transparency chunk");
    }
    tRNSKeyColor.setAlpha(0);
    flagtRNS = true;
    checkCRC("tRNS", length);
}

// Only the chunk's place and length are checked; the gamma value is read and dropped.
void PNGHelper::readGamma(uint32_t length) {
    if (flagIDAT || flagPLTE) throw IOException("gAMA chunk must precede IDAT and PLTE chunks");
    if (length != 4) throw IOException("Invalid length " + std::to_string(length) + " for gAMA chunk");
    source->read4n();
    checkCRC("gAMA", 4);
}

// The data is not copied. Its offset and length are recorded and its bytes skipped, which still
// checks the CRC.
void PNGHelper::readImageData(uint32_t length) {
    if (!flagIHDR) throw IOException("Data chunks before header");
    if (colorType == 3 && !flagPLTE) throw IOException("Missing palette");
    flagIDAT = true;
    // The position is taken before the skip, so it points at the first data byte.
    dataChunks.emplace_back(source->position(), length);
    dataBytes += length;
    source->skip(length);
    checkCRC("IDAT", UINT32_MAX);
}

namespace {

// Undoes one row's filter in place. prev is the row above in the same pass, or none for a
// pass's first row (then up and upper-left are 0). Filter types above 4 leave the row as it is.
template <int Bpp>
void unfilterRow(int filter, uint8_t* cur, const uint8_t* prev, size_t n, int bppRuntime) {
    // Common pixel sizes fix `bpp` at compile time. `first` guards rows shorter than one pixel.
    const size_t bpp = Bpp > 0 ? static_cast<size_t>(Bpp) : static_cast<size_t>(bppRuntime);
    const size_t first = std::min(bpp, n);
    switch (filter) {
        case 1:
            // Sub: the first `bpp` bytes have no left neighbour and stay as they are.
            for (size_t i = bpp; i < n; ++i) cur[i] = static_cast<uint8_t>(cur[i] + cur[i - bpp]);
            break;
        case 2:
            if (prev) {
                // Up: without a row above, up is 0 and the row is unchanged.
                for (size_t i = 0; i < n; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
            }
            break;
        case 3:
            if (prev) {
                // Average: with left 0, the first pixel adds half of the byte above.
                for (size_t i = 0; i < first; ++i) cur[i] = static_cast<uint8_t>(cur[i] + (prev[i] >> 1));
                for (size_t i = bpp; i < n; ++i)
                    cur[i] = static_cast<uint8_t>(cur[i] + ((cur[i - bpp] + prev[i]) >> 1));
            } else {
                // With no row above, only half of the left byte is added.
                for (size_t i = bpp; i < n; ++i) cur[i] = static_cast<uint8_t>(cur[i] + (cur[i - bpp] >> 1));
            }
            break;
        case 4:
            if (prev) {
                // Left and upper-left are 0 for the first pixel: the predictor is the byte above.
                for (size_t i = 0; i < first; ++i) cur[i] = static_cast<uint8_t>(cur[i] + prev[i]);
                for (size_t i = bpp; i < n; ++i) {
                    const int a = cur[i - bpp], b = prev[i], c = prev[i - bpp];
                    // Paeth. Ties go to left, then up, then upper-left. For example, a=10, b=20,
                    // c=15 gives pa=5, pb=5, pc=0, so the predictor is c.
                    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                    const int pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                    cur[i] = static_cast<uint8_t>(cur[i] + pred);
                }
            } else {
                // Up and upper-left 0: the predictor is the byte to the left.
                for (size_t i = bpp; i < n; ++i) cur[i] = static_cast<uint8_t>(cur[i] + cur[i - bpp]);
            }
            break;
        default: break;
    }
}

// Each `bpp` a valid header can give (1, 2, 3, 4, 6, 8) has its own instantiation.
void unfilter(int filter, uint8_t* cur, const uint8_t* prev, size_t n, int bpp) {
    switch (bpp) {
        case 1: unfilterRow<1>(filter, cur, prev, n, bpp); break;
        case 2: unfilterRow<2>(filter, cur, prev, n, bpp); break;
        case 3: unfilterRow<3>(filter, cur, prev, n, bpp); break;
        case 4: unfilterRow<4>(filter, cur, prev, n, bpp); break;
        case 6: unfilterRow<6>(filter, cur, prev, n, bpp); break;
        case 8: unfilterRow<8>(filter, cur, prev, n, bpp); break;
        default: unfilterRow<0>(filter, cur, prev, n, bpp); break;
    }
}

}  // namespace

// Lays out each pass's rows, rejects data too short for them, inflates into `work`, unfilters, and
// builds the palette and grey lookup tables that convertRow reads.
void PNGHelper::decode() {
    const int channels = colorType_components;
    // Counted in whole bytes and at least 1, so sub-byte depths filter byte by byte. For example,
    // 2-bit grey gives 0, raised to 1.
    const int bpp = std::max(1, bitDepth * channels / 8);
    const auto& passes = interlaceMethod == 1 ? ADAM7 : WHOLE;
    const int passCount = interlaceMethod == 1 ? 7 : 1;
    // Rounds the bits up to bytes; for example, 5 pixels of 2-bit grey take 10 bits, which is 2
    // bytes.
    auto rowBytes = [&](long long pixelsInRow) { return (pixelsInRow * bitDepth * channels + 7) / 8; };

    long long needed = 0;
    // Every one of the 7 slots is set; unused passes get start `needed` and 0 bytes per row.
    for (int p = 0; p < 7; ++p) {
        passStart[p] = needed;
        passRowBytes[p] = 0;
        if (p >= passCount) continue;
        // Rows of the pass. For example, height 5 in pass 2 (start 4, step 8) gives (5 - 4 + 7) /
        // 8 = 1 row, and height 3 gives 0, so the pass is skipped.
        long long rows = (height - passes[p][0] + passes[p][1] - 1) / passes[p][1];
        long long cols = (width - passes[p][2] + passes[p][3] - 1) / passes[p][3];
        if (rows > 0 && cols > 0) {
            passRowBytes[p] = rowBytes(cols);
            // Each row also has its filter byte.
            needed += rows * (1 + passRowBytes[p]);
        }
    }
    // Refused before anything is allocated. For example, 10 data bytes allow at most 11 * 1032 =
    // 11352 bytes of rows. Raised as EndOfData, it is reported as an unexpected EOF.
    if (static_cast<unsigned long long>(needed) > (dataBytes + 1) * MAX_INFLATE_RATIO) {
        throw EndOfData("image data too short for " + std::to_string(width) + "x" + std::to_string(height));
    }

    // The rows' buffer. Before them: room to join the data chunks for the one-piece inflater,
    // and, for a picture packed whole, room for its packed rows to grow over the rows (each
    // packed row must end before the next source row begins).
    const std::span<const uint8_t> file = source->bytes();
    rawSize = static_cast<size_t>(needed);
    // packsInPlace is true only for non-interlaced images whose packed body fits WHOLE_LIMIT; pack
    // then writes over the rows.
    packsInPlace =
        interlaceMethod != 1 && colourTable().size() + packedRowBytes() * static_cast<size_t>(height) <= WHOLE_LIMIT;
    size_t growth = 0;
    if (packsInPlace) {
        const size_t stride = static_cast<size_t>(passRowBytes[0]) + 1;
        // For example, 8-bit RGB at width 10 has a stride of 31 and packs to 40 bytes, so 4 rows
        // need 36 bytes of room. Packed row y then ends before source row y+1 starts.
        growth = colourTable().size() +
                 (packedRowBytes() > stride ? (packedRowBytes() - stride) * static_cast<size_t>(height) : 0);
    }
    const size_t joined = dataChunks.size() > 1 ? static_cast<size_t>(dataBytes) : 0;
    // The joined chunks are needed only while inflating and the growth room only while packing, so
    // the same space serves both.
    rawOffset = std::max(growth, joined);
    work = WorkBuffer(rawOffset + rawSize);
    std::span<const uint8_t> stream;
    // A single chunk is inflated straight from the file, with no copy.
    if (dataChunks.size() == 1) {
        stream = file.subspan(dataChunks[0].first, dataChunks[0].second);
    } else {
        uint8_t* to = work.data();
        for (const auto& [at, length] : dataChunks) {
            std::memcpy(to, file.data() + at, length);
            to += length;
        }
        stream = std::span<const uint8_t>(work.data(), joined);
    }
    if (!zlib::inflateWhole(stream, std::span<uint8_t>(raw(), rawSize))) {
        // zlib's road, chunk by chunk where they lie: it names what is wrong with the stream and
        // keeps the bytes after a full set of rows out. Every chunk's CRC has checked the bytes
        // already: the stream's own checksum is skipped.
        struct Inflater {
            z_stream zs{};
            Inflater() {
                if (inflateInit(&zs) != Z_OK) throw IOException("Cannot start decompression");
                inflateValidate(&zs, 0);
            }
            ~Inflater() { inflateEnd(&zs); }
        } inflater;
        z_stream& zs = inflater.zs;
        size_t produced = 0;
        size_t chunk = 0;
        while (produced < rawSize) {
            // When input runs out, the next chunk is fed in. When none is left, the loop ends
            // short and EndOfData follows.
            if (zs.avail_in == 0) {
                if (chunk == dataChunks.size()) break;
                zs.next_in = const_cast<Bytef*>(file.data() + dataChunks[chunk].first);
                zs.avail_in = dataChunks[chunk].second;
                ++chunk;
                continue;
            }
            zs.next_out = raw() + produced;
            // avail_out is a uInt, so very large images are written in pieces.
            zs.avail_out = static_cast<uInt>(std::min<size_t>(rawSize - produced, UINT32_MAX / 2));
            int rc = ::inflate(&zs, Z_NO_FLUSH);
            produced = static_cast<size_t>(zs.next_out - raw());
            if (rc == Z_STREAM_END) break;
            // Z_BUF_ERROR means only that no progress was made on this call; the loop goes on and
            // feeds more input.
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                throw IOException(std::string("Corrupt compressed data: ") + (zs.msg ? zs.msg : "unknown"));
            }
        }
        if (produced < rawSize) throw EndOfData("image data ends early");
    }

    // Each pass is unfiltered as its own image: `prev` is reset for every pass.
    for (int p = 0; p < passCount; ++p) {
        const size_t n = static_cast<size_t>(passRowBytes[p]);
        if (n == 0) continue;
        uint8_t* row = raw() + passStart[p];
        const uint8_t* prev = nullptr;
        for (int y = passes[p][0]; y < height; y += passes[p][1]) {
            // row[0] is the filter type; the pixels follow it.
            unfilter(row[0], row + 1, prev, n, bpp);
            prev = row + 1;
            row += n + 1;
        }
    }

    // A paletted pixel is written as the first entry of its colour (alpha not compared); an
    // index beyond the palette as entry 0's.
    if (getFormat() == 3) {
        // For each entry, the lowest index with the same RGB. For example, palette [red, blue,
        // red] gives [0, 1, 0]. The search always stops at j == i at the latest.
        std::array<uint8_t, 256> firstOfColour{};
        for (size_t i = 0; i < palette.size(); ++i) {
            size_t j = 0;
            while (!palette[j].compareTo(palette[i], false)) ++j;
            firstOfColour[i] = static_cast<uint8_t>(j);
        }
        // All 256 possible index values are mapped, so convertRow needs no range check on this
        // path.
        for (size_t i = 0; i < 256; ++i) indexMap[i] = firstOfColour[i < palette.size() ? i : 0];
        // True only when every entry is its own first, so indices can be copied unchanged.
        distinctPalette = true;
        for (size_t i = 0; i < palette.size(); ++i) distinctPalette = distinctPalette && firstOfColour[i] == i;
    }
    // Precomputes the ARGB value of every grey level of 8 bits or fewer, applying the key colour.
    if (colorType == 0 && bitDepth <= 8) {
        for (int v = 0; v < (1 << bitDepth); ++v) {
            // For example, 4-bit value 3 gives (3 + 1) * 16 - 1 = 63, matching the key formula in
            // readTransparency.
            int grey = bitDepth == 1   ? v * 256
                       : bitDepth == 2 ? (v + 1) * 64 - 1
                       : bitDepth == 4 ? (v + 1) * 16 - 1
                                       : v;
            RGB rgb(grey, grey, grey);
            if (tRNSPassRequired && rgb.compareTo(tRNSKeyColor, false)) rgb = RGB(0.0f, 0.0f, 0.0f, 0.0f);
            auto packed = rgb.getPacked();
            // Stored alpha first, the order of the bitmap's pixels.
            const uint8_t argb[4] = {static_cast<uint8_t>(packed[3]), static_cast<uint8_t>(packed[0]),
                                     static_cast<uint8_t>(packed[1]), static_cast<uint8_t>(packed[2])};
            std::memcpy(greyMap[v], argb, 4);
        }
    }
}

// Converts one pass row of `cols` samples into `out` at pixel x0 + k * dx: an index byte for
// format 3, four ARGB bytes otherwise.
void PNGHelper::convertRow(const uint8_t* row, long long cols, uint8_t* out, long long x0, long long dx) {
    if (bitDepth < 8) {
        // Samples from the most significant bits of each byte first.
        unpacked.resize(static_cast<size_t>(cols) + 8);
        const int perByte = 8 / bitDepth;
        const int mask = (1 << bitDepth) - 1;
        uint8_t* u = unpacked.data();
        // For example, at depth 2, byte 0b11100100 unpacks to 3, 2, 1, 0.
        for (long long i = 0, k = 0; k < cols; ++i) {
            const int byte = row[i];
            for (int j = 0; j < perByte; ++j)
                u[k + j] = static_cast<uint8_t>((byte >> (8 - bitDepth * (j + 1))) & mask);
            k += perByte;
        }
        row = u;
    }
    // 16-bit samples are big-endian.
    auto sampleAt = [&](long long k) -> int { return bitDepth == 16 ? row[2 * k] << 8 | row[2 * k + 1] : row[k]; };
    if (getFormat() == 3) {
        // Copying is possible only for contiguous rows whose palette has no repeated colours.
        if (dx == 1 && distinctPalette) {
            // Indices stay, except those beyond the palette (entry 0's colour, which is index 0).
            const unsigned size = static_cast<unsigned>(palette.size());
            for (long long k = 0; k < cols; ++k) out[k] = row[k] < size ? row[k] : 0;
        } else {
            for (long long k = 0; k < cols; ++k) out[x0 + k * dx] = indexMap[row[k]];
        }
        return;
    }
    uint8_t* px = out + 4 * x0;
    const long long step = 4 * dx;
    // 8-bit samples: a colour byte survives the float round trip unchanged, and colour with
    // alpha folds in as c + a - 255 (at least 0), the way the bitmap's alpha data is made.
    if (colorType == 0 && bitDepth <= 8) {
        // Each grey level's four bytes come straight from greyMap.
        for (long long k = 0; k < cols; ++k, px += step) std::memcpy(px, greyMap[row[k]], 4);
        return;
    }
    if (bitDepth == 8) {
        // For example, c=200 and a=100 give 45, a=255 keeps c, and a=0 gives 0.
        auto fold = [](int c, int a) { return static_cast<uint8_t>(std::max(0, c + a - 255)); };
        switch (colorType) {
            case 2: {
                const bool keyed = tRNSPassRequired;
                const auto key = tRNSKeyColor.getPacked();
                for (long long k = 0; k < cols; ++k, px += step, row += 3) {
                    // The key was built from 8-bit integers, so its packed bytes equal the stored
                    // samples. A keyed pixel becomes all zeros.
                    if (keyed && row[0] == key[0] && row[1] == key[1] && row[2] == key[2]) {
                        std::memset(px, 0, 4);
                        continue;
                    }
                    // Pixels without a key match are opaque.
                    px[0] = 255;
                    px[1] = row[0];
                    px[2] = row[1];
                    px[3] = row[2];
                }
                return;
            }
            case 4:
                for (long long k = 0; k < cols; ++k, px += step, row += 2) {
                    // The grey is folded once and used for all three colour channels.
                    const uint8_t g = fold(row[0], row[1]);
                    px[0] = row[1];
                    px[1] = g;
                    px[2] = g;
                    px[3] = g;
                }
                return;
            case 6:
                for (long long k = 0; k < cols; ++k, px += step, row += 4) {
                    const int a = row[3];
                    px[0] = static_cast<uint8_t>(a);
                    px[1] = fold(row[0], a);
                    px[2] = fold(row[1], a);
                    px[3] = fold(row[2], a);
                }
                return;
            default: break;
        }
    }
    // 16-bit samples go through the float colour as they always did.
    auto wide = [](int v) { return static_cast<float>(v) / 65535.0f; };
    // The float form of fold; RGB's clamping turns negative results into 0.
    auto folded16 = [&](int c, int a) { return wide(c) - (1.0f - wide(a)); };
    for (long long k = 0; k < cols; ++k, px += step) {
        RGB rgb;
        switch (colorType) {
            case 0: {
                int v = sampleAt(k);
                rgb = RGB(wide(v), wide(v), wide(v));
                break;
            }
            case 2: rgb = RGB(wide(sampleAt(3 * k)), wide(sampleAt(3 * k + 1)), wide(sampleAt(3 * k + 2))); break;
            case 4: {
                int g = sampleAt(2 * k), a = sampleAt(2 * k + 1);
                float c = folded16(g, a);
                rgb = RGB(c, c, c, wide(a));
                break;
            }
            default: {
                int r = sampleAt(4 * k), g = sampleAt(4 * k + 1), b = sampleAt(4 * k + 2), a = sampleAt(4 * k + 3);
                rgb = RGB(folded16(r, a), folded16(g, a), folded16(b, a), wide(a));
                break;
            }
        }
        // The key applies only to grey and RGB; at 16 bits it is compared as floats.
        if (tRNSPassRequired && (colorType == 0 || colorType == 2) && rgb.compareTo(tRNSKeyColor, false)) {
            rgb = RGB(0.0f, 0.0f, 0.0f, 0.0f);
        }
        auto packed = rgb.getPacked();
        // getPacked gives RGBA; the bitmap wants alpha first.
        px[0] = static_cast<uint8_t>(packed[3]);
        px[1] = static_cast<uint8_t>(packed[0]);
        px[2] = static_cast<uint8_t>(packed[1]);
        px[3] = static_cast<uint8_t>(packed[2]);
    }
}

// Builds each full image row in turn and hands it to `visit`. The file is read first if needed.
void PNGHelper::forEachRow(const std::function<void(int y, std::span<const uint8_t> row)>& visit) {
    if (!read_) read();
    // After pack the rows are gone, so a second hand-over is refused.
    if (!work.data()) throw IOException("The image's rows were handed over already");
    const size_t pixelBytes = getFormat() == 3 ? 1 : 4;
    std::vector<uint8_t> out(static_cast<size_t>(width) * pixelBytes);
    for (int y = 0; y < height; ++y) {
        if (interlaceMethod != 1) {
            convertRow(raw() + passStart[0] + static_cast<long long>(y) * (passRowBytes[0] + 1) + 1, width, out.data(),
                       0, 1);
        } else {
            for (int p = 0; p < 7; ++p) {
                const int y0 = ADAM7[p][0], dy = ADAM7[p][1], x0 = ADAM7[p][2], dx = ADAM7[p][3];
                // A pass adds to row y only when y lies on its row grid. For example, y=4 takes
                // passes 2, 3 and 5.
                if (y < y0 || (y - y0) % dy != 0 || passRowBytes[p] == 0) continue;
                const long long cols = (width - x0 + dx - 1) / dx;
                // r is the row's number within the pass.
                const long long r = (y - y0) / dy;
                convertRow(raw() + passStart[p] + r * (passRowBytes[p] + 1) + 1, cols, out.data(), x0, dx);
            }
        }
        // The same buffer is reused for every row, so a row is valid only during its call.
        visit(y, out);
    }
}

}  // namespace flash
