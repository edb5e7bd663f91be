#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "flash/api/image/WorkBuffer.h"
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
        explicit CRCInputStream(std::vector<uint8_t> bytes) : owned_(std::move(bytes)), bytes_(owned_) {}
        // Reads the caller's bytes in place; they must outlive the stream.
        explicit CRCInputStream(std::span<const uint8_t> bytes) : bytes_(bytes) {}
        CRCInputStream(const CRCInputStream&) = delete;
        CRCInputStream& operator=(const CRCInputStream&) = delete;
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
        size_t position() const { return pos_; }
        std::span<const uint8_t> bytes() const { return bytes_; }

    private:
        std::vector<uint8_t> owned_;
        std::span<const uint8_t> bytes_;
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

    // The file is read in place: its bytes must outlive the decoding.
    void setInputBuffer(FlashBuffer& fob);
    void setInputBuffer(std::span<const uint8_t> file);
    // Decodes the whole file, then packs and compresses it (at LEVEL: zlib's for pictures packed
    // larger than WHOLE_LIMIT bytes, libdeflate's for the others).
    DataMarker getZlibData();
    // The same, handed over without a copy: the helper holds no stream afterwards.
    DataMarker takeZlibData();
    static constexpr size_t WHOLE_LIMIT = size_t{32} << 20;
    // Level 9, as the movie format's writers have always packed lossless bitmaps. Over photos,
    // level 6 comes within about one per cent of its size for a third of its time (the slide
    // show benchmark weighs levels 6, 9 and 12).
    static constexpr int LEVEL = 9;
    // Decodes the file (once) and hands over the image rows from the top as they are packed,
    // without the padding: a palette index per pixel (format 3) or alpha, red, green, blue
    // (format 5). The image is held at its own depth and each row is made when it is handed
    // over, so an image costs its file's sample bits, not four bytes a pixel.
    void forEachRow(const std::function<void(int y, std::span<const uint8_t> row)>& visit);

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
    void pack();
    void convertRow(const uint8_t* src, long long cols, uint8_t* out, long long x0, long long dx);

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

    // Where each image data chunk's bytes lie in the file, and their sum.
    std::vector<std::pair<size_t, uint32_t>> dataChunks;
    unsigned long long dataBytes = 0;
    std::unique_ptr<CRCInputStream> source;
    // The inflated rows, filters undone in place: per row of each pass a filter byte, then the
    // row's samples at the file's depth; passStart is where each pass begins. They lie at
    // rawOffset in `work`; what comes before serves first to join the data chunks for inflating,
    // then, for a picture packed whole (packsInPlace), to let the packed rows grow over the rows
    // already packed.
    WorkBuffer work;
    size_t rawOffset = 0;
    size_t rawSize = 0;
    bool packsInPlace = false;
    uint8_t* raw() const { return work.data() + rawOffset; }
    // The colour table written before the rows, and one packed row with its padding.
    std::vector<uint8_t> colourTable() const;
    size_t packedRowBytes() const;
    long long passStart[7] = {};
    long long passRowBytes[7] = {};
    bool read_ = false;
    // Palette index to the index written (the first entry of the same colour) and, for grey
    // images of up to 8 bits, sample to alpha, red, green, blue.
    std::array<uint8_t, 256> indexMap{};
    bool distinctPalette = false;
    // One row's samples of a depth below 8, a byte each.
    std::vector<uint8_t> unpacked;  // every entry its own first: indexMap keeps what the palette holds
    uint8_t greyMap[256][4] = {};
    std::vector<uint8_t> zlibData;
    bool decoded = false;
};

}  // namespace flash
