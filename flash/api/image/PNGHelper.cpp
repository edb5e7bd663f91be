#include "flash/api/image/PNGHelper.h"

#include <zlib.h>

#include <algorithm>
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

constexpr uint8_t PNG_SIGN[8] = {137, 80, 78, 71, 13, 10, 26, 10};

constexpr uint32_t chunkType(const char (&name)[5]) {
    return uint32_t{static_cast<uint8_t>(name[0])} << 24 | uint32_t{static_cast<uint8_t>(name[1])} << 16 |
           uint32_t{static_cast<uint8_t>(name[2])} << 8 | uint32_t{static_cast<uint8_t>(name[3])};
}

std::string typeName(uint32_t type) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((type >> shift) & 0xFF);
    return s;
}

// Deflate cannot expand data by more than this factor, so image data of n bytes cannot hold more
// than about n times this many bytes of rows.
constexpr long long MAX_INFLATE_RATIO = 1032;

float clamp01(float v) { return v < 0 ? 0.0f : (v > 1 ? 1.0f : v); }

// Adam7: starting row, row step, starting column, column step.
constexpr int ADAM7[7][4] = {{0, 8, 0, 8}, {0, 8, 4, 8}, {4, 8, 0, 4}, {0, 4, 2, 4},
                             {2, 4, 0, 2}, {0, 2, 1, 2}, {1, 2, 0, 1}};
constexpr int WHOLE[1][4] = {{0, 1, 0, 1}};

}  // namespace

// ---------------------------------------------------------------- CRCInputStream

int PNGHelper::CRCInputStream::read() {
    if (pos_ >= bytes_.size()) throw EndOfData("end of PNG data");
    uint8_t b = bytes_[pos_++];
    crc_ = static_cast<uint32_t>(crc32(crc_, &b, 1));
    return b;
}

int PNGHelper::CRCInputStream::read2n() {
    int hi = read();
    return hi << 8 | read();
}

uint32_t PNGHelper::CRCInputStream::read4n() {
    uint32_t hi = static_cast<uint32_t>(read2n());
    return hi << 16 | static_cast<uint32_t>(read2n());
}

void PNGHelper::CRCInputStream::skip(uint32_t n) {
    if (n > available()) throw EndOfData("end of PNG data");
    crc_ = static_cast<uint32_t>(crc32_z(crc_, bytes_.data() + pos_, n));
    pos_ += n;
}

void PNGHelper::CRCInputStream::readTo(std::vector<uint8_t>& dest, uint32_t n) {
    if (n > available()) throw EndOfData("end of PNG data");
    dest.insert(dest.end(), bytes_.begin() + static_cast<long>(pos_), bytes_.begin() + static_cast<long>(pos_ + n));
    skip(n);
}

// ---------------------------------------------------------------- RGB

PNGHelper::RGB::RGB(int r, int g, int b) : RGB(r, g, b, 255) {}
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

std::array<int, 4> PNGHelper::RGB::getPacked() const {
    return {static_cast<int>(red * 255.0f), static_cast<int>(green * 255.0f), static_cast<int>(blue * 255.0f),
            static_cast<int>(alpha * 255.0f)};
}

// ---------------------------------------------------------------- PNGHelper

void PNGHelper::setInputBuffer(FlashBuffer& fob) { setInputBuffer(fob.bytes()); }

void PNGHelper::setInputBuffer(std::span<const uint8_t> file) {
    source = std::make_unique<CRCInputStream>(std::vector<uint8_t>(file.begin(), file.end()));
}

int PNGHelper::getFormat() const { return colorType_components == 1 && colorType_hasPalette && bitDepth < 16 ? 3 : 5; }

bool PNGHelper::hasTransparency() const { return colorType > 3 || flagtRNS; }

DataMarker PNGHelper::getZlibData() {
    if (!decoded) {
        read();
        zlibData = zlib::compress(pack(), 9);
        pixels.clear();
        pixels.shrink_to_fit();
        decoded = true;
    }
    return DataMarker(zlibData.data(), 0, static_cast<int>(zlibData.size()));
}

void PNGHelper::read() {
    if (!source) throw IOException("Null input stream");
    try {
        readChunks();
    } catch (const EndOfData&) {
        std::throw_with_nested(IOException("Reached unexpected EOF"));
    } catch (const IOException&) {
        std::throw_with_nested(IOException("Error while reading file"));
    }
}

void PNGHelper::readChunks() {
    buffer.clear();
    for (uint8_t b : PNG_SIGN) {
        if (source->read() != b) throw IOException("Not a valid PNG file");
    }
    for (;;) {
        uint32_t length = source->read4n();
        source->reset();
        uint32_t type = source->read4n();
        switch (type) {
            case chunkType("IHDR"): readHeader(length); break;
            case chunkType("PLTE"): readPalette(length); break;
            case chunkType("tRNS"): readTransparency(length); break;
            case chunkType("gAMA"): readGamma(length); break;
            case chunkType("IDAT"): readImageData(length); break;
            case chunkType("IEND"):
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
    uint32_t computed = source->getCRC();
    uint32_t stored = source->read4n();
    if (stored != computed) {
        std::string text = std::string("Invalid CRC for ") + what + " chunk";
        if (length != UINT32_MAX) text += " " + std::to_string(length);
        throw IOException(text);
    }
}

void PNGHelper::readHeader(uint32_t) {
    if (flagIHDR) throw IOException("Duplicate header chunks");
    uint32_t w = source->read4n();
    uint32_t h = source->read4n();
    bitDepth = source->read();
    colorType = source->read();
    compressionMethod = source->read();
    filterMethod = source->read();
    interlaceMethod = source->read();
    if (w == 0 || h == 0) throw IOException("Invalid image size: " + std::to_string(w) + "x" + std::to_string(h));
    auto depthError = [&](const char* kind) {
        throw IOException("Invalid bit depth: " + std::to_string(bitDepth) + " for color type: " + kind);
    };
    switch (colorType) {
        case 0:
            if (bitDepth != 1 && bitDepth != 2 && bitDepth != 4 && bitDepth != 8 && bitDepth != 16) depthError("grayscale");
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
    if (compressionMethod != 0) throw IOException("Unsupported compression method: " + std::to_string(compressionMethod));
    if (filterMethod != 0) throw IOException("Unsupported filter method: " + std::to_string(filterMethod));
    if (interlaceMethod != 0 && interlaceMethod != 1) {
        throw IOException("Unsupported interlace method: " + std::to_string(interlaceMethod));
    }
    checkCRC("IHDR", UINT32_MAX);
    if (static_cast<unsigned long long>(w) * h > static_cast<unsigned long long>(MAX_PIXELS)) {
        throw IOException("Image too large: " + std::to_string(w) + "x" + std::to_string(h));
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    flagIHDR = true;
}

void PNGHelper::readPalette(uint32_t length) {
    if (!flagIHDR || flagIDAT) throw IOException("Misplaced palette chunk");
    // A lossless bitmap's colour table holds at most 256 entries (and a paletted PNG as many).
    if (length % 3 != 0 || (colorType == 3 && (length == 0 || length > 3 * 256))) {
        throw IOException("Invalid palette size: " + std::to_string(length) + " bytes");
    }
    if (colorType != 3) {
        source->skip(length);
    } else {
        flagPLTE = true;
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

void PNGHelper::readTransparency(uint32_t length) {
    if (!flagIHDR || flagIDAT) throw IOException("Misplaced transparency chunk");
    switch (colorType) {
        case 0: {
            int hi = source->read();
            int lo = source->read();
            if (bitDepth == 16) {
                float v = static_cast<float>(hi * 256 + lo) / 65535.0f;
                tRNSKeyColor = RGB(v, v, v);
            } else {
                int grey = bitDepth == 1 ? lo * 256 : bitDepth == 2 ? (lo + 1) * 64 - 1 : bitDepth == 4 ? (lo + 1) * 16 - 1 : lo;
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
                tRNSKeyColor = RGB(v[0][1], v[1][1], v[2][1]);
            }
            tRNSPassRequired = true;
            break;
        }
        case 3:
            if (length > palette.size()) throw IOException("Transparency chunk longer than the palette");
            for (uint32_t i = 0; i < length; ++i) palette[i].setAlpha(static_cast<float>(source->read()) / 255.0f);
            break;
        default: throw IOException("Unexpected transparency chunk");
    }
    tRNSKeyColor.setAlpha(0);
    flagtRNS = true;
    checkCRC("tRNS", length);
}

void PNGHelper::readGamma(uint32_t length) {
    if (flagIDAT || flagPLTE) throw IOException("gAMA chunk must precede IDAT and PLTE chunks");
    if (length != 4) throw IOException("Invalid length " + std::to_string(length) + " for gAMA chunk");
    source->read4n();
    checkCRC("gAMA", 4);
}

void PNGHelper::readImageData(uint32_t length) {
    if (!flagIHDR) throw IOException("Data chunks before header");
    if (colorType == 3 && !flagPLTE) throw IOException("Missing palette");
    flagIDAT = true;
    source->readTo(buffer, length);
    checkCRC("IDAT", UINT32_MAX);
}

void PNGHelper::decode() {
    const int channels = colorType_components;
    const int bpp = std::max(1, bitDepth * channels / 8);
    const auto& passes = interlaceMethod == 1 ? ADAM7 : WHOLE;
    const int passCount = interlaceMethod == 1 ? 7 : 1;
    auto rowBytes = [&](long long pixelsInRow) { return (pixelsInRow * bitDepth * channels + 7) / 8; };

    long long needed = 0;
    for (int p = 0; p < passCount; ++p) {
        long long rows = (height - passes[p][0] + passes[p][1] - 1) / passes[p][1];
        long long cols = (width - passes[p][2] + passes[p][3] - 1) / passes[p][3];
        if (rows > 0 && cols > 0) needed += rows * (1 + rowBytes(cols));
    }
    if (needed > (static_cast<long long>(buffer.size()) + 1) * MAX_INFLATE_RATIO) {
        throw EndOfData("image data too short for " + std::to_string(width) + "x" + std::to_string(height));
    }
    std::vector<uint8_t> raw = zlib::inflate(buffer, static_cast<size_t>(needed));
    buffer.clear();
    buffer.shrink_to_fit();
    if (static_cast<long long>(raw.size()) < needed) throw EndOfData("image data ends early");

    const bool paletted = getFormat() == 3;
    const size_t area = static_cast<size_t>(width) * static_cast<size_t>(height);
    pixels.assign(paletted ? area : 4 * area, 0);

    // A paletted pixel is written as the first entry of its colour (alpha not compared).
    std::array<uint8_t, 256> firstOfColour{};
    if (paletted) {
        for (size_t i = 0; i < palette.size(); ++i) {
            size_t j = 0;
            while (!palette[j].compareTo(palette[i], false)) ++j;
            firstOfColour[i] = static_cast<uint8_t>(j);
        }
    }

    auto sampleAt = [&](const uint8_t* row, long long k) -> int {
        switch (bitDepth) {
            case 8: return row[k];
            case 16: return row[2 * k] << 8 | row[2 * k + 1];
            default: {
                long long bit = k * bitDepth;
                int shift = 8 - bitDepth - static_cast<int>(bit % 8);
                return (row[bit / 8] >> shift) & ((1 << bitDepth) - 1);
            }
        }
    };
    auto greyLevel = [&](int v) {
        switch (bitDepth) {
            case 1: return v * 256;
            case 2: return (v + 1) * 64 - 1;
            case 4: return (v + 1) * 16 - 1;
            default: return v;
        }
    };
    auto wide = [](int v) { return static_cast<float>(v) / 65535.0f; };
    // Colour with alpha folded in as c + a - 1, the way the bitmap's alpha data is made.
    auto folded8 = [](int c, int a) { return std::max(0, c + a - 255); };
    auto folded16 = [&](int c, int a) { return wide(c) - (1.0f - wide(a)); };

    size_t at = 0;
    std::vector<uint8_t> prev;
    std::vector<uint8_t> cur;
    for (int p = 0; p < passCount; ++p) {
        const int y0 = passes[p][0], dy = passes[p][1], x0 = passes[p][2], dx = passes[p][3];
        const long long cols = (width - x0 + dx - 1) / dx;
        if (cols <= 0 || y0 >= height) continue;
        const size_t n = static_cast<size_t>(rowBytes(cols));
        prev.assign(n, 0);
        for (int y = y0; y < height; y += dy) {
            int filter = raw[at++];
            cur.assign(raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
            at += n;
            for (size_t i = 0; i < n; ++i) {
                int a = i >= static_cast<size_t>(bpp) ? cur[i - bpp] : 0;
                int b = prev[i];
                int c = i >= static_cast<size_t>(bpp) ? prev[i - bpp] : 0;
                int pred = 0;
                switch (filter) {
                    case 1: pred = a; break;
                    case 2: pred = b; break;
                    case 3: pred = (a + b) / 2; break;
                    case 4: {
                        int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                        pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
                        break;
                    }
                    default: break;
                }
                cur[i] = static_cast<uint8_t>(cur[i] + pred);
            }
            for (long long k = 0; k < cols; ++k) {
                size_t out = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x0 + k * dx);
                const uint8_t* row = cur.data();
                if (paletted) {
                    int index = sampleAt(row, k);
                    pixels[out] = firstOfColour[static_cast<size_t>(index) < palette.size() ? index : 0];
                    continue;
                }
                RGB rgb;
                switch (colorType) {
                    case 0: {
                        int v = sampleAt(row, k);
                        if (bitDepth == 16) rgb = RGB(wide(v), wide(v), wide(v));
                        else rgb = RGB(greyLevel(v), greyLevel(v), greyLevel(v));
                        break;
                    }
                    case 2: {
                        int r = sampleAt(row, 3 * k), g = sampleAt(row, 3 * k + 1), b = sampleAt(row, 3 * k + 2);
                        rgb = bitDepth == 16 ? RGB(wide(r), wide(g), wide(b)) : RGB(r, g, b);
                        break;
                    }
                    case 4: {
                        int g = sampleAt(row, 2 * k), a = sampleAt(row, 2 * k + 1);
                        if (bitDepth == 16) {
                            float c = folded16(g, a);
                            rgb = RGB(c, c, c, wide(a));
                        } else {
                            rgb = RGB(folded8(g, a), folded8(g, a), folded8(g, a), a);
                        }
                        break;
                    }
                    default: {
                        int r = sampleAt(row, 4 * k), g = sampleAt(row, 4 * k + 1), b = sampleAt(row, 4 * k + 2),
                            a = sampleAt(row, 4 * k + 3);
                        if (bitDepth == 16) rgb = RGB(folded16(r, a), folded16(g, a), folded16(b, a), wide(a));
                        else rgb = RGB(folded8(r, a), folded8(g, a), folded8(b, a), a);
                        break;
                    }
                }
                if (tRNSPassRequired && (colorType == 0 || colorType == 2) && rgb.compareTo(tRNSKeyColor, false)) {
                    rgb = RGB(0.0f, 0.0f, 0.0f, 0.0f);
                }
                auto packed = rgb.getPacked();
                uint8_t* px = pixels.data() + 4 * out;
                px[0] = static_cast<uint8_t>(packed[3]);
                px[1] = static_cast<uint8_t>(packed[0]);
                px[2] = static_cast<uint8_t>(packed[1]);
                px[3] = static_cast<uint8_t>(packed[2]);
            }
            std::swap(prev, cur);
        }
    }
}

std::vector<uint8_t> PNGHelper::pack() const {
    if (getFormat() != 3) return pixels;
    const bool alpha = hasTransparency();
    const size_t pad = width % 4 == 0 ? 0 : static_cast<size_t>(4 - width % 4);
    const size_t rowBytes = static_cast<size_t>(width) + pad;
    std::vector<uint8_t> out;
    out.reserve((alpha ? 4 : 3) * palette.size() + rowBytes * static_cast<size_t>(height));
    for (const RGB& entry : palette) {
        auto c = entry.getPacked();
        if (alpha && c[3] == 0) c = {0, 0, 0, 0};
        out.push_back(static_cast<uint8_t>(c[0]));
        out.push_back(static_cast<uint8_t>(c[1]));
        out.push_back(static_cast<uint8_t>(c[2]));
        if (alpha) out.push_back(static_cast<uint8_t>(c[3]));
    }
    for (int y = 0; y < height; ++y) {
        auto row = pixels.begin() + static_cast<long>(static_cast<size_t>(y) * static_cast<size_t>(width));
        out.insert(out.end(), row, row + width);
        out.insert(out.end(), pad, 0);
    }
    return out;
}

}  // namespace flash
