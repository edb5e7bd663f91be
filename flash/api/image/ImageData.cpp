/*
 * Implements palette lookup and packed pixel access for ImageData. PaletteData's two factories
 * build either a colour list or three channel masks, and getRGB turns a pixel value into 8-bit
 * channels either way. The ImageData constructor sizes a zeroed byte buffer from width, depth and
 * row padding. getPixel and setPixel then read and write one value at a time: depths of 1, 2 and 4
 * are packed from a byte's high bits, and depths of 8, 16, 24 and 32 are stored most significant
 * byte first.
 */
#include "flash/api/image/ImageData.h"

#include <bit>
#include <string>

#include "flash/util/IOException.h"

namespace flash {

namespace {

// Moves a channel's bits so that the top bit of its mask lands on bit 7.
uint8_t channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    // The index of the mask's top bit decides the direction of the shift. For example, mask 0xF800
    // gives top 15, so the value shifts right by 8; mask 0x1F gives top 4, so it shifts left by 3.
    int top = 31 - std::countl_zero(mask);
    uint32_t v = pixel & mask;
    return static_cast<uint8_t>(top >= 7 ? v >> (top - 7) : v << (7 - top));
}

}  // namespace

PaletteData PaletteData::indexed(std::vector<ImageRGB> colors) {
    PaletteData p;
    p.colors_ = std::move(colors);
    return p;
}

PaletteData PaletteData::direct(uint32_t redMask, uint32_t greenMask, uint32_t blueMask) {
    PaletteData p;
    p.direct_ = true;
    p.redMask_ = redMask;
    p.greenMask_ = greenMask;
    p.blueMask_ = blueMask;
    return p;
}

ImageRGB PaletteData::getRGB(uint32_t pixel) const {
    if (direct_) return {channel(pixel, redMask_), channel(pixel, greenMask_), channel(pixel, blueMask_)};
    if (pixel >= colors_.size()) throw IOException("Pixel value " + std::to_string(pixel) + " outside the palette");
    return colors_[pixel];
}

ImageData::ImageData(int w, int h, int d, PaletteData p, int pad)
    : width(w), height(h), depth(d), scanlinePad(pad), palette(std::move(p)) {
    if (w < 0 || h < 0 || d <= 0 || d > 32 || pad <= 0) throw IOException("Invalid image data");
    // Bits are rounded up to whole bytes, then up to a multiple of pad. For example, w 3 and d 4
    // give 12 bits, which is 2 bytes, and pad 4 makes that 4.
    long long rowBytes = (static_cast<long long>(w) * d + 7) / 8;
    rowBytes = (rowBytes + pad - 1) / pad * pad;
    // Computing in long long keeps wide rows from wrapping, and a row that no int can hold is
    // refused.
    if (rowBytes > INT32_MAX) throw IOException("Invalid image data");
    bytesPerLine = static_cast<int>(rowBytes);
    data.assign(static_cast<size_t>(rowBytes) * static_cast<size_t>(h), 0);
}

ImageData ImageData::rgb(int w, int h) {
    return ImageData(w, h, 24, PaletteData::direct(0xFF0000, 0x00FF00, 0x0000FF));
}

uint32_t ImageData::getPixel(int x, int y) const {
    const uint8_t* row = data.data() + static_cast<size_t>(y) * static_cast<size_t>(bytesPerLine);
    // Only depths that divide 8 are packed. For example, depth 4 at x 3 gives bit 12, which is
    // byte 1 with shift 0, so the pixel is the low nibble.
    if (depth < 8 && 8 % depth == 0) {
        int bit = x * depth;
        return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
    }
    // Other depths below 8, such as 3, and depths that are not whole bytes, such as 12, end here.
    if (depth % 8 != 0 || depth > 32) throw IOException("Unsupported color depth " + std::to_string(depth));
    // Whole bytes, most significant first.
    const int n = depth / 8;
    uint32_t value = 0;
    for (int i = 0; i < n; ++i) value = value << 8 | row[n * x + i];
    return value;
}

void ImageData::setPixel(int x, int y, uint32_t value) {
    uint8_t* row = data.data() + static_cast<size_t>(y) * static_cast<size_t>(bytesPerLine);
    if (depth < 8 && 8 % depth == 0) {
        int bit = x * depth;
        int shift = 8 - depth - bit % 8;
        uint8_t mask = static_cast<uint8_t>(((1u << depth) - 1) << shift);
        row[bit / 8] = static_cast<uint8_t>((row[bit / 8] & ~mask) | ((value << shift) & mask));
        return;
    }
    if (depth % 8 != 0 || depth > 32) throw IOException("Unsupported color depth " + std::to_string(depth));
    const int n = depth / 8;
    // Writes the same most-significant-first byte order that getPixel reads back.
    for (int i = 0; i < n; ++i) row[n * x + i] = static_cast<uint8_t>(value >> (8 * (n - 1 - i)));
}

}  // namespace flash
