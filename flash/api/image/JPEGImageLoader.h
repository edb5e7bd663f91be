#pragma once

#include <cstdint>
#include <memory>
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

    // The same decode handed over a few rows at a time, as red, green, blue bytes per pixel, so
    // that an encoder can take each row while it is still in the cache, and no whole picture is
    // held. The header is read and the size checked when made; every step raises what `load`
    // raises for the same data.
    class Rows : public ImageRows {
    public:
        // `jpeg` must outlive the rows.
        explicit Rows(std::span<const uint8_t> jpeg);
        ~Rows();
        Rows(const Rows&) = delete;
        Rows& operator=(const Rows&) = delete;

        int width() const override;
        int height() const override;
        // After the last row the rest of the stream is read, as `load` reads it. A row asked for
        // out of order raises IOException.
        const uint8_t* row(int y) override;

        struct Decoder;  // libjpeg's state, kept out of this header

    private:
        std::unique_ptr<Decoder> d;
    };
};

}  // namespace flash
