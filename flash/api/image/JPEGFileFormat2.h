#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "flash/api/image/ImageData.h"

namespace flash {

// Baseline sequential JPEG encoder (Huffman coding, 8-bit samples, JFIF): Y at full resolution,
// Cb and Cr subsampled 2 x 2, quantization tables scaled by encoderQFactor. Re-encodes the
// images of JPEG bitmaps. Failures (an unsupported depth, a stream that will not take the
// bytes) raise IOException.
class JPEGFileFormat2 {
public:
    // 1..100 as in the usual quality scale; values outside are clamped when the tables are made.
    int encoderQFactor = 75;

    void unloadIntoStream(const ImageData& image, std::ostream& out);
    // The same bytes, kept in memory.
    std::vector<uint8_t> unloadIntoBytes(const ImageData& image);
    // The same from rows handed over one by one (a decoder's), which may raise their own
    // IOException on the way.
    std::vector<uint8_t> unloadIntoBytes(ImageRows& rows);

    // The scaled luminance (0) or chrominance (1) table in the order it is written.
    static std::array<int, 64> scaledQuantizationTable(int table, int qFactor);

private:
    // Encodes through `buffer`: into `out` when given, else into the buffer, which then holds
    // the whole stream.
    void unloadIntoByteStream(const ImageData& image, std::vector<uint8_t>& buffer, std::ostream* out);
};

}  // namespace flash
