/*
 * Checks how bitmaps are made from files and from movie tags and how they are written back. Local
 * helpers build inputs in the formats involved: PNG chunks with zlib's CRC and compression, small
 * GIFs, and libjpeg-made JPEGs. decodeJpeg checks written JPEG data with libjpeg for size and
 * quantizer values. Tests cover choosing the media kind from the leading bytes, re-encoding JPEGs
 * at write time, the strip-by-strip re-encoder against a whole decode and encode, write-back of
 * read tags with shared tables, instance scaling, header scanning, undecodable data, and spilling
 * data to a file with the movie unchanged.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <jpeglib.h>

#include "flash/api/FlashFile.h"
#include "flash/api/Instance.h"
#include "flash/api/image/JPEGBitmap.h"
#include "flash/api/image/JPEGFileFormat2.h"
#include "flash/api/image/JPEGHelper.h"
#include "flash/api/image/JPEGImageLoader.h"
#include "flash/api/image/LLBitmap.h"
#include "flash/url/FileUrl.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/IOException.h"
#include "flash/util/QEException.h"
#include "flash/util/SpillFile.h"
#include "support/InstallDir.h"
#include "support/JpegMaker.h"
#include "support/MovieBuilder.h"
#include "support/MovieIO.h"
#include "support/SwfCheck.h"

using namespace flash;
using namespace velumo_test;

namespace {

// What libjpeg makes of our JPEG bytes: size and the first two luminance quantizer values.
struct Decoded {
    // All are zero until decodeJpeg fills them. q0 and q1 are the first two entries of quantizer
    // table 0.
    int width = 0, height = 0, q0 = 0, q1 = 0;
};

// Every scanline is decoded so libjpeg walks the whole stream, and only then are the table values
// read.
Decoded decodeJpeg(const std::vector<uint8_t>& jpeg) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, jpeg.data(), jpeg.size());
    jpeg_read_header(&d, TRUE);
    jpeg_start_decompress(&d);
    // One scanline of width times components, reused for every row, since only the decode itself
    // matters.
    std::vector<uint8_t> row(static_cast<size_t>(d.output_width * d.output_components));
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = row.data();
        jpeg_read_scanlines(&d, &r, 1);
    }
    // The quantizer values are copied before jpeg_destroy_decompress releases the tables.
    Decoded out{static_cast<int>(d.output_width), static_cast<int>(d.output_height), d.quant_tbl_ptrs[0]->quantval[0],
                d.quant_tbl_ptrs[0]->quantval[1]};
    // Warnings count recoverable corruption, and written data must produce none.
    EXPECT_EQ(err.num_warnings, 0);
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    return out;
}

// The JPEG data of a written JPEG bitmap tag (after its header and id).
std::vector<uint8_t> writtenData(JPEGBitmap& bitmap) {
    FlashOutput out(64);
    bitmap.write(out);
    Bytes b = out.toBytes();
    // If the low six bits of the header's first byte are 0x3F, the header is long (2 + 4 bytes);
    // otherwise it is 2 bytes. The JPEG data then starts after the 2-byte id, at 8 or 4.
    size_t at = (b[0] & 0x3F) == 0x3F ? 6 : 2;
    return {b.begin() + static_cast<long>(at) + 2, b.end()};
}

// Big-endian data length, the four type letters and the data, then a big-endian CRC-32 computed
// over type and data only.
Bytes chunk(const char* type, const Bytes& data) {
    Bytes typed = cat({Bytes(type, type + 4), data});
    uint32_t crc = static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size())));
    auto be = [](uint32_t v) { return Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; };
    return cat({be(static_cast<uint32_t>(data.size())), typed, be(crc)});
}

// A 1 x 1 PNG of the colour type, zlib-packed by zlib itself.
Bytes makePng(int colorType, const Bytes& pixel, const Bytes& extra = {}) {
    // The single row starts with filter byte 0 before its pixel bytes.
    Bytes raw = cat({u8(0), pixel});
    Bytes z(64);
    uLongf n = z.size();
    // n starts as the buffer size and comes back as the packed length, which the resize applies.
    compress(z.data(), &n, raw.data(), raw.size());
    z.resize(n);
    // Width 1 and height 1 as big-endian words, bit depth 8, the colour type, then compression,
    // filter and interlace all 0.
    Bytes ihdr{0, 0, 0, 1, 0, 0, 0, 1, 8, static_cast<uint8_t>(colorType), 0, 0, 0};
    return cat({Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, chunk("IHDR", ihdr), extra, chunk("IDAT", z),
                chunk("IEND", {})});
}

// A 1 x 1 GIF with two colours, optionally with a transparent colour.
Bytes makeGif(bool transparent) {
    Bytes head{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    Bytes gce{0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00};
    Bytes image{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    // The eight extra bytes go between header and image only in the transparent variant.
    return transparent ? cat({head, gce, image}) : cat({head, image});
}

class BitmapTest : public ::testing::Test {
protected:
    void SetUp() override { dir.init(); }

    // Writes the bytes to a temp file named with the process id and the case name, and remembers
    // the path so TearDown removes it.
    std::string file(const std::string& name, const Bytes& bytes) {
        auto path = std::filesystem::temp_directory_path() / ("velumo-bitmap-" + std::to_string(::getpid()) + name);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        files.push_back(path);
        return path.string();
    }
    void TearDown() override {
        for (const auto& f : files) std::filesystem::remove(f);
    }

    InstallDir dir;
    std::vector<std::filesystem::path> files;
};

}  // namespace

TEST_F(BitmapTest, MediaKindIsDecidedByTheFirstBytes) {
    struct Case {
        const char* what;
        Bytes bytes;
        int tag;  // 0: "unsupMedia"
        int format;
        int colorTableSize;
    } cases[] = {
        {"JPEG", makeJpeg(8, 8), 21, 0, 0},
        {"GIF", makeGif(false), 20, 3, 1},
        {"GIF with a transparent colour", makeGif(true), 36, 3, 1},
        {"true-colour PNG", makePng(2, {10, 20, 30}), 20, 5, -1},
        {"PNG with alpha", makePng(6, {10, 20, 30, 40}), 36, 5, -1},
        {"BMP", Bytes{'B', 'M', 0x3A, 0, 0, 0}, 0, 0, 0},
        {"two bytes", Bytes{0xFF, 0xD8}, 0, 0, 0},
    };
    // Each case goes through a real file and a FileUrl, so the kind is decided from the file's
    // contents.
    for (const auto& c : cases) {
        const std::string path = file(c.what, c.bytes);
        FileUrl url(path);
        if (c.tag == 0) {
            try {
                // Cases with tag 0 must throw unsupMedia with the URL's name as the first
                // parameter. Getting past this call is a failure.
                Bitmap::newBitmap(url);
                ADD_FAILURE() << c.what;
            } catch (const QEException& e) {
                EXPECT_EQ(e.getMessageKey(), "unsupMedia") << c.what;
                EXPECT_EQ(e.getParameters()->at(0), url.getName()) << c.what;
            }
            continue;
        }
        std::shared_ptr<Bitmap> b;
        try {
            b = Bitmap::newBitmap(url);
        } catch (const QEException& e) {
            ADD_FAILURE() << c.what << ": " << e.what();
            continue;
        }
        EXPECT_EQ(b->getTag(), c.tag) << c.what;
        // Lossless results also report their format, colour table size and width. Any other result
        // must be a JPEGBitmap.
        if (auto ll = std::dynamic_pointer_cast<LLBitmap>(b)) {
            EXPECT_EQ(ll->getFormat(), c.format) << c.what;
            EXPECT_EQ(ll->getColorTableSize(), c.colorTableSize) << c.what;
            EXPECT_EQ(ll->getWidth(), 1) << c.what;
        } else {
            EXPECT_TRUE(std::dynamic_pointer_cast<JPEGBitmap>(b)) << c.what;
        }
    }
}

// A JPEG from a file is re-encoded when written, at quality factor 62 unless re-encoded before;
// libjpeg decodes what we write.
TEST_F(BitmapTest, JPEGFromAFileIsReEncodedWhenWritten) {
    FlashBuffer fob(makeJpeg(20, 10));
    auto bitmap = JPEGBitmap::newJPEGBitmap(fob);
    EXPECT_FALSE(bitmap->isReadyToGen());
    // The write inside writtenData is what triggers the re-encoding.
    Decoded d = decodeJpeg(writtenData(*bitmap));
    EXPECT_EQ(d.width, 20);
    EXPECT_EQ(d.height, 10);
    // Factor 62 scales by 76%: 16 -> 12 and 11 -> 8.
    EXPECT_EQ(d.q0, 12);
    EXPECT_EQ(d.q1, 8);
    // Written once more, it is not re-encoded again.
    EXPECT_EQ(writtenData(*bitmap), writtenData(*bitmap));

    // A second bitmap from the same buffer, this time re-encoded explicitly.
    auto other = JPEGBitmap::newJPEGBitmap(fob);
    EXPECT_EQ(other->getWidth(), 20);  // bounds from the data before re-encoding
    // Quality 0.5 maps to factor 50 (0.5 × 50 + 25, the mapping the row-by-row test uses), which
    // leaves the tables as they are.
    other->processImage(0.5f);
    EXPECT_TRUE(other->isReadyToGen());
    // The quality of that re-encoding is kept.
    EXPECT_EQ(other->getPreviousQuality(), 0.5f);
    EXPECT_EQ(other->getBounds(), Rect(0, 0, 20, 10));
    EXPECT_EQ(decodeJpeg(writtenData(*other)).q0, 16);  // factor 50: the tables as they are
}

TEST_F(BitmapTest, AskingForTheBoundsOfAReadJPEGMakesItReEncode) {
    Bytes jpeg = makeJpeg(16, 16);
    Bytes swf = TagList().tag(21, cat({u16(1), jpeg})).end().movie(1);
    auto movie = readMovie(swf);
    auto bitmap = std::dynamic_pointer_cast<JPEGBitmap>(movie->getDefsByID().get(1));
    ASSERT_TRUE(bitmap);
    // A JPEG read from a tag is ready to generate and writes back its own bytes.
    EXPECT_TRUE(bitmap->isReadyToGen());
    EXPECT_EQ(writtenData(*bitmap), jpeg);
    // Asking for a dimension scans the header, which clears ready-to-generate (see the comment
    // below).
    EXPECT_EQ(bitmap->getHeight(), 16);
    EXPECT_FALSE(bitmap->isReadyToGen());  // a start-of-frame marker, three components or not
    Bytes again = writtenData(*bitmap);
    EXPECT_NE(again, jpeg);
    // The next write re-encodes at the default factor and gives 12, as for a file.
    EXPECT_EQ(decodeJpeg(again).q0, 12);
}

// A JPEG of a photo-like picture as libjpeg makes it in other forms than makeJpeg's: grey or
// colour, 4:4:4 or 4:2:0, progressive or not.
Bytes jpegOf(int width, int height, int components, bool subsampled, bool progressive) {
    Bytes pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(components));
    uint32_t seed = 7;
    for (size_t i = 0; i < pixels.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        // A gradient by byte index plus the seed's top four bits (0 to 15). Sums above 255 wrap in
        // the cast to uint8_t.
        pixels[i] = static_cast<uint8_t>(i * 3 / static_cast<size_t>(components) % 251 + (seed >> 28));
    }
    // Quality 85, with the component count, subsampling and progressive flag as given.
    return makeJpeg(pixels.data(), width, height, 85, {components, subsampled, progressive});
}

// Re-encoding takes the decoder's rows straight into the encoder, a strip at a time: the bytes
// must be those of the whole picture decoded and then encoded, whatever the size (strips cut
// short, odd rows and columns, one-pixel pictures), and data that fails one way fails the other.
TEST_F(BitmapTest, ReEncodingRowByRowGivesTheBytesOfTheWholePicture) {
    const Bytes photo = jpegOf(333, 250, 3, true, false);
    const struct {
        const char* what;
        Bytes jpeg;
    } cases[] = {
        {"4:2:0 photo, 333 x 250", photo},
        {"4:4:4", jpegOf(64, 48, 3, false, false)},
        {"progressive", jpegOf(120, 97, 3, true, true)},
        {"grey", jpegOf(31, 17, 1, false, false)},
        {"1 x 1", jpegOf(1, 1, 3, true, false)},
        {"1 x 40", jpegOf(1, 40, 3, true, false)},
        {"40 x 1", jpegOf(40, 1, 3, true, false)},
        {"17 x 17", jpegOf(17, 17, 3, true, false)},
        {"cut short", Bytes(photo.begin(), photo.begin() + static_cast<std::ptrdiff_t>(photo.size() / 2))},
        {"header only", Bytes(photo.begin(), photo.begin() + 700)},
        {"not a JPEG", Bytes{0xFF, 0xD8, 0x00, 0x01, 0x02}},
    };
    for (const auto& c : cases) {
        // Each case runs at the lowest, a middle and the highest quality.
        for (float quality : {0.0f, 0.8f, 1.0f}) {
            Bytes whole;
            std::string error;
            try {
                JPEGFileFormat2 encoder;
                // The factor processImage derives from a quality: 0.0 gives 25, 0.8 gives 65, 1.0
                // gives 75.
                encoder.encoderQFactor = static_cast<int>(quality * 50.0f) + 25;
                // The reference result is the whole picture loaded at once and then encoded.
                whole = encoder.unloadIntoBytes(JPEGImageLoader::load(c.jpeg));
            } catch (const IOException& e) {
                error = e.what();
            }
            FlashBuffer fob(c.jpeg);
            auto bitmap = JPEGBitmap::newJPEGBitmap(fob);
            if (error.empty()) {
                bitmap->processImage(quality);
                // The strip-by-strip result must match the reference byte for byte.
                EXPECT_EQ(bitmap->getData().getBytes(), whole) << c.what << " at " << quality;
                // The reference decodes to the source width.
                EXPECT_EQ(decodeJpeg(whole).width, JPEGImageLoader::load(c.jpeg).width) << c.what;
            } else {
                try {
                    bitmap->processImage(quality);
                    ADD_FAILURE() << c.what << ": re-encoded, where the whole decode failed with " << error;
                } catch (const QEException& e) {
                    EXPECT_EQ(e.getMessageKey(), "invlJPEG") << c.what;
                    EXPECT_EQ(e.getParameters(), QEException::Parameters{error}) << c.what;
                }
                // A failed re-encoding leaves the data as read and the bitmap not ready.
                EXPECT_EQ(bitmap->getData().getBytes(), c.jpeg) << c.what;
                EXPECT_FALSE(bitmap->isReadyToGen()) << c.what;
            }
        }
    }
}

// Read bitmap tags come back with their bytes and renewed ids; shared tables only before the
// DefineBits bitmaps that use them; lossless tags always with the long header.
TEST_F(BitmapTest, ReadBitmapTagsWriteBack) {
    Bytes tables{0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x02, 0xFF, 0xD9};
    // Only a frame header: the checker reads no more of it.
    Bytes abbreviated{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01,
                      0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
    // The u32 17 is the length of abbreviated, where the zlib data that follows begins.
    Bytes jpeg3 = cat({u32(17), abbreviated, Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}});
    // Format 5, 1 × 1, then zlib data.
    Bytes lossless5 =
        cat({u8(5), u16(1), u16(1), Bytes{0x78, 0x9C, 0x63, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01}});
    // Format 3, 1 × 1, a colour table size byte of 0, then zlib data.
    Bytes lossless3 = cat({u8(3), u16(1), u16(1), u8(0),
                           Bytes{0x78, 0x9C, 0x63, 0x60, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x07, 0x00, 0x01}});
    Bytes withTables = TagList()
                           .tag(6, cat({u16(3), abbreviated}))  // before the tables: no dependency
                           .tag(8, tables)
                           .tag(6, cat({u16(4), abbreviated}))
                           .tag(35, cat({u16(5), jpeg3}))
                           .tag(20, cat({u16(6), lossless5}))
                           .tag(36, cat({u16(7), lossless3}))
                           .place(4, 1)
                           .place(3, 2)
                           .place(5, 3)
                           .place(6, 4)
                           .place(7, 5)
                           .showFrame()
                           .end()
                           .movie(1);
    Bytes out = writeMovie(*readMovie(withTables));
    auto result = SwfCheck::checkMovie(out);
    ASSERT_TRUE(result.ok) << result.error;
    // The tables move ahead of the first bitmap written. Each bitmap comes just before its
    // placement, in placement order, so id 4 is written before id 3.
    EXPECT_EQ(SwfCheck::tagTypes(result.tags()),
              (std::vector<std::string>{"DefineJpegTables", "DefineBitmap", "PlaceObject", "DefineBitmap",
                                        "PlaceObject", "DefineBitmap", "PlaceObject", "DefineBitmap", "PlaceObject",
                                        "DefineBitmap", "PlaceObject", "ShowFrame"}))
        << result.json;
    // Tag by tag: code, long header, body after the id.
    struct Tag {
        int code;
        bool longForm;
        Bytes body;
    };
    std::vector<Tag> tags;
    // Walks the written tags from byte 21, where the tags of movies built this way begin, until
    // fewer than two bytes remain.
    for (size_t at = 21; at + 2 <= out.size();) {
        int head = out[at] | out[at + 1] << 8;
        // The low six bits hold the length. 0x3F marks a long header whose length follows in four
        // bytes, of which three are read here.
        size_t len = static_cast<size_t>(head & 0x3F);
        at += 2;
        bool longForm = len == 0x3F;
        if (longForm) {
            len = out[at] | out[at + 1] << 8 | out[at + 2] << 16;
            at += 4;
        }
        tags.push_back({head >> 6, longForm,
                        Bytes(out.begin() + static_cast<long>(at), out.begin() + static_cast<long>(at + len))});
        at += len;
    }
    // The twelve listed tags plus the end tag.
    ASSERT_EQ(tags.size(), 13u);
    EXPECT_EQ(tags[0].code, 8);
    EXPECT_EQ(tags[0].body, tables);
    const int codes[] = {6, 6, 35, 20, 36};
    const Bytes* bodies[] = {&abbreviated, &abbreviated, &jpeg3, &lossless5, &lossless3};
    for (int i = 0; i < 5; ++i) {
        // Bitmaps sit at the odd indices 1 to 9, each followed by its placement.
        const Tag& t = tags[static_cast<size_t>(1 + 2 * i)];
        EXPECT_EQ(t.code, codes[i]) << i;
        // Lossless tags always take the long header even though these bodies are small; the JPEG
        // tags keep the short one.
        EXPECT_EQ(t.longForm, codes[i] == 20 || codes[i] == 36) << i;
        // The first two bytes are the renewed id and are not compared.
        EXPECT_EQ(Bytes(t.body.begin() + 2, t.body.end()), *bodies[i]) << i;
    }
    // The first DefineBits had no tables before it, so it names none.
    auto movie = readMovie(withTables);
    // Id 3 came before the tables, so it has none; id 4 refers to them.
    EXPECT_FALSE(std::dynamic_pointer_cast<JPEGBitmap>(movie->getDefsByID().get(3))->getJPEGTables());
    EXPECT_TRUE(std::dynamic_pointer_cast<JPEGBitmap>(movie->getDefsByID().get(4))->getJPEGTables());
}

TEST_F(BitmapTest, NewInstanceScalesAndCentres) {
    // A 100 × 50 bitmap, whose bounds come out as 2000 × 1000, twenty units per pixel.
    auto bitmap = std::make_shared<LLBitmap>();
    bitmap->setWidth(100);
    bitmap->setHeight(50);
    struct Case {
        bool scale, center;
        double sx, sy;
        int tx, ty;
    } cases[] = {{false, false, 1, 1, 0, 0},
                 {true, false, 2, 2, 0, 0},
                 {true, true, 2, 2, -2000, -1000},
                 {false, true, 1, 1, -1000, -500}};
    for (const auto& c : cases) {
        // The target box is 4000 × 2000. Scaling fits the 2000 × 1000 bounds by a factor of 2.
        // Centring moves by minus half the resulting size: -2000, -1000 when scaled and -1000,
        // -500 when not.
        auto inst = bitmap->newInstance(4000, 2000, c.scale, c.center);
        ASSERT_TRUE(inst->matrix);
        EXPECT_EQ(inst->matrix->getScaleX(), c.sx);
        EXPECT_EQ(inst->matrix->getScaleY(), c.sy);
        EXPECT_EQ(inst->matrix->getTranslateX(), c.tx);
        EXPECT_EQ(inst->matrix->getTranslateY(), c.ty);
        // The definition's bounds stay the same whatever the instance matrix.
        EXPECT_EQ(inst->def->getBounds(), Rect(0, 0, 2000, 1000));
    }
}

TEST_F(BitmapTest, HeaderScan) {
    struct Case {
        const char* what;
        Bytes data;
        // type is 0 when a frame header is found and 1 when the scan ends without one.
        int type, width, height, comps;
        bool fails;
    } cases[] = {
        {"SOF0 after an APP0",
         {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x32, 0x00, 0x64, 0x03},
         0,
         100,
         50,
         3,
         false},
        {"progressive", {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0x02, 0x00, 0x03, 0x01}, 0, 3, 2, 1, false},
        {"no frame", {0xFF, 0xD8, 0xFF, 0xD9}, 1, 0, 0, 0, false},
        {"length field beyond the data", {0xFF, 0xD8, 0xFF, 0xE0, 0x00}, 0, 0, 0, 0, true},
        {"frame header cut", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08}, 0, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        if (c.fails) {
            // Length fields or frame headers that run past the data throw instead of being read
            // beyond it.
            EXPECT_THROW(JPEGHelper::getInfo(c.data.data(), 0, static_cast<int>(c.data.size())), QEException) << c.what;
            continue;
        }
        // The frame header stores height before width. In the first case 0x0032 gives height 50,
        // 0x0064 gives width 100, and there are 3 components.
        auto info = JPEGHelper::getInfo(c.data.data(), 0, static_cast<int>(c.data.size()));
        ASSERT_TRUE(info) << c.what;
        EXPECT_EQ(info->type, c.type) << c.what;
        EXPECT_EQ(info->width, c.width) << c.what;
        EXPECT_EQ(info->height, c.height) << c.what;
        EXPECT_EQ(info->num_comps, c.comps) << c.what;
    }
    // A DefineBitsJPEG3 body starts with its alpha offset: no size can be taken from it.
    auto movie = readMovie(TagList().tag(35, cat({u16(1), u32(4), Bytes{0xFF, 0xD8, 0xFF, 0xD9}})).end().movie(1));
    auto bitmap = std::dynamic_pointer_cast<Bitmap>(movie->getDefsByID().get(1));
    ASSERT_TRUE(bitmap);
    // So asking for the width throws.
    EXPECT_THROW(bitmap->getWidth(), QEException);
}

// A broken header, and a real file cut short (whose missing rows libjpeg would make up: a few
// hostile bytes could declare a huge image).
TEST_F(BitmapTest, UndecodableJPEGFailsAndStaysUnchanged) {
    Bytes full = makeJpeg(64, 64);
    for (const Bytes& broken :
         {Bytes{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03, 0xFF, 0xD9},
          Bytes(full.begin(), full.end() - 200)}) {
        FlashBuffer fob(broken);
        auto bitmap = JPEGBitmap::newJPEGBitmap(fob);
        // Re-encoding fails with the library error, and the bytes and ready state stay as they
        // were.
        EXPECT_THROW(bitmap->processImage(0.8f), QEException);
        EXPECT_EQ(bitmap->getData().getBytes(), broken);
        EXPECT_FALSE(bitmap->isReadyToGen());
        FlashOutput out(64);
        // Writing tries the re-encoding again and fails the same way.
        EXPECT_THROW(bitmap->write(out), QEException);
    }
}

// Bitmap data moved to a spill file comes back byte for byte: the movie streamed from an output
// that keeps the pieces, the movie written whole, and the data asked for, all as before the
// move. Large and small bitmaps, a sprite and a frame after the bitmaps make the pieces stand
// between bytes that are patched after them.
TEST_F(BitmapTest, SpilledBitmapsWriteTheSameMovie) {
    // 360000 bytes of repeatable noise. Only the first 100000 are packed for the lossless bitmaps,
    // and all of it feeds the 400 × 300 photo.
    Bytes noise(400 * 300 * 3);
    uint32_t seed = 1;
    for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
    Bytes packed(compressBound(100000));
    uLongf n = packed.size();
    ASSERT_EQ(compress2(packed.data(), &n, noise.data(), 100000, 9), Z_OK);
    packed.resize(n);
    const Bytes large = cat({u8(5), u16(125), u16(200), packed});  // 125 x 200 x 4 bytes of noise
    const Bytes small =
        cat({u8(5), u16(1), u16(1), Bytes{0x78, 0x9C, 0x63, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01}});
    const Bytes photo = makeJpeg(noise.data(), 400, 300, 90);
    // A sprite whose one frame places id 3, so sprite bytes lie between the bitmaps and the
    // frames.
    TagList inner;
    inner.place(3, 1).showFrame().end();
    const Bytes swf = TagList()
                          .tag(20, cat({u16(1), large}))
                          .tag(36, cat({u16(2), small}))
                          .tag(21, cat({u16(3), photo}))
                          .tag(20, cat({u16(4), large}))
                          .sprite(5, 1, inner)
                          .place(1, 1)
                          .place(5, 2)
                          .showFrame()
                          .place(2, 3)
                          .place(4, 4)
                          .showFrame()
                          .end()
                          .movie(2);
    auto movie = readMovie(swf);
    auto jpeg = std::dynamic_pointer_cast<JPEGBitmap>(movie->getDefsByID().get(3));
    // Re-encoding now fixes the bytes that spilling will move and that the movie will write.
    jpeg->prepareToWrite();
    const Bytes prepared = jpeg->getData().getBytes();
    // The prepared JPEG must be above the spill threshold so it is moved.
    ASSERT_GT(prepared.size(), Bitmap::SPILL_LEAST);
    // Reference bytes, taken before anything is spilled.
    const Bytes expected = writeMovie(*movie);

    auto spill = SpillFile::create();
    std::vector<bool> moved;
    for (int id = 1; id <= 4; ++id)
        moved.push_back(std::dynamic_pointer_cast<Bitmap>(movie->getDefsByID().get(id))->spill(*spill));
    // All but the 1 × 1 bitmap (id 2) are moved to the spill file.
    EXPECT_EQ(moved, (std::vector<bool>{true, false, true, true}));

    // The output itself must stay under 1000 bytes while its movie size covers the whole movie,
    // spilled pieces included.
    const auto out = movie->generate(true);
    EXPECT_LT(out->getSize(), 1000);
    EXPECT_EQ(out->movieSize(), static_cast<int64_t>(expected.size()));
    Bytes streamed;
    // Returning true asks for the next run, and the runs joined must equal the reference.
    ASSERT_TRUE(out->writeChunks([&](std::span<const uint8_t> run) {
        streamed.insert(streamed.end(), run.begin(), run.end());
        return true;
    }));
    EXPECT_EQ(streamed, expected);
    // A callback that returns false stops the write, and writeChunks reports it.
    EXPECT_FALSE(out->writeChunks([](std::span<const uint8_t>) { return false; }));

    // Writing whole after spilling, and asking for the data, give the same bytes as before. The
    // second write shows that the first left the spilled data intact.
    EXPECT_EQ(writeMovie(*movie), expected);
    auto first = std::dynamic_pointer_cast<LLBitmap>(movie->getDefsByID().get(1));
    EXPECT_EQ(first->getZLibData().getBytes(), packed);
    EXPECT_EQ(jpeg->getData().getBytes(), prepared);
    EXPECT_EQ(writeMovie(*movie), expected);
}
