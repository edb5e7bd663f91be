#pragma once

#include <cstdint>
#include <span>

#include "flash/api/image/ImageData.h"

namespace flash {

// Decodes a baseline or progressive JPEG stream (libjpeg-turbo) into 24-bit RGB image data for
// the JPEG encoder. JPEG data comes from templates and media files: images over MAX_PIXELS
// pixels or with more than MAX_SCANS scans are refused before their pixels are decoded, and
// every libjpeg error raises IOException with its message, as does data that ends before the
// image does (so the work of a decode stays in proportion to the bytes given).
class JPEGImageLoader {
public:
    static constexpr long long MAX_PIXELS = 1LL << 26;
    static constexpr int MAX_SCANS = 256;

    static ImageData load(std::span<const uint8_t> jpeg);
};

}  // namespace flash
