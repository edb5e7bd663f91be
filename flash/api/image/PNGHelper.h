#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "flash/parser/UnparsedTag.h"

namespace flash {

class FlashBuffer;

// Decodes a PNG file (every colour type and bit depth, Adam7 interlacing) and packs it as the
// content of a lossless bitmap: paletted images as a colour table and index rows (format 3), all
// others as alpha, red, green, blue bytes per pixel (format 5), zlib-compressed. Every failure
// raises IOException with "Reached unexpected EOF" (the file ends early) or "Error while reading
// file" (anything else); the precise cause is nested inside it.
class PNGHelper {
public:
    // A byte reader over the file that feeds every byte it delivers into a CRC-32.
    class CRCInputStream {
    public:
        explicit CRCInputStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
        int read();
        int read2n();
        // Unsigned 32-bit big-endian value.
        uint32_t read4n();
        // Delivers n bytes into the CRC without returning them.
        void skip(uint32_t n);
        // Appends n bytes to dest.
        void readTo(std::vector<uint8_t>& dest, uint32_t n);
        void reset() { crc_ = 0; }
        uint32_t getCRC() const { return crc_; }
        size_t available() const { return bytes_.size() - pos_; }

    private:
        std::vector<uint8_t> bytes_;
        size_t pos_ = 0;
        uint32_t crc_ = 0;
    };

    // A colour with float channels 0..1; every constructor and set clamps into that range.
    class RGB {
    public:
        RGB() = default;
        // 8-bit-style integers: channel = c / 255.
        RGB(int r, int g, int b);
        RGB(int r, int g, int b, int a);
        RGB(float r, float g, float b);
        RGB(float r, float g, float b, float a);
        void set(float r, float g, float b, float a);
        void setAlpha(float a);
        bool compareTo(const RGB& other, bool withAlpha) const;
        // Each channel times 255, truncated: red, green, blue, alpha.
        std::array<int, 4> getPacked() const;

        float red = 0;
        float green = 0;
        float blue = 0;
        float alpha = 1;
    };

    void setInputBuffer(FlashBuffer& fob);
    void setInputBuffer(std::span<const uint8_t> file);
    // Decodes the whole file, then packs and compresses it.
    DataMarker getZlibData();

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    int getFormat() const;
    bool hasTransparency() const;
    // The palette's entry count (0 without one).
    int colorsUsed = 0;

    // Largest image accepted, in pixels: bigger ones are refused before anything is allocated.
    static constexpr long long MAX_PIXELS = 1LL << 26;

private:
    void read();
    void readChunks();
    void readHeader(uint32_t length);
    void readPalette(uint32_t length);
    void readTransparency(uint32_t length);
    void readGamma(uint32_t length);
    void readImageData(uint32_t length);
    void checkCRC(const char* what, uint32_t length);
    void decode();
    std::vector<uint8_t> pack() const;

    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int compressionMethod = 0;
    int filterMethod = 0;
    int interlaceMethod = 0;
    int colorType_components = 0;
    bool colorType_hasPalette = false;

    std::vector<RGB> palette;
    RGB tRNSKeyColor;
    bool tRNSPassRequired = false;
    bool flagtRNS = false;
    bool flagIHDR = false;
    bool flagPLTE = false;
    bool flagIDAT = false;

    std::vector<uint8_t> buffer;
    std::unique_ptr<CRCInputStream> source;
    // The decoded image: palette indices (format 3) or alpha, red, green, blue (format 5).
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> zlibData;
    bool decoded = false;
};

}  // namespace flash
