/*
 * Decodes the first image of a GIF file into one palette index byte per pixel, then packs that
 * into a zlib-compressed colour table plus padded rows. doRead accepts a stream, a buffer or a
 * byte span and runs loadGIF. loadGIF reads the header and palette, decodes the first image
 * through readImage, readCode and decodeRaster, and skips every other block. getZlibData
 * compresses once and caches the result. Malformed or truncated input ends in IOException, raised
 * either by warning or by the Reader.
 */
#include "flash/api/image/GIFHelper.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <istream>
#include <iterator>

#include "flash/api/image/Zlib.h"
#include "flash/util/FlashBuffer.h"
#include "flash/util/IOException.h"

namespace flash {

namespace {

// Used when the file has no global colour table: entry i takes row i % 16, so the 16 colours
// repeat across 256 entries.
constexpr uint8_t EGA_PALETTE[16][3] = {
    {0, 0, 0},       {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0},     {128, 0, 128},
    {128, 128, 0},   {200, 200, 200}, {100, 100, 100}, {100, 100, 255}, {100, 255, 100}, {100, 255, 255},
    {255, 100, 100}, {255, 100, 255}, {255, 255, 100}, {255, 255, 255},
};

// LZW codes are at most 12 bits, giving 4096 table entries. A decoded string is a chain through
// the table plus at most one extra character, which the stack bound covers.
constexpr int TABLE_SIZE = 4096;
constexpr int STACK_SIZE = 4097;

}  // namespace

// The file's bytes with a cursor; running out of them is the stream's own I/O error.
class GIFHelper::Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    int read() {
        if (pos_ >= bytes_.size()) throw IOException("GIF file ends early");
        return bytes_[pos_++];
    }
    int readWord() {
        int lo = read();
        return lo | read() << 8;
    }
    void skip(size_t n) {
        // Comparing n with the bytes left, instead of pos_ + n with the size, keeps a large n from
        // wrapping the sum.
        if (n > bytes_.size() - pos_) throw IOException("GIF file ends early");
        pos_ += n;
    }
    // Appends the next n bytes to dest.
    void readTo(std::vector<uint8_t>& dest, size_t n) {
        if (n > bytes_.size() - pos_) throw IOException("GIF file ends early");
        dest.insert(dest.end(), bytes_.begin() + static_cast<long>(pos_), bytes_.begin() + static_cast<long>(pos_ + n));
        pos_ += n;
    }
    // A length byte, that many bytes, ... up to a zero length byte.
    void skipSubBlocks() {
        for (int n = read(); n != 0; n = read()) skip(static_cast<size_t>(n));
    }
    bool startsWith(const char* text) const {
        for (size_t i = 0; text[i]; ++i) {
            if (i >= bytes_.size() || bytes_[i] != static_cast<uint8_t>(text[i])) return false;
        }
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t pos_ = 0;
};

// Every warning is fatal: it throws, so no caller continues past it.
void GIFHelper::warning(const std::string& text) { throw IOException("Warning ! GIF input : " + text); }

void GIFHelper::doRead(std::istream& in) {
    // The whole stream is read into memory. bad() reports a read failure, while reaching the end
    // of the stream is normal.
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw IOException("Cannot read the GIF stream");
    doRead(std::span<const uint8_t>(bytes));
}

void GIFHelper::doRead(FlashBuffer& fob) { doRead(fob.bytes()); }

void GIFHelper::doRead(std::span<const uint8_t> file) {
    Reader in(file);
    loadGIF(in);
}

void GIFHelper::loadGIF(Reader& in) {
    bitOffset = 0;
    XC = 0;
    YC = 0;
    pass = 0;
    bool is87 = in.startsWith("GIF87a");
    if (!is87 && !in.startsWith("GIF89a")) warning("not a GIF file");
    in.skip(6);

    in.skip(4);  // logical screen width and height
    int packed = in.read();
    bool globalTable = (packed & 0x80) != 0;
    // The low three bits give the table size as a power of two: 7 gives 1 << 8 = 256 entries and
    // an index mask of 255.
    colorMapSize = 1 << ((packed & 7) + 1);
    bitMask = colorMapSize - 1;
    in.skip(1);  // background colour
    // This is the pixel aspect ratio byte; a nonzero value is refused only in GIF87a files.
    if (in.read() != 0 && is87) warning("corrupt GIF file (screen descriptor)");

    if (globalTable) {
        for (int i = 0; i < colorMapSize; ++i) {
            r[i] = static_cast<uint8_t>(in.read());
            g[i] = static_cast<uint8_t>(in.read());
            b[i] = static_cast<uint8_t>(in.read());
        }
    } else {
        bitMask = 255;
        colorMapSize = 256;
        for (int i = 0; i < 256; ++i) {
            r[i] = EGA_PALETTE[i % 16][0];
            g[i] = EGA_PALETTE[i % 16][1];
            b[i] = EGA_PALETTE[i % 16][2];
        }
    }

    bool haveImage = false;
    for (;;) {
        // 0x3B ends the file, 0x2C starts an image descriptor and 0x21 an extension; any other
        // byte is fatal.
        int block = in.read();
        if (block == 0x3B) break;
        if (block == 0x2C) {
            if (!haveImage) {
                readImage(in);
                haveImage = true;
                continue;
            }
            // Later images are skipped whole: 8 bytes of position and size, the packed byte with
            // its optional local table of 3 * 2^(n+1) bytes, the code size byte, then the data
            // sub-blocks.
            in.skip(8);
            int imagePacked = in.read();
            if (imagePacked & 0x80) in.skip(3 * (size_t{1} << ((imagePacked & 7) + 1)));
            in.skip(1);  // LZW code size
            in.skipSubBlocks();
        } else if (block == 0x21) {
            int label = in.read();
            if (label == 0xF9) {
                // A 4-byte sub-block carries flags, delay and transparent index. Bit 0 of the
                // flags marks the index as used, and a later block overrides an earlier one.
                for (int n = in.read(); n != 0; n = in.read()) {
                    if (n != 4) {
                        in.skip(static_cast<size_t>(n));
                        continue;
                    }
                    int flags = in.read();
                    in.skip(2);  // delay
                    int index = in.read();
                    if (flags & 1) transparentIndex = index;
                }
            } else if (label == 0x01) {
                // The first sub-block is treated as a header of at least 12 bytes, with any extra
                // skipped, before the remaining sub-blocks.
                int n = in.read();
                in.skip(12);
                if (n > 12) in.skip(static_cast<size_t>(n - 12));
                in.skipSubBlocks();
            } else if (label == 0x52) {
                int n = in.read();
                in.skip(static_cast<size_t>(n));
                in.skipSubBlocks();
            } else {
                in.skipSubBlocks();
            }
        } else {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%x", block);
            warning(std::string("Unknown block type (0x") + hex + ")");
        }
    }
    if (!haveImage) warning("no image data found in GIF file");
    decoded = true;
}

void GIFHelper::readImage(Reader& in) {
    in.skip(4);  // left and top
    width = in.readWord();
    height = in.readWord();
    int packed = in.read();
    bool interlaced = (packed & 0x40) != 0;
    if (packed & 0x80) {
        // A local table replaces the colours but not the count or the index mask.
        int entries = 1 << ((packed & 7) + 1);
        for (int i = 0; i < entries; ++i) {
            r[i] = static_cast<uint8_t>(in.read());
            g[i] = static_cast<uint8_t>(in.read());
            b[i] = static_cast<uint8_t>(in.read());
        }
    }
    int minCodeSize = in.read();
    // Sizes above 11 would make codes wider than the 12 bits the code table holds.
    if (minCodeSize < 1 || minCodeSize > 11) warning("invalid LZW code size " + std::to_string(minCodeSize));

    std::vector<uint8_t> raster;
    // All data sub-blocks are joined into one raster, so a code may straddle a sub-block boundary.
    for (int n = in.read(); n != 0; n = in.read()) in.readTo(raster, static_cast<size_t>(n));

    long long total = static_cast<long long>(width) * height;
    // The product is taken in 64 bits, so two 16-bit sizes cannot overflow before the MAX_PIXELS
    // check.
    if (total > MAX_PIXELS) warning("image too large: " + std::to_string(width) + "x" + std::to_string(height));
    // Each code gives at most one full output stack of pixels, so a raster can only fill so many.
    long long codes = static_cast<long long>(raster.size()) * 8 / (minCodeSize + 1) + 1;
    if (total > codes * STACK_SIZE) {
        warning("image " + std::to_string(width) + "x" + std::to_string(height) + " larger than its data");
    }
    // Every pixel starts at index 0, which any part the data does not reach keeps.
    bytePixels.assign(static_cast<size_t>(total), 0);
    decodeRaster(raster, minCodeSize, interlaced);
}

int GIFHelper::readCode(const std::vector<uint8_t>& raster, int codeSize, int readMask) {
    // bitOffset counts bits from the raster start, and codes are packed low bit first. With
    // bitOffset 13 and a 9-bit code, bytes 1 to 3 are read, shifted right by 5 and masked with
    // 0x1FF.
    long long i = bitOffset / 8;
    int shift = static_cast<int>(bitOffset % 8);
    long long n = static_cast<long long>(raster.size());
    if (i + 2 < n) {
        // Three bytes hold any code of up to 12 bits at any bit position.
        const uint32_t value = raster[static_cast<size_t>(i)] | uint32_t{raster[static_cast<size_t>(i + 1)]} << 8 |
                               uint32_t{raster[static_cast<size_t>(i + 2)]} << 16;
        bitOffset += codeSize;
        return static_cast<int>((value >> shift) & static_cast<uint32_t>(readMask));
    }
    // Near the end the code comes from the one or two bytes left; a read starting past the last
    // byte is fatal.
    if (i >= n) warning("image data ends before its end code");
    uint32_t value;
    if (i + 1 < n) {
        value = raster[i] | uint32_t{raster[i + 1]} << 8;
    } else if (codeSize + shift > 8) {
        warning("short raster ?  raster.length = " + std::to_string(raster.size()) +
                ", codeSize = " + std::to_string(codeSize) + ", readMask = " + std::to_string(readMask));
    } else {
        value = raster[i];
    }
    if (codeSize >= 8 && i + 2 < n) value |= uint32_t{raster[i + 2]} << 16;
    bitOffset += codeSize;
    return static_cast<int>((value >> shift) & static_cast<uint32_t>(readMask));
}

void GIFHelper::decodeRaster(const std::vector<uint8_t>& raster, int minCodeSize, bool interlaced) {
    // With minCodeSize 8: clear code 256, end code 257, first free code 258. Codes start 9 bits
    // wide and widen when the free code reaches 512.
    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    const int firstFree = clearCode + 2;
    const int initCodeSize = minCodeSize + 1;
    const int initLimit = 1 << initCodeSize;
    const int initMask = initLimit - 1;
    const long long total = static_cast<long long>(bytePixels.size());

    std::vector<uint16_t> prefix(TABLE_SIZE, 0);
    std::vector<uint8_t> suffix(TABLE_SIZE, 0);
    std::vector<uint8_t> stack;
    stack.reserve(STACK_SIZE);

    ptr = 0;
    oldYC = -1;
    // Non-interlaced pixels go straight to ptr and stop at the image end; interlaced ones go
    // through doInterlace, which places them by row and pass.
    auto emit = [&](int index) {
        if (interlaced) {
            doInterlace(index);
        } else if (ptr < total) {
            bytePixels[static_cast<size_t>(ptr++)] = static_cast<uint8_t>(index);
        }
    };

    int codeSize = initCodeSize;
    int limit = initLimit;
    int mask = initMask;
    int freeCode = firstFree;
    long long done = 0;
    int firstChar = 0;
    int previous = 0;

    int code = readCode(raster, codeSize, mask);
    // An end code as the very first code leaves every pixel at 0.
    if (code == endCode) return;
    for (;;) {
        int handled;
        if (code == clearCode) {
            // After a clear, the next code is a literal read at the initial width. It becomes the
            // first pixel and the previous code, and adds no table entry.
            handled = readCode(raster, initCodeSize, initMask);
            // bitMask keeps indexes inside the colour table: with a 16-entry table, a literal 20
            // becomes 4.
            firstChar = handled & bitMask;
            emit(firstChar);
            ++done;
            codeSize = initCodeSize;
            freeCode = firstFree;
            limit = initLimit;
            mask = initMask;
        } else {
            // Once the table holds 4096 entries, decoding stops and the remaining pixels keep 0.
            if (freeCode >= TABLE_SIZE) return;
            handled = code;
            stack.clear();
            int cur = code;
            // A code not yet in the table stands for the previous string followed by that string's
            // first character. That character goes to the bottom of the stack, and the walk starts
            // from the previous code.
            if (code >= freeCode) {
                stack.push_back(static_cast<uint8_t>(firstChar));
                cur = previous;
            }
            // Codes above bitMask are table entries: each step pushes the entry's last character
            // and moves to its prefix, so the string comes out reversed.
            while (cur > bitMask) {
                // A code chain that loops back on itself would otherwise never end.
                if (stack.size() >= STACK_SIZE) return;
                stack.push_back(suffix[static_cast<size_t>(cur)]);
                cur = prefix[static_cast<size_t>(cur)];
            }
            if (stack.size() >= STACK_SIZE) return;
            firstChar = cur & bitMask;
            stack.push_back(static_cast<uint8_t>(firstChar));
            // The string starts at the top of the stack; only what still fits the image is kept.
            long long n = static_cast<long long>(stack.size());
            if (done + n > total) n = total - done;
            done += n;
            if (interlaced) {
                for (long long k = 0; k < n; ++k) emit(stack[stack.size() - 1 - static_cast<size_t>(k)]);
            } else {
                // The string runs from the top of the stack down; ptr follows the pixels done.
                uint8_t* out = bytePixels.data() + ptr;
                const uint8_t* top = stack.data() + stack.size() - 1;
                for (long long k = 0; k < n; ++k) out[k] = top[-k];
                ptr += n;
            }
            // The new entry is the previous string plus the first character of the string just
            // decoded.
            prefix[static_cast<size_t>(freeCode)] = static_cast<uint16_t>(previous);
            suffix[static_cast<size_t>(freeCode)] = static_cast<uint8_t>(firstChar);
            ++freeCode;
            // For example, 9-bit codes become 10-bit when freeCode reaches 512; width stops
            // growing at 12 bits.
            if (freeCode >= limit && codeSize < 12) {
                ++codeSize;
                limit <<= 1;
                mask = (1 << codeSize) - 1;
            }
        }
        previous = handled;
        if (done >= total) return;
        code = readCode(raster, codeSize, mask);
        if (code == endCode) return;
    }
}

void GIFHelper::doInterlace(int index) {
    // A new row moves ptr to that row's start, because interlaced rows do not arrive in order.
    if (YC != oldYC) {
        ptr = static_cast<long long>(width) * YC;
        oldYC = YC;
    }
    if (YC < height && ptr < static_cast<long long>(bytePixels.size())) {
        bytePixels[static_cast<size_t>(ptr++)] = static_cast<uint8_t>(index);
    }
    if (++XC < width) return;
    XC = 0;
    // Each pass starts at its first row; passes that have no row in a short image are passed over.
    static constexpr int START[4] = {0, 4, 2, 1};
    static constexpr int STEP[4] = {8, 8, 4, 2};
    YC += STEP[pass];
    // Passes cover rows 0, 8, 16...; 4, 12...; 2, 6...; then 1, 3... With height 3, after row 0
    // the cursor reaches 8, pass 1's start 4 is also out of range, and pass 2 begins at row 2.
    while (YC >= height && pass < 3) {
        ++pass;
        YC = START[pass];
    }
}

DataMarker GIFHelper::getZlibData() {
    if (!decoded) throw IOException("Warning ! GIF input : no image decoded");
    // The data is compressed on the first call and cached in data; later calls return the same
    // bytes.
    if (data.empty()) deflate();
    return DataMarker(data.data(), 0, static_cast<int>(data.size()));
}

void GIFHelper::deflate() {
    bool alpha = transparentIndex > -1;
    // Colour entries are RGB, or RGBA when a transparent index was seen.
    size_t entry = alpha ? 4 : 3;
    // Rows are padded to a multiple of four bytes: width 10 gives pad 2 and 12-byte rows.
    size_t pad = width % 4 == 0 ? 0 : static_cast<size_t>(4 - width % 4);
    size_t rowBytes = static_cast<size_t>(width) + pad;
    std::vector<uint8_t> raw(entry * static_cast<size_t>(colorMapSize) + rowBytes * static_cast<size_t>(height), 0);
    uint8_t* p = raw.data();
    for (int i = 0; i < colorMapSize; ++i) {
        // Only the transparent entry keeps alpha 0; every other entry gets alpha 255.
        if (alpha && i == transparentIndex) {
            p += 4;  // all zero
            continue;
        }
        *p++ = r[i];
        *p++ = g[i];
        *p++ = b[i];
        if (alpha) *p++ = 255;
    }
    for (int y = 0; y < height; ++y) {
        // bytePixels stores rows with no gaps; each row is copied to the start of its padded row,
        // and the pad bytes stay 0.
        std::copy_n(bytePixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width), width, p);
        p += rowBytes;
    }
    data = zlib::compress(raw, Z_DEFAULT_COMPRESSION);
}

}  // namespace flash
