#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <vector>

#include "flash/parser/UnparsedTag.h"

namespace flash {

class FlashBuffer;

// Decodes the first image of a GIF file (87a or 89a) into a colour table and one index byte per
// pixel, and packs both zlib-compressed as a colour-mapped lossless bitmap wants them. Every
// failure, a file that ends early included, raises IOException.
class GIFHelper {
public:
    // Reads the whole stream and decodes it.
    void doRead(std::istream& in);
    // Decodes the buffer's bytes from its start (its cursor plays no part).
    void doRead(FlashBuffer& fob);
    void doRead(std::span<const uint8_t> file);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // The colour count minus one.
    int getColorTableSize() const { return bitMask; }
    bool isAlpha() const { return transparentIndex > -1; }
    int getTransparentIndex() const { return transparentIndex; }
    // The colour table (RGB, or RGBA with a transparent colour) then the index rows, each padded
    // to a multiple of 4 bytes, as one zlib stream.
    DataMarker getZlibData();
    // The decoded colour indices, row by row from the top.
    const std::vector<uint8_t>& getPixels() const { return bytePixels; }

    // Largest image accepted, in pixels: bigger ones are refused before anything is allocated.
    static constexpr long long MAX_PIXELS = 1LL << 26;

private:
    class Reader;

    void loadGIF(Reader& in);
    void readImage(Reader& in);
    void decodeRaster(const std::vector<uint8_t>& raster, int minCodeSize, bool interlaced);
    int readCode(const std::vector<uint8_t>& raster, int codeSize, int readMask);
    void doInterlace(int index);
    void deflate();
    [[noreturn]] static void warning(const std::string& text);

    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytePixels;
    int bitMask = 0;
    int colorMapSize = 0;
    std::array<uint8_t, 256> r{};
    std::array<uint8_t, 256> g{};
    std::array<uint8_t, 256> b{};
    int transparentIndex = -1;
    std::vector<uint8_t> data;
    bool decoded = false;

    long long bitOffset = 0;
    int XC = 0;
    int YC = 0;
    int pass = 0;
    long long ptr = 0;
    int oldYC = -1;
};

}  // namespace flash
