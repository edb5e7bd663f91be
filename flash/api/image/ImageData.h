#pragma once

#include <cstdint>
#include <vector>

namespace flash {

// One colour of a palette, 8 bits per channel.
struct ImageRGB {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const ImageRGB&) const = default;
};

// How a pixel value becomes a colour: an indexed palette (a list of colours) or a direct one
// (red, green and blue masks over the pixel value).
class PaletteData {
public:
    PaletteData() = default;
    static PaletteData indexed(std::vector<ImageRGB> colors);
    static PaletteData direct(uint32_t redMask, uint32_t greenMask, uint32_t blueMask);

    bool isDirect() const { return direct_; }
    const std::vector<ImageRGB>& getColors() const { return colors_; }
    uint32_t getRedMask() const { return redMask_; }
    uint32_t getGreenMask() const { return greenMask_; }
    uint32_t getBlueMask() const { return blueMask_; }

    // The colour of a pixel value; a direct channel is scaled so that its mask's top bit lands
    // on bit 7. A value beyond an indexed palette raises IOException.
    ImageRGB getRGB(uint32_t pixel) const;

private:
    bool direct_ = false;
    std::vector<ImageRGB> colors_;
    uint32_t redMask_ = 0;
    uint32_t greenMask_ = 0;
    uint32_t blueMask_ = 0;
};

// A decoded image as the JPEG encoder reads it: pixel rows top to bottom, each row starting at a
// multiple of bytesPerLine. Depths below 8 pack pixels from the most significant bits of a byte
// first; depths 16, 24 and 32 hold each pixel value most significant byte first (so a 24-bit
// image with the masks 0xFF0000, 0x00FF00, 0x0000FF stores red, green, blue).
class ImageData {
public:
    ImageData() = default;
    // Zeroed pixel bytes; rows padded to a multiple of scanlinePad bytes.
    ImageData(int width, int height, int depth, PaletteData palette, int scanlinePad = 1);
    // 24-bit red, green, blue bytes per pixel, rows without padding.
    static ImageData rgb(int width, int height);

    int width = 0;
    int height = 0;
    int depth = 0;
    int scanlinePad = 1;
    int bytesPerLine = 0;
    std::vector<uint8_t> data;
    PaletteData palette;

    // The pixel value at (x, y); both must lie inside the image and the rows inside data.
    uint32_t getPixel(int x, int y) const;
    void setPixel(int x, int y, uint32_t value);
};

// A picture handed over a row at a time, top to bottom, each row asked for once: red, green and
// blue bytes per pixel, `width() * 3` bytes valid until the next call. A decoder gives its rows
// this way so that the encoder takes each one while it is still in the cache.
class ImageRows {
public:
    virtual ~ImageRows() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual const uint8_t* row(int y) = 0;
};

}  // namespace flash
