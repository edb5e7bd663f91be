/*
 * Drives GIFHelper over GIF fixture files and byte-edited copies of them. decode reads a file
 * through a FlashBuffer, inflates the zlib data the helper produces and splits it into the colour
 * table and the index rows, checking on the way that the padding after each row is zero. The tests
 * compare sizes, table size and alpha, the indices against the shared sample pattern and the table
 * against paletteEntry. errorOf turns an IOException into its message, so broken files are checked
 * by their text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/api/image/GIFHelper.h"
#include "flash/util/FlashBuffer.h"
#include "flash/util/IOException.h"
#include "flash/api/image/CodecFixtures.h"

using namespace flash;
using codecs::readFixture;
using codecs::sample;

namespace {

struct Decoded {
    GIFHelper gif;
    std::vector<uint8_t> table;   // colour table as written
    std::vector<uint8_t> pixels;  // index rows without their padding
    // Zero bytes added after each row of width indices to reach a multiple of four, so 0 to 3.
    int padding = 0;
};

Decoded decode(const std::vector<uint8_t>& file) {
    Decoded d;
    FlashBuffer fob(file);
    d.gif.doRead(fob);
    auto raw = codecs::inflateAll(d.gif.getZlibData());
    size_t entry = d.gif.isAlpha() ? 4 : 3;
    // getColorTableSize is the entry count less one, so four RGB entries give 3 * (3 + 1) = 12
    // bytes and four RGBA entries 16.
    size_t tableBytes = entry * static_cast<size_t>(d.gif.getColorTableSize() + 1);
    int w = d.gif.getWidth();
    int h = d.gif.getHeight();
    // For w = 5 the padding is 3 and each row takes 8 bytes; for w = 8 it is 0.
    d.padding = w % 4 == 0 ? 0 : 4 - w % 4;
    // The inflated data must be exactly the table and the padded rows; the min on the next line
    // keeps a short stream from reading past its end.
    EXPECT_EQ(raw.size(), tableBytes + static_cast<size_t>((w + d.padding) * h));
    d.table.assign(raw.begin(), raw.begin() + static_cast<long>(std::min(tableBytes, raw.size())));
    for (int y = 0; y < h; ++y) {
        size_t row = tableBytes + static_cast<size_t>(y * (w + d.padding));
        for (int x = 0; x < w + d.padding; ++x) {
            if (x < w)
                d.pixels.push_back(raw.at(row + static_cast<size_t>(x)));
            else
                EXPECT_EQ(raw.at(row + static_cast<size_t>(x)), 0) << "padding byte";
        }
    }
    return d;
}

// An IOException gives its text and a file that decodes gives "decoded"; any other exception, such
// as the runtime_error inflateAll throws for a stream that is not zlib, leaves this function.
std::string errorOf(const std::vector<uint8_t>& file) {
    try {
        decode(file);
    } catch (const IOException& e) {
        return e.what();
    }
    return "decoded";
}

// Files written by an encoder made from the GIF standard alone; indices follow the shared pattern.
TEST(GIFHelperTest, DecodesIndependentlyEncodedFiles) {
    struct Case {
        const char* file;
        int width, height, levels, tableEntries;
    };
    // Heights 1, 2 and 4 of the interlaced files leave at least one of the four GIF interlace
    // passes without rows; height 5 and 13 fill all four.
    const Case cases[] = {
        {"gif87-5x3.gif", 5, 3, 4, 4},
        {"gif-3x4-pad.gif", 3, 4, 8, 8},
        {"gif-interlaced-7x13.gif", 7, 13, 16, 16},
        {"gif-interlaced-3x1.gif", 3, 1, 4, 4},
        {"gif-interlaced-3x2.gif", 3, 2, 4, 4},
        {"gif-interlaced-3x4.gif", 3, 4, 4, 4},
        {"gif-interlaced-3x5.gif", 3, 5, 4, 4},
        {"gif-no-global-table.gif", 6, 2, 256, 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Decoded d = decode(readFixture(c.file));
        ASSERT_EQ(d.gif.getWidth(), c.width);
        ASSERT_EQ(d.gif.getHeight(), c.height);
        EXPECT_EQ(d.gif.getColorTableSize(), c.tableEntries - 1);
        EXPECT_FALSE(d.gif.isAlpha());
        std::vector<uint8_t> expected;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) expected.push_back(static_cast<uint8_t>(sample(x, y, 0, c.levels)));
        EXPECT_EQ(d.pixels, expected);
        // The 256-entry file has no global table, so its colours are not paletteEntry's; they are
        // checked in ColourTables.
        if (c.tableEntries != 256) {
            for (int i = 0; i < c.tableEntries; ++i) {
                auto rgb = codecs::paletteEntry(i);
                EXPECT_EQ(std::vector<uint8_t>(d.table.begin() + 3 * i, d.table.begin() + 3 * i + 3),
                          std::vector<uint8_t>(rgb.begin(), rgb.end()));
            }
        }
    }
}

TEST(GIFHelperTest, ColourTables) {
    // Without a global table the 16 default colours repeat over 256 entries.
    Decoded none = decode(readFixture("gif-no-global-table.gif"));
    // 256 entries of three bytes each.
    ASSERT_EQ(none.table.size(), 768u);
    // Entry 7 (bytes 21 to 23) and entry 16 + 7 hold the same colour, which shows the repeat every
    // 16 entries.
    EXPECT_EQ(std::vector<uint8_t>(none.table.begin() + 21, none.table.begin() + 24),
              (std::vector<uint8_t>{200, 200, 200}));
    EXPECT_EQ(std::vector<uint8_t>(none.table.begin() + 3 * 16 + 21, none.table.begin() + 3 * 16 + 24),
              (std::vector<uint8_t>{200, 200, 200}));
    EXPECT_EQ(std::vector<uint8_t>(none.table.begin() + 3 * 255, none.table.end()),
              (std::vector<uint8_t>{255, 255, 255}));

    // A transparent index gives RGBA entries with that entry all zero.
    Decoded t = decode(readFixture("gif-transparent.gif"));
    EXPECT_TRUE(t.gif.isAlpha());
    // Four RGBA entries of four bytes each.
    ASSERT_EQ(t.table.size(), 16u);
    for (int i = 0; i < 4; ++i) {
        auto rgb = codecs::paletteEntry(i);
        std::vector<uint8_t> want =
            i == 2 ? std::vector<uint8_t>{0, 0, 0, 0} : std::vector<uint8_t>{rgb[0], rgb[1], rgb[2], 255};
        EXPECT_EQ(std::vector<uint8_t>(t.table.begin() + 4 * i, t.table.begin() + 4 * i + 4), want) << i;
    }

    // A local table replaces the colours (here reversed) but keeps the global count.
    Decoded local = decode(readFixture("gif-local-table.gif"));
    // Three means four entries, the count of the global table.
    EXPECT_EQ(local.gif.getColorTableSize(), 3);
    auto last = codecs::paletteEntry(3);
    EXPECT_EQ(std::vector<uint8_t>(local.table.begin(), local.table.begin() + 3),
              std::vector<uint8_t>(last.begin(), last.end()));
}

TEST(GIFHelperTest, AnimationGivesFirstFrameWithLaterTransparency) {
    Decoded d = decode(readFixture("gif-animated.gif"));
    // The transparent index comes from a block after the first frame, while the pixels are the
    // first frame's: 16 indices of a 4-wide pattern with four levels.
    EXPECT_EQ(d.gif.getTransparentIndex(), 1);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(d.pixels[i], sample(i % 4, i / 4, 0, 4));
}

TEST(GIFHelperTest, CodeTableFullStopsDecodingAndClearCodesDoNot) {
    // 6400 indices from a linear congruential generator, each below 251; the cleared file must
    // reproduce the whole sequence.
    std::vector<uint8_t> noise;
    uint32_t v = 1;
    for (int i = 0; i < 80 * 80; ++i) {
        v = (v * 1103515245u + 12345u) & 0x7FFFFFFFu;
        noise.push_back(static_cast<uint8_t>((v >> 16) % 251));
    }

    EXPECT_EQ(decode(readFixture("gif-noise-cleared.gif")).pixels, noise);

    // Without a clear code the decoder stops once the table is full; the rest stays colour 0.
    Decoded full = decode(readFixture("gif-table-full.gif"));
    // Length of the matching prefix: the bounds say decoding stopped after more than 3000 pixels
    // and more than 500 before the end.
    size_t same = 0;
    while (same < noise.size() && full.pixels[same] == noise[same]) ++same;
    EXPECT_GT(same, 3000u);
    EXPECT_LT(same, noise.size() - 500);
    // ASSERT ends the loop at the first non-zero pixel, so one bad file gives one failure rather
    // than thousands.
    for (size_t i = same; i < noise.size(); ++i) ASSERT_EQ(full.pixels[i], 0) << i;
}

TEST(GIFHelperTest, SignatureAndAspectByte) {
    auto gif87 = readFixture("gif87-5x3.gif");
    // In a GIF87a file this byte must be zero, so the file is refused.
    gif87[12] = 49;  // aspect ratio byte
    EXPECT_EQ(errorOf(gif87), "Warning ! GIF input : corrupt GIF file (screen descriptor)");
    auto gif89 = gif87;
    // Byte 4 is the version digit: as 89a the same aspect byte is accepted.
    gif89[4] = '9';
    EXPECT_EQ(errorOf(gif89), "decoded");
    auto bad = gif87;
    // A wrong first signature byte gives the signature error, not the descriptor one.
    bad[0] = 'J';
    EXPECT_EQ(errorOf(bad), "Warning ! GIF input : not a GIF file");
}

TEST(GIFHelperTest, MalformedFilesFailWithIOException) {
    const auto good = readFixture("gif-interlaced-7x13.gif");
    // Every cut before the trailer is an error, never a crash or a partial bitmap.
    for (size_t n = 0; n + 1 < good.size(); ++n) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_NE(errorOf(cut), "decoded") << n;
    }

    auto withBlock = [&](std::vector<uint8_t> tail) {
        // 13 bytes of signature and screen descriptor plus the 16-entry global table of 48 bytes;
        // the tail is read as the next block.
        std::vector<uint8_t> f(good.begin(), good.begin() + 13 + 48);  // header and table
        f.insert(f.end(), tail.begin(), tail.end());
        return f;
    };
    EXPECT_EQ(errorOf(withBlock({0x2a})), "Warning ! GIF input : Unknown block type (0x2a)");
    EXPECT_EQ(errorOf(withBlock({0x3b})), "Warning ! GIF input : no image data found in GIF file");
    // Huge sizes are refused before the pixels are allocated.
    EXPECT_NE(errorOf(withBlock({0x2c, 0, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 0, 2, 2, 0x4c, 0x01, 0, 0x3b})), "decoded");
    EXPECT_NE(errorOf(withBlock({0x2c, 0, 0, 0, 0, 0x00, 0x40, 0x00, 0x40, 0, 2, 2, 0x4c, 0x01, 0, 0x3b})), "decoded");
    // Code sizes the 12-bit code table cannot hold.
    EXPECT_NE(errorOf(withBlock({0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0, 12, 2, 0, 0, 0x3b})), "decoded");
    // A raster that ends before its end code.
    EXPECT_EQ(errorOf(withBlock({0x2c, 0, 0, 0, 0, 4, 0, 4, 0, 0, 3, 1, 0x08, 0, 0x3b})),
              "Warning ! GIF input : image data ends before its end code");
    // Minimum code size 2 starts codes at 2 + 1 = 3 bits, so the mask is 2^3 - 1 = 7, and the
    // raster here is one byte long.
    EXPECT_EQ(errorOf(withBlock({0x2c, 0, 0, 0, 0, 4, 0, 4, 0, 0, 2, 1, 0x04, 0, 0x3b})),
              "Warning ! GIF input : short raster ?  raster.length = 1, codeSize = 3, readMask = 7");
}

}  // namespace
