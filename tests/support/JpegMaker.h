#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace velumo_test {

// How a JPEG is made: grey (1 component) or colour (3), colour with the chroma at half size
// (libjpeg's default 4:2:0) or at full size (4:4:4), baseline or progressive.
struct JpegForm {
    int components = 3;
    bool subsampled = true;
    bool progressive = false;
};

// A JPEG made by libjpeg-turbo itself from width x height pixels of form.components bytes each,
// row by row from the top: a real JPEG file that owes nothing to our own encoder.
inline std::vector<uint8_t> makeJpeg(const uint8_t* pixels, int width, int height, int quality, JpegForm form) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = form.components;
    c.in_color_space = form.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (!form.subsampled) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
    if (form.progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(form.components);
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = const_cast<uint8_t*>(pixels) + static_cast<size_t>(c.next_scanline) * stride;
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<uint8_t> out(mem, mem + size);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return out;
}

// A baseline colour JPEG (4:2:0) of width x height RGB pixels.
inline std::vector<uint8_t> makeJpeg(const uint8_t* rgb, int width, int height, int quality = 90) {
    return makeJpeg(rgb, width, height, quality, JpegForm{});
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
