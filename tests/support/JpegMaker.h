#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace velumo_test {

// A baseline colour JPEG made by libjpeg-turbo itself from width x height RGB pixels, row by
// row from the top: a real JPEG file that owes nothing to our own encoder.
inline std::vector<uint8_t> makeJpeg(const uint8_t* rgb, int width, int height, int quality = 90) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    const size_t stride = static_cast<size_t>(width) * 3;
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = const_cast<uint8_t*>(rgb) + static_cast<size_t>(c.next_scanline) * stride;
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// The same of a gradient of the given size.
inline std::vector<uint8_t> makeJpeg(int width, int height, int quality = 90) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
        for (int x = 0; x < width; ++x) {
            row[static_cast<size_t>(x) * 3] = static_cast<uint8_t>(x * 16);
            row[static_cast<size_t>(x) * 3 + 1] = static_cast<uint8_t>(y * 30);
            row[static_cast<size_t>(x) * 3 + 2] = 128;
        }
    }
    return makeJpeg(rgb.data(), width, height, quality);
}

}  // namespace velumo_test
