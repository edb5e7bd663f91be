/*
 * Encodes pictures with JPEGFileFormat2 and checks the output from outside. libjpeg decodes each
 * stream and its pixels are compared with the source within per-case limits; header bytes,
 * quantization tables and Huffman segments are compared with libjpeg's own defaults at the same
 * quality; whole streams are pinned by CRC-32. encode sets the quality on a fresh encoder for
 * every call, rgbImage builds 24-bit pictures from a colour function, and decodeWithLibjpeg turns
 * libjpeg's fatal errors into a string in Decoded, so a bad stream fails an assertion instead of
 * ending the process.
 */
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "flash/api/image/JPEGFileFormat2.h"
#include "flash/util/IOException.h"

#include <zlib.h>

using namespace flash;

namespace {

using Bytes = std::vector<uint8_t>;

Bytes encode(const ImageData& image, int quality) {
    // A new encoder for each call, so every case sets its quality on a fresh object.
    JPEGFileFormat2 enc;
    enc.encoderQFactor = quality;
    std::ostringstream out;
    enc.unloadIntoStream(image, out);
    std::string s = out.str();
    return Bytes(s.begin(), s.end());
}

ImageData rgbImage(int w, int h, const std::function<ImageRGB(int, int)>& colour) {
    ImageData img = ImageData::rgb(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ImageRGB c = colour(x, y);
            // Packs the colour as 0xRRGGBB, e.g. {1, 2, 3} becomes 0x010203.
            img.setPixel(x, y, uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue);
        }
    return img;
}

// libjpeg-turbo reads our stream back; errors end the test instead of the process.
struct Decoded {
    int width = 0, height = 0, components = 0;
    Bytes pixels;
    // The first two quantization tables as libjpeg read them from the stream.
    UINT16 quant[2][64] = {};
    std::string error;
};

// pub must stay the first member: the error callback gets a pointer to it and casts that back to
// the whole struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

Decoded decodeWithLibjpeg(const Bytes& jpeg, J_COLOR_SPACE space = JCS_RGB) {
    Decoded d;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    cinfo.err = jpeg_std_error(&err.pub);
    // Replaces libjpeg's default error exit, which ends the process, with one that formats the
    // message into the struct and jumps back to the setjmp below.
    err.pub.error_exit = [](j_common_ptr c) {
        auto* e = reinterpret_cast<ErrorManager*>(c->err);
        (*c->err->format_message)(c, e->message);
        std::longjmp(e->jump, 1);
    };
    jpeg_create_decompress(&cinfo);
    // setjmp returns non-zero only when the callback jumps; fields filled so far keep their
    // values, and callers test the error text.
    if (setjmp(err.jump)) {
        d.error = err.message;
        jpeg_destroy_decompress(&cinfo);
        return d;
    }
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Set between reading the header and starting: RGB output unless the caller asks for YCbCr,
    // the integer DCT, and chroma upsampling by plain replication.
    cinfo.out_color_space = space;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    // Copied after decompression starts, from the tables the stream defined.
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 64; ++i) d.quant[t][i] = cinfo.quant_tbl_ptrs[t]->quantval[i];
    d.width = static_cast<int>(cinfo.output_width);
    d.height = static_cast<int>(cinfo.output_height);
    d.components = cinfo.output_components;
    d.pixels.resize(static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * static_cast<size_t>(d.components));
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each scanline is written straight into its place in pixels, width * components bytes a
        // row.
        JSAMPROW row =
            d.pixels.data() + static_cast<size_t>(cinfo.output_scanline) * static_cast<size_t>(d.width * d.components);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return d;
}

ImageRGB smooth(int x, int y) {
    // For the sizes up to 64 x 48 each channel stays inside 0 to 255, e.g. red at x = 63 is 229
    // and green at y = 47 is 106.
    return {static_cast<uint8_t>(40 + x * 3), static_cast<uint8_t>(200 - y * 2), static_cast<uint8_t>(90 + (x + y))};
}

ImageRGB busy(int x, int y) {
    // Neighbours differ sharply; every channel is reduced modulo 256 before the cast.
    return {static_cast<uint8_t>((x * 37 + y * 11) % 256), static_cast<uint8_t>((x * y * 7) % 256),
            static_cast<uint8_t>((x ^ y) * 9 % 256)};
}

// Mean and largest difference per channel between the decoded pixels and the source.
std::pair<double, int> difference(const Decoded& d, const std::function<ImageRGB(int, int)>& colour) {
    long long sum = 0;
    int worst = 0;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            ImageRGB c = colour(x, y);
            // Assumes three bytes a pixel, as the default RGB output gives.
            const uint8_t* p =
                &d.pixels[(static_cast<size_t>(y) * static_cast<size_t>(d.width) + static_cast<size_t>(x)) * 3];
            for (int k = 0; k < 3; ++k) {
                int diff = std::abs(p[k] - (k == 0 ? c.red : k == 1 ? c.green : c.blue));
                sum += diff;
                worst = std::max(worst, diff);
            }
        }
    // The mean is over every channel of every pixel.
    return {static_cast<double>(sum) / (3.0 * d.width * d.height), worst};
}

TEST(JPEGFileFormat2Test, LibjpegDecodesCloseToTheSource) {
    struct Case {
        int width, height, quality;
        bool busyPicture;
        double meanLimit;
        int worstLimit;
    };
    // Smooth pictures come back nearly unchanged; a busy one loses detail to the chroma
    // subsampling and the quantization, more so at lower quality.
    const Case cases[] = {
        {64, 48, 100, false, 2.0, 8},  {64, 48, 75, false, 2.5, 10}, {37, 29, 62, false, 3.0, 14},
        {17, 17, 75, false, 2.5, 10},  {2, 2, 75, false, 2.0, 5},    {1, 9, 75, false, 3.5, 10},
        {9, 1, 75, false, 3.5, 10},    {1, 1, 100, false, 2.0, 3},   {80, 60, 100, true, 40.0, 255},
        {80, 60, 25, true, 55.0, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " q" + std::to_string(c.quality));
        auto colour = c.busyPicture ? busy : smooth;
        Decoded d = decodeWithLibjpeg(encode(rgbImage(c.width, c.height, colour), c.quality));
        // The decoded size must match the source's, including pictures smaller than one 8 x 8
        // block in a direction.
        ASSERT_EQ(d.error, "");
        ASSERT_EQ(d.width, c.width);
        ASSERT_EQ(d.height, c.height);
        auto [mean, worst] = difference(d, colour);
        EXPECT_LE(mean, c.meanLimit) << worst;
        EXPECT_LE(worst, c.worstLimit);
    }
}

// At the highest quality every step is 1, so the luminance that libjpeg decodes is the encoder's
// own Y plane but for DCT rounding: this checks the transform, quantization and Huffman coding.
TEST(JPEGFileFormat2Test, LuminanceSurvivesAtHighestQuality) {
    const int w = 48, h = 32;
    // Decoded as YCbCr, so byte 0 of each pixel is Y.
    Decoded d = decodeWithLibjpeg(encode(rgbImage(w, h, busy), 100), JCS_YCbCr);
    ASSERT_EQ(d.error, "");
    int worst = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ImageRGB c = busy(x, y);
            // Fixed-point weights that sum to 65536; adding 32768 before the shift rounds to
            // nearest, so white gives (65536 * 255 + 32768) >> 16 = 255.
            int Y = (19595 * c.red + 38470 * c.green + 7471 * c.blue + 32768) >> 16;
            worst = std::max(worst, std::abs(Y - d.pixels[(static_cast<size_t>(y) * w + x) * 3]));
        }
    EXPECT_LE(worst, 2);
}

TEST(JPEGFileFormat2Test, HeaderSegmentsAndTables) {
    // Height 2 and width 300 appear in the frame header below as 0x0002 and 0x012C.
    Bytes jpeg = encode(rgbImage(300, 2, smooth), 62);
    const Bytes head = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46,
                        0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    ASSERT_GT(jpeg.size(), 200u);
    EXPECT_EQ(Bytes(jpeg.begin(), jpeg.begin() + 20), head);
    // Each quantization segment is 69 bytes: two marker bytes, then a length of 0x43 = 67 that
    // counts itself, the table id and 64 values. So the second starts at 20 + 69 = 89 and the
    // frame header at 89 + 69 = 158.
    EXPECT_EQ(Bytes(jpeg.begin() + 20, jpeg.begin() + 25), (Bytes{0xFF, 0xDB, 0x00, 0x43, 0x00}));
    EXPECT_EQ(Bytes(jpeg.begin() + 89, jpeg.begin() + 94), (Bytes{0xFF, 0xDB, 0x00, 0x43, 0x01}));
    const Bytes sof = {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x02, 0x01, 0x2C, 0x03,
                       0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11, 0x01};
    // 19 bytes long, so the Huffman segments start at 158 + 19 = 177.
    EXPECT_EQ(Bytes(jpeg.begin() + 158, jpeg.begin() + 177), sof);
    EXPECT_EQ(Bytes(jpeg.end() - 2, jpeg.end()), (Bytes{0xFF, 0xD9}));

    // The tables are the standard's: libjpeg's own defaults at the same quality hold the same
    // values in the same order, and the Huffman segments carry its standard tables.
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    jpeg_set_defaults(&cinfo);
    // Includes qualities outside 1 to 100, so the encoder must limit them as jpeg_set_quality
    // does; TRUE caps every entry at 255 for baseline.
    for (int q : {-5, 0, 1, 25, 50, 62, 75, 99, 100, 130}) {
        jpeg_set_quality(&cinfo, q, TRUE);
        for (int t = 0; t < 2; ++t) {
            auto ours = JPEGFileFormat2::scaledQuantizationTable(t, q);
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(ours[i], cinfo.quant_tbl_ptrs[t]->quantval[i]) << q << " " << t << " " << i;
        }
    }
    // libjpeg scales by 5000 / q below 50 and by 200 - 2q from 50 on. At 25 the scale is 200% and
    // 16 becomes 32; at 75 it is 50% and 16 becomes 8; at 10 the chroma entry reaches the 255 cap.
    EXPECT_EQ(JPEGFileFormat2::scaledQuantizationTable(0, 50)[0], 16);
    EXPECT_EQ(JPEGFileFormat2::scaledQuantizationTable(0, 75)[0], 8);
    EXPECT_EQ(JPEGFileFormat2::scaledQuantizationTable(0, 25)[0], 32);
    EXPECT_EQ(JPEGFileFormat2::scaledQuantizationTable(1, 25)[4], 198);
    EXPECT_EQ(JPEGFileFormat2::scaledQuantizationTable(1, 10)[4], 255);
    auto q62 = JPEGFileFormat2::scaledQuantizationTable(0, 62);
    // The luminance table's 64 values sit right after the 5 header bytes of the first segment.
    EXPECT_EQ(Bytes(jpeg.begin() + 25, jpeg.begin() + 89), Bytes(q62.begin(), q62.end()));

    size_t at = 177;
    JHUFF_TBL* tables[4] = {cinfo.dc_huff_tbl_ptrs[0], cinfo.dc_huff_tbl_ptrs[1], cinfo.ac_huff_tbl_ptrs[0],
                            cinfo.ac_huff_tbl_ptrs[1]};
    const int classId[4] = {0x00, 0x01, 0x10, 0x11};
    // Segments in the order DC 0, DC 1, AC 0, AC 1. Each holds marker, length, a class and id
    // byte, 16 counts of codes per length, then the values, so its length is 2 + 1 + 16 + count.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(jpeg[at], 0xFF);
        ASSERT_EQ(jpeg[at + 1], 0xC4);
        int len = jpeg[at + 2] << 8 | jpeg[at + 3];
        EXPECT_EQ(jpeg[at + 4], classId[k]);
        int count = 0;
        for (int i = 1; i <= 16; ++i) {
            EXPECT_EQ(jpeg[at + 4 + i], tables[k]->bits[i]);
            count += tables[k]->bits[i];
        }
        EXPECT_EQ(len, 2 + 1 + 16 + count);
        for (int i = 0; i < count; ++i) EXPECT_EQ(jpeg[at + 21 + i], tables[k]->huffval[i]);
        // Adds the two marker bytes to the segment length to reach the next segment.
        at += 2 + static_cast<size_t>(len);
    }
    jpeg_destroy_compress(&cinfo);
    // The start-of-scan header follows the last Huffman segment directly.
    EXPECT_EQ(Bytes(jpeg.begin() + static_cast<long>(at), jpeg.begin() + static_cast<long>(at) + 14),
              (Bytes{0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01, 0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00}));
}

TEST(JPEGFileFormat2Test, UniformPicturesCodeOnlyTheFirstDC) {
    // White is Y 255, Cb and Cr 128; every block after the first repeats its DC value, so each
    // later block is a zero DC difference and an end of block, and the data stays tiny.
    for (ImageRGB colour : {ImageRGB{255, 255, 255}, ImageRGB{0, 0, 0}}) {
        // 160 / 16 = 10 MCUs a side, 100 in all, which gives the 100 in the size bound.
        Bytes jpeg = encode(rgbImage(160, 160, [&](int, int) { return colour; }), 75);
        Decoded d = decodeWithLibjpeg(jpeg);
        ASSERT_EQ(d.error, "");
        // Four luminance blocks at 6 bits and two chroma blocks at 4 bits make 32 bits, the 4
        // bytes counted per MCU.
        EXPECT_EQ(difference(d, [&](int, int) { return colour; }).second, 0);
        // 625 bytes of headers, 4 bytes per later MCU (2 + 4 bits per luminance block, 2 + 2 per
        // chroma block), a few more for the first DC values.
        EXPECT_LE(jpeg.size(), 625u + 100u * 4u + 6u);
    }
}

TEST(JPEGFileFormat2Test, ImageDepthsAndRefusals) {
    // Indexed 4- and 8-bit pictures and a 16-bit 5-6-5 one come out in their palette's colours.
    std::vector<ImageRGB> colours = {{255, 0, 0}, {0, 0, 255}, {250, 250, 250}, {10, 200, 10}};
    for (int depth : {4, 8}) {
        // Each 8 x 8 quadrant of the 16 x 16 picture takes one entry, (x / 8) + 2 * (y / 8), so
        // block edges fall on colour edges.
        ImageData img(16, 16, depth, PaletteData::indexed(colours), 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) img.setPixel(x, y, static_cast<uint32_t>((x / 8) + 2 * (y / 8)));
        Decoded d = decodeWithLibjpeg(encode(img, 100));
        ASSERT_EQ(d.error, "");
        EXPECT_LE(
            difference(d, [&](int x, int y) { return colours[static_cast<size_t>((x / 8) + 2 * (y / 8))]; }).first,
            6.0);
    }
    // Masks for fields of 5, 6 and 5 bits; 0x07E0 sets only the green field, to its top value 63,
    // and is compared with green 252.
    ImageData rgb565(8, 8, 16, PaletteData::direct(0xF800, 0x07E0, 0x001F));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) rgb565.setPixel(x, y, 0x07E0);
    Decoded green = decodeWithLibjpeg(encode(rgb565, 100));
    ASSERT_EQ(green.error, "");
    EXPECT_LE(difference(green, [](int, int) { return ImageRGB{0, 252, 0}; }).second, 3);

    // A 1-bit picture is refused after the header segments; bad sizes before anything is written.
    JPEGFileFormat2 enc;
    std::ostringstream out;
    ImageData mono(8, 8, 1, PaletteData::indexed({{0, 0, 0}, {255, 255, 255}}));
    EXPECT_THROW(enc.unloadIntoStream(mono, out), IOException);
    EXPECT_EQ(out.str().substr(0, 2), "\xFF\xD8");
    ImageData empty;
    // out is not cleared between refusals, but only the first refusal's output is checked.
    EXPECT_THROW(enc.unloadIntoStream(empty, out), IOException);
    ImageData shortData = ImageData::rgb(4, 4);
    // Cuts the pixel data to 20 bytes, short of what a 4 x 4 picture needs.
    shortData.data.resize(20);
    EXPECT_THROW(enc.unloadIntoStream(shortData, out), IOException);
    ImageData outside(2, 2, 8, PaletteData::indexed({{1, 2, 3}}));
    // Index 7 lies outside the one-entry palette.
    outside.setPixel(1, 1, 7);
    EXPECT_THROW(enc.unloadIntoStream(outside, out), IOException);
}

// The encoder's bytes are fixed: these CRC-32s of whole streams were taken from the first,
// straightforward encoder (per-pixel reads, one bit at a time), so a faster one must match them
// on every path: odd sizes and edges, one-pixel rows and columns, palette and direct depths.
TEST(JPEGFileFormat2Test, StreamsKeepTheirBytes) {
    auto noisy = [](int w, int h) {
        // The generator state lives in the lambda and advances once per pixel in the order
        // rgbImage visits them, rows then columns, so changing that loop order changes the
        // pictures and every CRC below.
        uint32_t s = 12345;
        return rgbImage(w, h, [&](int x, int y) {
            s = s * 1103515245u + 12345u;
            // s >> 27 is 0 to 31, so the noise runs from -16 to 15 before the clamp into 0 to 255.
            int n = static_cast<int>(s >> 27) - 16;
            auto c = [&](int v) { return static_cast<uint8_t>(std::clamp(v + n, 0, 255)); };
            return ImageRGB{c(x * 5), c(255 - y * 3), c((x * y) % 256)};
        });
    };
    auto indexed = [](int depth, int w, int h) {
        std::vector<ImageRGB> colours;
        // 2^depth entries; for the 8-bit palette the products wrap in the uint8_t casts.
        for (int i = 0; i < (1 << depth); ++i)
            colours.push_back(
                {static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 13), static_cast<uint8_t>(i * i)});
        ImageData img(w, h, depth, PaletteData::indexed(colours), 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(x, y, static_cast<uint32_t>((x * 7 + y * 3) % (1 << depth)));
        return img;
    };
    auto direct = [](int depth, uint32_t r, uint32_t g, uint32_t b, int w, int h) {
        ImageData img(w, h, depth, PaletteData::direct(r, g, b));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) img.setPixel(x, y, static_cast<uint32_t>(x * 2654435761u + y * 40503u));
        return img;
    };
    // Charts and logos: mostly blocks of one colour, some whose detail quantises away, edges.
    auto flat = [](int w, int h) {
        return rgbImage(w, h, [](int x, int y) {
            if (y > 40 && y < 45) return ImageRGB{0, 0, 0};
            if ((x / 16 + y / 12) % 3 == 0) return ImageRGB{200, 30, 40};
            if (x > 60) return ImageRGB{20, 120, 200};
            return ImageRGB{240, 240, 230};
        });
    };
    auto plain = [](ImageRGB c, int w, int h) { return rgbImage(w, h, [c](int, int) { return c; }); };
    auto nearlyFlat = [](int w, int h) {
        return rgbImage(w, h, [](int x, int y) {
            const uint8_t v = static_cast<uint8_t>(128 + (x + 2 * y) % 3);
            return ImageRGB{v, v, static_cast<uint8_t>(v - 60)};
        });
    };
    // Each 8 x 8 tile the sign pattern of one DCT basis function in black and white, then all of
    // them inverted: the largest coefficients 8-bit samples can give, for the quantiser's bounds.
    auto extremes = [] {
        // 128 x 64 is 16 x 8 tiles: the left 8 x 8 tiles take every pair of frequencies (x / 8 %
        // 8, y / 8) once, and the right half repeats them inverted.
        return rgbImage(128, 64, [](int x, int y) {
            const double b = std::cos((2 * (x % 8) + 1) * (x / 8 % 8) * M_PI / 16) *
                             std::cos((2 * (y % 8) + 1) * (y / 8) * M_PI / 16);
            // 255 where the basis value is non-negative on the left half or negative on the right
            // half, otherwise 0.
            const uint8_t v = (b >= 0) != (x >= 64) ? 255 : 0;
            return ImageRGB{v, v, v};
        });
    };
    struct Case {
        const char* name;
        ImageData image;
        int quality;
        uint32_t crc;
    };
    const Case cases[] = {
        {"1x1", noisy(1, 1), 75, 0x1207f79b},
        {"1x9", noisy(1, 9), 75, 0x5405b138},
        {"9x1", noisy(9, 1), 75, 0x583233c7},
        {"2x2", noisy(2, 2), 75, 0xfc032437},
        {"17x17", noisy(17, 17), 75, 0xa7729d81},
        {"busy 40x23 q100", rgbImage(40, 23, busy), 100, 0xeb4fd9a1},
        {"noisy 131x77 q75", noisy(131, 77), 75, 0xc0ade877},
        {"noisy 64x48 q5", noisy(64, 48), 5, 0xab7a55d5},
        {"noisy 64x48 q0", noisy(64, 48), 0, 0x988035fb},
        {"noisy 64x48 q100", noisy(64, 48), 100, 0x46b4f300},
        {"smooth 50x50 q30", rgbImage(50, 50, smooth), 30, 0x2d8ae2b7},
        {"indexed 4-bit 21x13", indexed(4, 21, 13), 75, 0x5a365c26},
        {"indexed 8-bit 35x18", indexed(8, 35, 18), 90, 0x9f695c0c},
        {"direct 16-bit 565", direct(16, 0xF800, 0x07E0, 0x001F, 19, 11), 75, 0xc1df064f},
        {"direct 32-bit", direct(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 23, 17), 60, 0x2346a848},
        {"direct 24-bit BGR", direct(24, 0x0000FF, 0x00FF00, 0xFF0000, 30, 30), 75, 0x780d1bcf},
        {"flat 83x61 q75", flat(83, 61), 75, 0xf833b567},
        {"flat 96x64 q100", flat(96, 64), 100, 0xd5a52ffc},
        {"white 32x16 q100", plain({255, 255, 255}, 32, 16), 100, 0xd58e2d4b},
        {"black 16x16 q0", plain({0, 0, 0}, 16, 16), 0, 0xe58b62ea},
        {"grey 40x24 q50", plain({128, 127, 129}, 40, 24), 50, 0xe5293bfb},
        {"nearly flat 48x40 q40", nearlyFlat(48, 40), 40, 0xb819aed0},
        {"extreme blocks q0", extremes(), 0, 0x5fee0ee3},
        {"extreme blocks q75", extremes(), 75, 0x9c6884c0},
        {"extreme blocks q100", extremes(), 100, 0x185e8568},
    };
    for (const Case& c : cases) {
        Bytes jpeg = encode(c.image, c.quality);
        // zlib's CRC-32 from seed 0 over the whole stream.
        uint32_t crc = static_cast<uint32_t>(crc32(0, jpeg.data(), static_cast<uInt>(jpeg.size())));
        EXPECT_EQ(crc, c.crc) << c.name << ": 0x" << std::hex << crc;
        // A stream that keeps its CRC must also still decode.
        EXPECT_EQ(decodeWithLibjpeg(jpeg).error, "") << c.name;
    }
}

}  // namespace
