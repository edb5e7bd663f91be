/*
 * Checks PNGHelper by reading PNG bytes through a FlashBuffer and inflating the zlib data it hands
 * back. That data is either alpha, red, green and blue bytes per pixel with colour folded into
 * alpha (format 5), or for palettes a colour table followed by index rows padded to multiples of
 * four bytes (format 3). Inputs come from fixture files, from the small chunk writer here, and
 * from libpng, whose own reading of each file gives the expected bytes. Further tests check error
 * messages with their nested causes, and the peak memory of a large one-bit picture.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <sys/resource.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "flash/api/image/PNGHelper.h"
#include "flash/util/FlashBuffer.h"
#include "flash/util/IOException.h"
#include "flash/api/image/CodecFixtures.h"

using namespace flash;
using codecs::readFixture;
using codecs::sample;

namespace {

using Bytes = std::vector<uint8_t>;

struct Decoded {
    PNGHelper png;
    Bytes raw;  // inflated bitmap content
};

Decoded decode(const Bytes& file) {
    Decoded d;
    FlashBuffer fob(file);
    d.png.setInputBuffer(fob);
    d.raw = codecs::inflateAll(d.png.getZlibData());
    return d;
}

// The outer error and the cause nested in it.
std::pair<std::string, std::string> errorOf(const Bytes& file) {
    try {
        decode(file);
    } catch (const IOException& e) {
        try {
            std::rethrow_if_nested(e);
        } catch (const IOException& cause) {
            return {e.what(), cause.what()};
        }
        return {e.what(), ""};
    }
    return {"decoded", ""};
}

// --- a small PNG writer for hand-made cases
void put32(Bytes& b, uint32_t v) {
    // Big-endian, as PNG writes lengths, sizes and CRCs.
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

Bytes chunk(const std::string& type, const Bytes& body) {
    Bytes c;
    put32(c, static_cast<uint32_t>(body.size()));
    c.insert(c.end(), type.begin(), type.end());
    c.insert(c.end(), body.begin(), body.end());
    // The CRC covers the type and the body but not the 4 length bytes in front.
    uLong crc = crc32(0, c.data() + 4, static_cast<uInt>(c.size() - 4));
    put32(c, static_cast<uint32_t>(crc));
    return c;
}

Bytes ihdr(uint32_t w, uint32_t h, int depth, int colorType, int interlace = 0) {
    Bytes b;
    put32(b, w);
    put32(b, h);
    // Compression and filter methods 0, then the interlace method; with the 8 size bytes the body
    // is 13 bytes.
    b.insert(b.end(),
             {static_cast<uint8_t>(depth), static_cast<uint8_t>(colorType), 0, 0, static_cast<uint8_t>(interlace)});
    return chunk("IHDR", b);
}

// rows must already hold a filter-type byte at the start of each row.
Bytes idat(const Bytes& rows) {
    uLongf n = compressBound(rows.size());
    Bytes z(n);
    compress(z.data(), &n, rows.data(), rows.size());
    z.resize(n);
    return chunk("IDAT", z);
}

Bytes png(std::initializer_list<Bytes> chunks) {
    // The 8-byte PNG signature; png() always appends an IEND chunk after the given chunks.
    Bytes f = {137, 80, 78, 71, 13, 10, 26, 10};
    for (const auto& c : chunks) f.insert(f.end(), c.begin(), c.end());
    Bytes end = chunk("IEND", {});
    f.insert(f.end(), end.begin(), end.end());
    return f;
}

Bytes argb(int a, int r, int g, int b) {
    return {static_cast<uint8_t>(a), static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

// Scales a 16-bit sample to 8 bits with truncation: 65535 gives 255 and 0x8000 gives 127.
int wide(int v) { return static_cast<int>(static_cast<long long>(v) * 255 / 65535); }

// Files from an encoder written from the PNG standard alone (every filter type, Adam7), checked
// pixel by pixel against the shared pattern.
TEST(PNGHelperTest, TrueColourAndGreyFilesGiveAlphaRedGreenBlue) {
    using Pixel = std::function<Bytes(int, int)>;
    struct Case {
        const char* file;
        int width, height;
        bool transparent;
        Pixel expected;
    };
    auto rgb8 = [](int x, int y) {
        return argb(255, sample(x, y, 0, 256), sample(x, y, 1, 256), sample(x, y, 2, 256));
    };
    // Draws a sample of 2^depth levels and maps it through level to the 8-bit grey of an opaque
    // pixel.
    auto greyOf = [](int depth, std::function<int(int)> level) {
        return [depth, level](int x, int y) {
            int v = level(sample(x, y, 0, 1 << depth));
            return argb(255, v, v, v);
        };
    };
    // Colour folded into alpha as c + a - 255, never below 0; e.g. c = 200 and a = 128 give 73.
    auto fold = [](int c, int a) { return std::max(0, c + a - 255); };
    const Case cases[] = {
        {"png-rgb8.png", 13, 9, false, rgb8},
        {"png-rgb8-adam7.png", 13, 9, false, rgb8},
        {"png-rgba8-adam7.png", 11, 10, true,
         [&](int x, int y) {
             int a = sample(x, y, 3, 256);
             return argb(a, fold(sample(x, y, 0, 256), a), fold(sample(x, y, 1, 256), a),
                         fold(sample(x, y, 2, 256), a));
         }},
        {"png-rgb16.png", 5, 4, false,
         [](int x, int y) {
             return argb(255, wide(sample(x, y, 0, 65536)), wide(sample(x, y, 1, 65536)), wide(sample(x, y, 2, 65536)));
         }},
        {"png-grey8.png", 9, 5, false, greyOf(8, [](int v) { return v; })},
        // Sample 1 of one bit is white; the lowest samples of 2 and 4 bits are not black.
        {"png-grey1.png", 11, 3, false, greyOf(1, [](int v) { return v * 255; })},
        {"png-grey2.png", 11, 3, false, greyOf(2, [](int v) { return (v + 1) * 64 - 1; })},
        {"png-grey4.png", 11, 3, false, greyOf(4, [](int v) { return (v + 1) * 16 - 1; })},
        {"png-grey16.png", 4, 3, false, greyOf(16, [](int v) { return wide(v); })},
        {"png-greyalpha8.png", 6, 4, true,
         [&](int x, int y) {
             int a = sample(x, y, 1, 256);
             int c = fold(sample(x, y, 0, 256), a);
             return argb(a, c, c, c);
         }},
        {"png-grey8-key.png", 9, 5, true,
         [](int x, int y) {
             // Grey 11 is the file's transparent value; matching pixels come out as four zero
             // bytes, not only alpha 0.
             int v = sample(x, y, 0, 256);
             return v == 11 ? argb(0, 0, 0, 0) : argb(255, v, v, v);
         }},
        {"png-rgb8-key.png", 9, 5, true,
         [&](int x, int y) { return sample(x, y, 0, 256) == 15 ? argb(0, 0, 0, 0) : rgb8(x, y); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Decoded d = decode(readFixture(c.file));
        ASSERT_EQ(d.png.getWidth(), c.width);
        ASSERT_EQ(d.png.getHeight(), c.height);
        // Format 5 for every non-palette file here, whatever its depth or channels.
        EXPECT_EQ(d.png.getFormat(), 5);
        EXPECT_EQ(d.png.hasTransparency(), c.transparent);
        Bytes expected;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                Bytes p = c.expected(x, y);
                expected.insert(expected.end(), p.begin(), p.end());
            }
        }
        EXPECT_EQ(d.raw, expected);
    }
}

TEST(PNGHelperTest, PalettedFilesGiveColourTableAndPaddedIndexRows) {
    struct Case {
        const char* file;
        int width, height, depth, entries;
    };
    const Case cases[] = {
        {"png-pal1-adam7.png", 10, 9, 1, 2},       {"png-pal2-adam7.png", 10, 9, 2, 4},
        {"png-pal4-adam7.png", 10, 9, 4, 16},      {"png-pal8.png", 7, 6, 8, 200},
        {"png-gamma-before-plte.png", 4, 2, 8, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Decoded d = decode(readFixture(c.file));
        // Format 3: the colour table first, then the index rows.
        EXPECT_EQ(d.png.getFormat(), 3);
        EXPECT_FALSE(d.png.hasTransparency());
        EXPECT_EQ(d.png.colorsUsed, c.entries);
        Bytes expected;
        for (int i = 0; i < c.entries; ++i) {
            auto e = codecs::paletteEntry(i);
            expected.insert(expected.end(), e.begin(), e.end());
        }
        // Index levels follow the palette size: 200 for the 8-bit file, 2^depth otherwise, and 4
        // for the 4-wide gamma file.
        int levels = c.depth == 8 ? 200 : 1 << c.depth;
        if (c.width == 4) levels = 4;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) expected.push_back(static_cast<uint8_t>(sample(x, y, 0, levels)));
            // Rows pad to a multiple of four bytes: width 10 adds 2, width 7 adds 1, width 4 none.
            expected.insert(expected.end(), (4 - c.width % 4) % 4, 0);
        }
        EXPECT_EQ(d.raw, expected);
    }
}

TEST(PNGHelperTest, PaletteTransparency) {
    // Alpha bytes for the first three entries; the others stay opaque; an alpha of 0 clears the entry.
    Decoded d = decode(readFixture("png-pal4-trns.png"));
    EXPECT_TRUE(d.png.hasTransparency());
    EXPECT_EQ(d.png.getFormat(), 3);
    // 16 RGBA entries of 4 bytes before any rows.
    ASSERT_GE(d.raw.size(), 64u);
    auto e1 = codecs::paletteEntry(1);
    auto e5 = codecs::paletteEntry(5);
    // Entry 0's alpha is 0, so its colour bytes are cleared as well.
    EXPECT_EQ(Bytes(d.raw.begin(), d.raw.begin() + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(Bytes(d.raw.begin() + 4, d.raw.begin() + 8), (Bytes{e1[0], e1[1], e1[2], 128}));
    EXPECT_EQ(Bytes(d.raw.begin() + 20, d.raw.begin() + 24), (Bytes{e5[0], e5[1], e5[2], 255}));

    // Two entries of one colour: every pixel of that colour takes the first, whatever its alpha.
    Bytes rows = {0, 0x1B};  // 2-bit indices 0, 1, 2, 3
    // Entries 0 and 1 are both {9, 9, 9}, entry 1 with alpha 40; after the 16-byte table the row
    // reads 0, 0, 2, 3, so index 1 became 0.
    Decoded same = decode(png(
        {ihdr(4, 1, 2, 3), chunk("PLTE", {9, 9, 9, 9, 9, 9, 1, 2, 3, 4, 5, 6}), chunk("tRNS", {255, 40}), idat(rows)}));
    EXPECT_EQ(Bytes(same.raw.begin() + 16, same.raw.end()), (Bytes{0, 0, 2, 3}));
}

TEST(PNGHelperTest, ColourConversionCases) {
    struct Case {
        const char* what;
        Bytes file;
        Bytes pixel;
    };
    // RGBA 8: red 200 and alpha 128 fold to 73, green 100 and blue 50 fall below 0 and clamp. RGBA
    // 16: blue 0x8000 gives 127 by truncation. Grey 16 key: 0x1234 matches the key exactly, while
    // 0x1235 stays opaque and scales to 0x1235 * 255 / 65535 = 18 = 0x12. Paeth: 10 stays, then 5
    // + 10 = 15. Up in pass 7: the 5 stays 5 instead of becoming 15.
    const Case cases[] = {
        {"RGBA 8", png({ihdr(1, 1, 8, 6), idat({0, 200, 100, 50, 128})}), argb(128, 73, 0, 0)},
        {"RGBA 16", png({ihdr(1, 1, 16, 6), idat({0, 0xFF, 0xFF, 0, 0, 0x80, 0, 0xFF, 0xFF})}), argb(255, 255, 0, 127)},
        {"grey+alpha 16 half", png({ihdr(1, 1, 16, 4), idat({0, 0xFF, 0xFF, 0x80, 0x00})}), argb(127, 127, 127, 127)},
        {"grey 16 key", png({ihdr(2, 1, 16, 0), chunk("tRNS", {0x12, 0x34}), idat({0, 0x12, 0x34, 0x12, 0x35})}),
         Bytes{0, 0, 0, 0, 255, 0x12, 0x12, 0x12}},
        {"grey 1 bit, 3 wide, one byte a row", png({ihdr(3, 2, 1, 0), idat({0, 0xA0, 0, 0x40})}),
         Bytes{255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0}},
        // Filter type 4 on the first row predicts from the left byte only.
        {"Paeth first row", png({ihdr(2, 1, 8, 0), idat({4, 10, 5})}), Bytes{255, 10, 10, 10, 255, 15, 15, 15}},
        {"unknown filter leaves bytes", png({ihdr(1, 1, 8, 0), idat({9, 77})}), argb(255, 77, 77, 77)},
        // 1 x 2 interlaced: row 0 is pass 1, row 1 is pass 7; Up in a pass's first row adds nothing,
        // not the last row of the pass before.
        {"Up in the first row of a pass", png({ihdr(1, 2, 8, 0, 1), idat({0, 10, 2, 5})}),
         Bytes{255, 10, 10, 10, 255, 5, 5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d = decode(c.file);
        EXPECT_EQ(d.raw, c.pixel);
    }

    // Every 8-bit value comes through the float channels unchanged.
    Bytes row = {0};
    Bytes expected;
    for (int v = 0; v < 256; ++v) {
        row.push_back(static_cast<uint8_t>(v));
        Bytes p = argb(255, v, v, v);
        expected.insert(expected.end(), p.begin(), p.end());
    }
    EXPECT_EQ(decode(png({ihdr(256, 1, 8, 0), idat(row)})).raw, expected);
}

TEST(PNGHelperTest, MalformedFilesFailWithTheirCause) {
    const Bytes pal = chunk("PLTE", {1, 2, 3, 4, 5, 6});
    const Bytes grey = idat({0, 1});
    Bytes badCrc = png({ihdr(1, 1, 8, 0), grey});
    // 8 signature bytes, the IHDR length and type, then its 13-byte body: this flips a bit in the
    // first byte of its CRC.
    badCrc[8 + 8 + 13] ^= 1;
    struct Case {
        const char* what;
        Bytes file;
        const char* outer;
        const char* cause;
    };
    // Each case gives the outer message and the cause nested in it; most share the outer text. For
    // "short rows" a 3 x 3 grey picture needs 3 * (1 + 3) = 12 bytes and gets 6.
    const Case cases[] = {
        {"signature", Bytes{137, 80, 78, 71, 13, 10, 26, 11, 0, 0}, "Error while reading file", "Not a valid PNG file"},
        {"gamma after palette", png({ihdr(1, 1, 8, 3), pal, chunk("gAMA", {0, 0, 0, 1}), idat({0, 0})}),
         "Error while reading file", "gAMA chunk must precede IDAT and PLTE chunks"},
        {"gamma length", png({ihdr(1, 1, 8, 0), chunk("gAMA", {0, 0, 1}), grey}), "Error while reading file",
         "Invalid length 3 for gAMA chunk"},
        {"critical chunk", png({ihdr(1, 1, 8, 0), chunk("ABCD", {}), grey}), "Error while reading file",
         "Unknown critical chunk ABCD"},
        {"header CRC", badCrc, "Error while reading file", "Invalid CRC for IHDR chunk"},
        {"bit depth", png({ihdr(1, 1, 3, 2), grey}), "Error while reading file",
         "Invalid bit depth: 3 for color type: RGB"},
        {"colour type", png({ihdr(1, 1, 8, 5), grey}), "Error while reading file", "Invalid color type: 5"},
        {"size", png({ihdr(0, 5, 8, 0), grey}), "Error while reading file", "Invalid image size: 0x5"},
        {"interlace", png({ihdr(1, 1, 8, 0, 2), grey}), "Error while reading file", "Unsupported interlace method: 2"},
        {"two headers", png({ihdr(1, 1, 8, 0), ihdr(1, 1, 8, 0), grey}), "Error while reading file",
         "Duplicate header chunks"},
        {"data before header", png({grey}), "Error while reading file", "Data chunks before header"},
        {"no palette", png({ihdr(1, 1, 8, 3), idat({0, 0})}), "Error while reading file", "Missing palette"},
        {"palette size", png({ihdr(1, 1, 8, 3), chunk("PLTE", {1, 2, 3, 4}), idat({0, 0})}), "Error while reading file",
         "Invalid palette size: 4 bytes"},
        {"palette after data", png({ihdr(1, 1, 8, 3), pal, idat({0, 0}), pal}), "Error while reading file",
         "Misplaced palette chunk"},
        {"transparency for RGBA", png({ihdr(1, 1, 8, 6), chunk("tRNS", {0, 0}), idat({0, 1, 2, 3, 4})}),
         "Error while reading file", "Unexpected transparency chunk"},
        {"transparency CRC",
         [] {
             Bytes f = png({ihdr(1, 1, 8, 0), chunk("tRNS", {0, 7}), idat({0, 1})});
             // 8 signature bytes, the 25-byte IHDR chunk (4 + 4 + 13 + 4), the tRNS length and
             // type, then its 2-byte body: the first byte of its CRC.
             f[8 + 25 + 8 + 2] ^= 0x80;
             return f;
         }(),
         "Error while reading file", "Invalid CRC for tRNS chunk 2"},
        {"longer alpha than palette", png({ihdr(1, 1, 8, 3), pal, chunk("tRNS", {1, 2, 3}), idat({0, 0})}),
         "Error while reading file", "Transparency chunk longer than the palette"},
        {"no data", png({ihdr(1, 1, 8, 0)}), "Error while reading file", "No header or data chunk found"},
        {"bad zlib", png({ihdr(1, 1, 8, 0), chunk("IDAT", {0x78, 0x9c, 0xff, 0xff, 0xff})}), "Error while reading file",
         "Corrupt compressed data: invalid block type"},
        // Sizes that the limit or the data cannot hold are refused before the pixels are allocated.
        {"huge", png({ihdr(65535, 65535, 8, 6), grey}), "Error while reading file", "Image too large: 65535x65535"},
        {"too little data", png({ihdr(4000, 4000, 8, 6), grey}), "Reached unexpected EOF",
         "image data too short for 4000x4000"},
        {"short rows", png({ihdr(3, 3, 8, 0), idat({0, 1, 2, 3, 0, 1})}), "Reached unexpected EOF",
         "image data ends early"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto [outer, cause] = errorOf(c.file);
        EXPECT_EQ(outer, c.outer);
        EXPECT_EQ(cause, c.cause);
    }

    PNGHelper none;
    // Asking for data before any input buffer is set throws.
    EXPECT_THROW(none.getZlibData(), IOException);

    // An ancillary chunk unknown to the decoder is passed over.
    EXPECT_EQ(errorOf(png({ihdr(1, 1, 8, 0), chunk("abCD", {1, 2}), grey})).first, "decoded");

    // Every cut of a real file ends in the end-of-data error.
    const Bytes good = readFixture("png-rgb8-adam7.png");
    // n + 12 < size keeps every cut below the start of the 12-byte IEND chunk, so each cut loses
    // all of IEND and at least one byte before it.
    for (size_t n = 0; n + 12 < good.size(); ++n) {
        EXPECT_EQ(errorOf(Bytes(good.begin(), good.begin() + static_cast<long>(n))).first, "Reached unexpected EOF")
            << n;
    }
}

// An 8 KB file of 8192 x 8192 one-bit pixels: the decoder holds the image at its own depth and
// hands the packed rows to the compressor one by one, so memory stays near the file's sample
// bits instead of four bytes a pixel (which took 800 MB). The peak resident size of this test
// process must not grow by more than a fraction of that.
TEST(PNGHelperTest, OneBitGiantCostsItsOwnDepth) {
    // Each row is a filter byte and 1024 packed bytes, all ones on even rows and all zeros on odd
    // rows, so the file stays small while the picture has 64 Mi pixels.
    constexpr uint32_t side = 8192;
    Bytes rows;
    rows.reserve((side / 8 + 1) * side);
    for (uint32_t y = 0; y < side; ++y) {
        rows.push_back(0);
        rows.insert(rows.end(), side / 8, y % 2 ? 0x00 : 0xFF);
    }
    struct Case {
        const char* what;
        Bytes file;
        int format;
        Bytes head;                 // the colour table before the rows
        Bytes evenPixel, oddPixel;  // one pixel of the rows 0, 2, ... and 1, 3, ...
    };
    const Case cases[] = {
        {"grey", png({ihdr(side, side, 1, 0), idat(rows)}), 5, {}, argb(255, 255, 255, 255), argb(255, 0, 0, 0)},
        {"palette",
         png({ihdr(side, side, 1, 3), chunk("PLTE", {9, 8, 7, 6, 5, 4}), idat(rows)}),
         3,
         {9, 8, 7, 6, 5, 4},
         {1},
         {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_LT(c.file.size(), 40000u);
        // ru_maxrss is the peak resident size in kilobytes; only its growth across this one decode
        // is bounded, at 96 MB.
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        PNGHelper helper;
        FlashBuffer fob(c.file);
        helper.setInputBuffer(fob);
        DataMarker zlib = helper.getZlibData();
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 96L * 1024) << "KB more at the peak";
        EXPECT_EQ(helper.getFormat(), c.format);
        EXPECT_EQ(helper.getWidth(), static_cast<int>(side));

        // Inflated a row at a time and compared as it goes, so the check holds no image either.
        const size_t pixelBytes = c.evenPixel.size();
        const size_t rowBytes = side * pixelBytes;
        Bytes even, odd;
        for (uint32_t x = 0; x < side; ++x) {
            even.insert(even.end(), c.evenPixel.begin(), c.evenPixel.end());
            odd.insert(odd.end(), c.oddPixel.begin(), c.oddPixel.end());
        }
        z_stream zs{};
        ASSERT_EQ(inflateInit(&zs), Z_OK);
        zs.next_in = const_cast<Bytef*>(zlib.span().data());
        zs.avail_in = static_cast<uInt>(zlib.span().size());
        Bytes head(c.head.size());
        zs.next_out = head.data();
        zs.avail_out = static_cast<uInt>(head.size());
        // With no colour table there is nothing to read first, and rc starts the row loop as Z_OK.
        int rc = head.empty() ? Z_OK : inflate(&zs, Z_NO_FLUSH);
        EXPECT_EQ(head, c.head);
        size_t at = 0, wrong = 0;
        Bytes row(rowBytes);
        // Stops early once inflate reports anything but Z_OK; the last row must end the stream
        // with Z_STREAM_END.
        for (uint32_t y = 0; y < side && rc == Z_OK; ++y) {
            zs.next_out = row.data();
            zs.avail_out = static_cast<uInt>(row.size());
            rc = inflate(&zs, Z_NO_FLUSH);
            at += row.size() - zs.avail_out;
            // Counts rows that differ from the expected even or odd row, so only one row is held
            // at a time.
            wrong += row != (y % 2 ? odd : even);
        }
        inflateEnd(&zs);
        EXPECT_EQ(rc, Z_STREAM_END);
        EXPECT_EQ(at, rowBytes * side);
        EXPECT_EQ(wrong, 0u);
    }
}

// --- files written by libpng, the pixels read back by libpng: both independent of our decoder

// A picture with every filter in use, its image data in chunks of at most the given size: noise
// over gradients (as a photo has).
struct PngPicture {
    int width, height, colorType, depth;
    bool interlaced;
    Bytes file;
};

// libpng's write callback: the io pointer is the output vector given to png_set_write_fn.
void appendTo(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

PngPicture libpngPicture(int width, int height, int colorType, int depth, bool interlaced, size_t chunkBytes) {
    PngPicture pic{width, height, colorType, depth, interlaced, {}};
    const int channels = colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4
                         : colorType == PNG_COLOR_TYPE_RGB     ? 3
                         : colorType == PNG_COLOR_TYPE_GA      ? 2
                                                               : 1;
    const int bytes = depth == 16 ? 2 : 1;
    // 200 entries for an 8-bit palette and 2^depth for smaller depths, 0 when there is no palette.
    const int paletteSize = colorType == PNG_COLOR_TYPE_PALETTE ? (depth == 8 ? 200 : 1 << depth) : 0;
    std::vector<Bytes> rows(static_cast<size_t>(height), Bytes(static_cast<size_t>(width * channels * bytes)));
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // One generator for every sample in row order; the top 4 bits give noise from 0 to
                // 15.
                seed = seed * 1103515245u + 12345u;
                const int noise = static_cast<int>(seed >> 28);
                int v = (x * (c + 1) * 3 + y * 5 + noise) & 0xFF;
                // Palette pictures replace the value with an index below the palette size.
                if (paletteSize) v = (x / 3 + y / 2 + noise % 2) % paletteSize;
                // Alpha channels are 0 where (x * 7 + y) % 5 == 0 and otherwise fall with y, so
                // both fully transparent and partial alpha occur.
                if (c == 3 || (colorType == PNG_COLOR_TYPE_GA && c == 1)) v = (x * 7 + y) % 5 == 0 ? 0 : 255 - y % 200;
                uint8_t* at = rows[static_cast<size_t>(y)].data() + (x * channels + c) * bytes;
                at[0] = static_cast<uint8_t>(v);
                // 16-bit samples hold v in the high byte and noise * 17, 0 to 255, in the low
                // byte.
                if (bytes == 2) at[1] = static_cast<uint8_t>(noise * 17);
            }
        }
    }
    if (depth < 8) {
        // Packed from the most significant bits.
        for (Bytes& row : rows) {
            // With depth 4, x = 0 lands in the high nibble of byte 0 and x = 1 in its low nibble,
            // with shift 8 - 4 - 4 = 0.
            Bytes packed(static_cast<size_t>((width * depth + 7) / 8));
            for (int x = 0; x < width; ++x)
                packed[static_cast<size_t>(x * depth / 8)] |=
                    static_cast<uint8_t>(row[static_cast<size_t>(x)] << (8 - depth - x * depth % 8));
            row = packed;
        }
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &pic.file, appendTo, nullptr);
    // Lets libpng choose among all the filter types for each row.
    png_set_filter(png, 0, PNG_ALL_FILTERS);
    // libpng writes an IDAT chunk each time this buffer fills, so 1000 spreads the data over many
    // chunks and 1 << 20 keeps it in one.
    png_set_compression_buffer_size(png, chunkBytes);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), depth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> palette;
    for (int i = 0; i < paletteSize; ++i) {
        auto e = codecs::paletteEntry(i);
        palette.push_back({e[0], e[1], e[2]});
    }
    if (paletteSize) png_set_PLTE(png, info, palette.data(), paletteSize);
    std::vector<png_bytep> pointers;
    for (Bytes& row : rows) pointers.push_back(row.data());
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return pic;
}

// What the bitmap holds for the file, from the samples libpng reads: alpha, red, green, blue
// bytes with colour folded into alpha (c + a - 255, 16-bit samples as fractions of 65535); for a
// palette, the table and the padded index rows.
Bytes libpngContent(const PngPicture& pic) {
    struct Reader {
        const Bytes& file;
        // Starts after the 8 signature bytes, which png_set_sig_bytes below tells libpng not to
        // read.
        size_t at = 8;
    } reader{pic.file};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, png_size_t n) {
        auto* r = static_cast<Reader*>(png_get_io_ptr(p));
        std::memcpy(out, r->file.data() + r->at, n);
        r->at += n;
    });
    png_set_sig_bytes(png, 8);
    // PNG_TRANSFORM_PACKING gives one byte per sample for depths under 8.
    png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
    png_bytepp rows = png_get_rows(png, info);
    Bytes content;
    if (pic.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_colorp palette = nullptr;
        int entries = 0;
        png_get_PLTE(png, info, &palette, &entries);
        for (int i = 0; i < entries; ++i)
            content.insert(content.end(), {palette[i].red, palette[i].green, palette[i].blue});
        for (int y = 0; y < pic.height; ++y) {
            content.insert(content.end(), rows[y], rows[y] + pic.width);
            // Index rows pad to a multiple of four bytes, e.g. width 131 adds 1.
            content.insert(content.end(), (4 - pic.width % 4) % 4, 0);
        }
    } else {
        const int channels = png_get_channels(png, info);
        const bool grey = channels < 3;
        for (int y = 0; y < pic.height; ++y) {
            for (int x = 0; x < pic.width; ++x) {
                // Opaque unless the file has an alpha channel.
                int v[4] = {0, 0, 0, pic.depth == 16 ? 65535 : 255};
                for (int k = 0; k < channels; ++k) {
                    const png_bytep at = rows[y] + (x * channels + k) * (pic.depth / 8);
                    // For grey with alpha the second channel goes to alpha, index 3; 16-bit
                    // samples are read big-endian.
                    v[grey && k == 1 ? 3 : k] = pic.depth == 16 ? at[0] << 8 | at[1] : at[0];
                }
                if (grey) v[1] = v[2] = v[0];
                if (pic.depth == 8) {
                    content.push_back(static_cast<uint8_t>(v[3]));
                    // The same fold as the fixtures' cases: c + a - 255, never below 0.
                    for (int k = 0; k < 3; ++k) content.push_back(static_cast<uint8_t>(std::max(0, v[k] + v[3] - 255)));
                } else {
                    // 16-bit samples become fractions of 65535; colour minus (1 - alpha), not
                    // below 0, is then multiplied by 255 and truncated.
                    auto fraction = [](int w) { return static_cast<float>(w) / 65535.0f; };
                    const float alpha = fraction(v[3]);
                    content.push_back(static_cast<uint8_t>(alpha * 255.0f));
                    for (int k = 0; k < 3; ++k)
                        content.push_back(
                            static_cast<uint8_t>(std::max(0.0f, fraction(v[k]) - (1.0f - alpha)) * 255.0f));
                }
            }
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return content;
}

// Pictures packed in the buffer of their own rows, whose packed rows are longer (three bytes a
// pixel become four, padded index rows) or shorter (16-bit samples) than the rows they come
// from, and interlaced ones packed apart: the bitmap holds what libpng reads from the file.
TEST(PNGHelperTest, PicturesFromLibpngGiveWhatLibpngReads) {
    struct Case {
        const char* what;
        int width, height, colorType, depth;
        bool interlaced;
        size_t chunkBytes;
    };
    // Chunk sizes of 1000 spread the data over many IDAT chunks; widths 301 and 131 give rows
    // whose byte counts are not multiples of four.
    const Case cases[] = {
        {"RGB 8", 301, 67, PNG_COLOR_TYPE_RGB, 8, false, 1000},
        {"RGB 8, one chunk", 301, 67, PNG_COLOR_TYPE_RGB, 8, false, 1 << 20},
        {"RGB 8 Adam7", 97, 45, PNG_COLOR_TYPE_RGB, 8, true, 1000},
        {"RGBA 8", 203, 31, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 1 << 20},
        {"grey 8", 157, 40, PNG_COLOR_TYPE_GRAY, 8, false, 1 << 20},
        {"grey + alpha 8", 99, 33, PNG_COLOR_TYPE_GA, 8, false, 1000},
        {"palette 8, padded rows", 131, 29, PNG_COLOR_TYPE_PALETTE, 8, false, 1 << 20},
        {"palette 4", 77, 21, PNG_COLOR_TYPE_PALETTE, 4, false, 1000},
        {"RGB 16", 61, 17, PNG_COLOR_TYPE_RGB, 16, false, 1 << 20},
        {"RGBA 16 Adam7", 45, 23, PNG_COLOR_TYPE_RGB_ALPHA, 16, true, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PngPicture pic = libpngPicture(c.width, c.height, c.colorType, c.depth, c.interlaced, c.chunkBytes);
        Decoded d = decode(pic.file);
        ASSERT_EQ(d.png.getWidth(), c.width);
        EXPECT_EQ(d.raw, libpngContent(pic));
    }
}

// The image data inflates in one piece when it is whole and fills the rows exactly; any other
// stream takes zlib's road as before and is read as it always was.
TEST(PNGHelperTest, ImageDataThatDoesNotFillTheRowsExactly) {
    const Bytes rows = {0, 10, 20, 30, 1, 5, 5, 5};  // 3 x 2 grey, the second row filtered Sub
    const Bytes pixels = {255, 10, 10, 10, 255, 20, 20, 20, 255, 30, 30, 30,
                          255, 5,  5,  5,  255, 10, 10, 10, 255, 15, 15, 15};
    auto zlibOf = [](const Bytes& b) {
        uLongf n = compressBound(b.size());
        Bytes z(n);
        compress(z.data(), &n, b.data(), b.size());
        z.resize(n);
        return z;
    };
    Bytes badSum = zlibOf(rows);
    // The last byte of a zlib stream belongs to its Adler-32 checksum.
    badSum.back() ^= 0xFF;
    Bytes longer = rows;
    // One extra row: filter 0 and three samples.
    longer.insert(longer.end(), {0, 1, 2, 3});
    Bytes inBytes;  // one chunk for every byte of the stream
    // Each IDAT chunk holds a single byte of the stream.
    for (uint8_t b : zlibOf(rows)) {
        Bytes c = chunk("IDAT", {b});
        inBytes.insert(inBytes.end(), c.begin(), c.end());
    }
    struct Case {
        const char* what;
        Bytes file;
    };
    const Case cases[] = {
        // Every chunk's CRC holds: the stream's own checksum is not asked for.
        {"wrong Adler-32", png({ihdr(3, 2, 8, 0), chunk("IDAT", badSum)})},
        {"more rows than the picture has", png({ihdr(3, 2, 8, 0), idat(longer)})},
        {"a chunk a byte", png({ihdr(3, 2, 8, 0), inBytes})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gives the same six pixels: the Sub row adds each left neighbour, 5, 5 + 5 =
        // 10, 10 + 5 = 15.
        EXPECT_EQ(decode(c.file).raw, pixels);
    }
}

}  // namespace
