#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "generator/GenerationFixture.h"
#include "flash/api/image/Bitmap.h"
#include "generator/kvgenerate.h"
#include "support/InstallDir.h"
#include "support/JpegMaker.h"
#include "support/MovieBuilder.h"
#include "support/SwfCheck.h"

namespace {

using generatortest::contains;
using velumo_test::Bytes;
using velumo_test::cat;
using velumo_test::TagList;
using velumo_test::u16;

// A 1 x 1 GIF, optionally with a transparent colour.
std::string gif(bool transparent = false) {
    std::string head{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, '\x80', 0, 0, '\xFF', '\xFF', '\xFF', 0, 0, 0};
    std::string gce{'\x21', '\xF9', 4, 1, 0, 0, 0, 0};
    std::string image{'\x2C', 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, '\x44', 1, 0, '\x3B'};
    return head + (transparent ? gce : "") + image;
}

// A 16 x 8 colour JPEG made by libjpeg.
std::string jpeg() {
    const auto bytes = velumo_test::makeJpeg(16, 8);
    return std::string(bytes.begin(), bytes.end());
}

// MPEG-1 Layer III frames at 128 kbit/s and 44.1 kHz (417 bytes each), joint stereo.
std::string mp3(int frames) {
    std::string f(417, '\0');
    f[0] = '\xFF';
    f[1] = '\xFB';
    f[2] = '\x90';
    f[3] = '\x40';
    std::string out;
    for (int i = 0; i < frames; ++i) out += f;
    return out;
}

const Json* find(const Json& tags, const std::string& type, int nth = 0) {
    for (const Json& t : tags.items())
        if (t["type"].str() == type && nth-- == 0) return &t;
    return nullptr;
}

int count(const Json& tags, const std::string& type) {
    int n = 0;
    for (const Json& t : tags.items()) n += t["type"].str() == type;
    return n;
}

const Json* byId(const Json& tags, long long id) {
    for (const Json& t : tags.items())
        if (t.has("id") && t["id"].integer() == id) return &t;
    return nullptr;
}

// The clip placed under a name in a tag list, and the bitmap its shape shows.
const Json* clip(const Json& all, const Json& tags, const std::string& name) {
    for (const Json& t : tags.items())
        if (t["type"].str() == "PlaceObject" && t["name"].str() == name) return byId(all, t["characterId"].integer());
    return nullptr;
}

// A PNG of width x height noise pixels (RGB, seeded), and the ARGB pixels a lossless bitmap of
// it holds: too noisy to pack small, so its bitmap data is large.
struct noisepng {
    std::string file;
    Bytes argb;
};

noisepng noise(int width, int height, uint32_t seed) {
    Bytes raw;
    noisepng out;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width * 3; ++x) {
            seed = seed * 1103515245u + 12345u;
            const auto v = static_cast<uint8_t>(seed >> 24);
            if (x % 3 == 0) out.argb.push_back(255);
            raw.push_back(v);
            out.argb.push_back(v);
        }
    }
    Bytes z(compressBound(static_cast<uLong>(raw.size())));
    uLongf n = z.size();
    compress(z.data(), &n, raw.data(), static_cast<uLong>(raw.size()));
    z.resize(n);
    auto be = [](uint32_t v) { return Bytes{uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; };
    auto chunk = [&](const char* type, const Bytes& data) {
        Bytes typed = velumo_test::cat({Bytes(type, type + 4), data});
        return velumo_test::cat({be(static_cast<uint32_t>(data.size())), typed,
                                 be(static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))))});
    };
    const Bytes ihdr =
        velumo_test::cat({be(static_cast<uint32_t>(width)), be(static_cast<uint32_t>(height)), Bytes{8, 2, 0, 0, 0}});
    const Bytes png = velumo_test::cat(
        {Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, chunk("IHDR", ihdr), chunk("IDAT", z), chunk("IEND", {})});
    out.file.assign(png.begin(), png.end());
    return out;
}

Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes inflated(const Bytes& z, size_t size) {
    Bytes out(size + 1);
    uLongf n = out.size();
    EXPECT_EQ(uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size())), Z_OK);
    out.resize(n);
    return out;
}

class MediaObjectsTest : public generatortest::GenerationTest {
protected:
    void useTemplate(bool withExports) const {
        GenerationTest::useTemplate(generatortest::templateMovie({.exportPages = withExports}));
    }

    SwfCheck::Result generate(kvgenerate& g, const std::string& generated) const {
        SwfCheck::Result result = GenerationTest::generate(g, generated);
        EXPECT_TRUE(result.ok) << result.error;
        return result;
    }
};

}  // namespace

// One file named twice (once with a trailing blank) is one bitmap shown by two clips; the
// second is taken from the cache without a "Found one image" line. C centres the bitmap.
TEST_F(MediaObjectsTest, OneFileUsedTwiceIsOneBitmap) {
    media("a.gif", gif(true));
    kvgenerate g;
    auto r = generate(g, "one=a.gif\r\none_GS=7;q;pages;4;0;c\r\ntwo=a.gif \r\ntwo_GS=7;q\r\n");
    const Json& tags = r.tags();
    EXPECT_EQ(count(tags, "DefineBitmap"), 1) << r.json;
    const Json* bitmap = find(tags, "DefineBitmap");
    ASSERT_TRUE(bitmap);
    EXPECT_EQ((*bitmap)["width"].integer(), 1) << r.json;
    std::string found = "log : Found one image : ";
    EXPECT_EQ(g.log.find(found), g.log.rfind(found)) << g.log;
    EXPECT_FALSE(contains(g.log, "log : Using compression ratio : 0.8 ")) << g.log;  // GIFs are not re-encoded

    // "one" sits in the first frame of "pages" at depth 4, centred; "two" in the insertion frame.
    const Json* pages = clip(tags, tags, "pages");
    ASSERT_TRUE(pages);
    const Json* one = clip(tags, (*pages)["tags"], "one");
    const Json* area = clip(tags, tags, "moviearea");
    ASSERT_TRUE(area);
    const Json* two = clip(tags, (*area)["tags"], "two");
    ASSERT_TRUE(one && two) << r.json;
    for (const Json* c : {one, two}) {
        const Json* place = find((*c)["tags"], "PlaceObject");
        ASSERT_TRUE(place);
        EXPECT_EQ((*place)["depth"].integer(), 1);
        const Json* shape = byId(tags, (*place)["characterId"].integer());
        ASSERT_TRUE(shape);
        EXPECT_EQ((*shape)["shape"]["initialStyles"]["fill"][0]["bitmapId"].integer(), (*bitmap)["id"].integer())
            << r.json;
    }
    const Json& centred = (*find((*one)["tags"], "PlaceObject"))["matrix"];
    EXPECT_EQ(centred["translateX"].integer(), -10) << r.json;
    EXPECT_EQ(centred["translateY"].integer(), -10);
}

// Type 1: numbered images up to the first gap, one depth each, each depth removed first with
// replace; JPEGs are re-encoded at the quality of their compression entry.
TEST_F(MediaObjectsTest, NumberedImagesStopAtTheFirstGap) {
    media("p.jpg", jpeg());
    media("g.gif", gif());
    kvgenerate g;
    auto r = generate(g, "q=20\r\nq_GS=12\r\npic0=p.jpg\r\npic1=g.gif\r\npic3=g.gif\r\npic_GS=1;q;pages;10;1\r\n");
    const Json& tags = r.tags();
    const Json* pages = clip(tags, tags, "pages");
    ASSERT_TRUE(pages);
    std::vector<std::string> order;
    for (const Json& t : (*pages)["tags"].items()) {
        if (t["type"].str() == "ShowFrame") break;
        if (t["type"].str() == "RemoveObject") order.push_back("remove " + std::to_string(t["depth"].integer()));
        if (t["type"].str() == "PlaceObject")
            order.push_back(t["name"].str() + " " + std::to_string(t["depth"].integer()));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"remove 10", "pic0 10", "remove 11", "pic1 11"})) << r.json;
    EXPECT_EQ(count(tags, "DefineBitmap"), 2);
    EXPECT_TRUE(contains(g.log, "log : compressionratio :0.8")) << g.log;
    EXPECT_TRUE(contains(g.log, "log : processed image...")) << g.log;
    EXPECT_TRUE(contains(g.log, "log : putting image to cache{p.jpg} : g.gif")) << g.log;
    EXPECT_FALSE(contains(g.log, "log : Found multiple images : g.gif ")) << g.log;
}

// Depths from effect data that a placement cannot hold fail the generation instead of wrapping:
// a base depth near the top of the integers plus the image's number, a negative depth, one
// beyond 16 bits. The last depth a placement holds is still placed.
TEST_F(MediaObjectsTest, DepthsOutsideWhatAPlacementHoldsAreRefused) {
    media("g.gif", gif());
    const struct {
        const char* generated;
        bool placed;
    } cases[] = {
        {"pic0=g.gif\r\npic1=g.gif\r\npic_GS=1;q;pages;2147483647\r\n", false},
        {"pic0=g.gif\r\npic1=g.gif\r\npic_GS=1;q;pages;65535\r\n", false},
        {"one=g.gif\r\none_GS=7;q;pages;-1\r\n", false},
        {"one=g.gif\r\none_GS=7;q;pages;65536\r\n", false},
        {"lines=a|b\r\nlines_GS=8;f;s;a;pages;2147483647\r\n", false},
        {"one=g.gif\r\none_GS=7;q;pages;65535\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.generated);
        std::filesystem::remove(folder() + "out.swf");
        kvgenerate g;
        const std::string data =
            "<APPLETINFO>\r\nappletname=demo\r\napplettype=FLASH\r\nappletfilename=out\r\n"
            "</APPLETINFO>\r\n<GENERATED>\r\nwidth=5\r\nheight=5\r\nf=_arial\r\nf_GS=3\r\n"
            "s=12\r\ns_GS=4\r\n" +
            std::string(c.generated) + "</GENERATED>\r\n";
        const std::string work = folder();
        g.initGenerator(system.path().string(), system.file("templates"), work, work, work, data, "");
        if (c.placed) {
            EXPECT_EQ(g.generateFile(), "out.swf");
            continue;
        }
        EXPECT_THROW(g.generateFile(), kvgenerateerror);
        EXPECT_NE(g.log.find("is outside 0 to 65535"), std::string::npos) << g.log;
        EXPECT_FALSE(std::filesystem::exists(folder() + "out.swf"));
    }
}

// Failures are logged and touch only their own object: a missing file, a name that leaves the
// data folder, and a JPEG without compression entry (placed as loaded).
TEST_F(MediaObjectsTest, MediaFailuresAreLoggedPerObject) {
    media("p.jpg", jpeg());
    media("not.gif", "BM not an image");
    kvgenerate g;
    auto r = generate(g,
                      "gone=missing.gif\r\ngone_GS=7;q\r\nout=../p.jpg\r\nout_GS=7;q\r\nbmp=not.gif\r\nbmp_GS=7;q\r\n"
                      "raw=p.jpg\r\nraw_GS=7;nothing\r\nempty=\r\nempty_GS=7;q\r\n");
    const std::string f = folder();
    EXPECT_NE(g.log.find("log : Error loading image : " + f + "missing.gif, Exception "), std::string::npos) << g.log;
    EXPECT_NE(g.log.find("log : Error loading image : " + f + "../p.jpg, Exception "), std::string::npos) << g.log;
    EXPECT_NE(g.log.find("log : Error loading image : " + f + "not.gif, Exception Unsupported media file"),
              std::string::npos)
        << g.log;
    EXPECT_NE(g.log.find("log : Error loading image : " + f + "p.jpg, Exception "), std::string::npos) << g.log;
    EXPECT_TRUE(contains(g.log, "log : Found one image but it was empty...")) << g.log;
    // The JPEG without quality is still shown, and it decodes.
    EXPECT_EQ(count(r.tags(), "DefineBitmap"), 1) << r.json;
    // What the movie lacks is named for the user, each once; the JPEG placed as loaded is not.
    std::vector<std::string> missing = g.missingmedia;  // in the order the objects were made
    std::sort(missing.begin(), missing.end());
    EXPECT_EQ(missing, (std::vector<std::string>{"../p.jpg", "missing.gif", "not.gif"}));
}

// A series longer than the machine has cores is loaded ahead on all of them, yet logs and places
// as if loaded one by one in its order: each clip shows its own file, a name used again is
// taken from the cache, a failed name fails again where it comes back, and a JPEG without
// compression entry is still shown as loaded.
TEST_F(MediaObjectsTest, ASeriesLoadedAheadKeepsItsOrder) {
    for (int i = 0; i < 6; ++i) {
        const auto bytes = velumo_test::makeJpeg(16 + i, 8);
        media("j" + std::to_string(i) + ".jpg", std::string(bytes.begin(), bytes.end()));
    }
    media("g.gif", gif());
    const std::vector<std::string> series = {"j0.jpg",      "g.gif",  "missing.gif", "j1.jpg", "g.gif ", "../x.gif",
                                             "missing.gif", "j2.jpg", "j3.jpg",      "j4.jpg", "j5.jpg"};
    // Width of the bitmap each clip shows; 0 for an empty clip.
    const std::vector<long long> widths = {16, 1, 0, 17, 1, 0, 0, 18, 19, 20, 21};
    std::string generated;
    for (size_t i = 0; i < series.size(); ++i) generated += "pic" + std::to_string(i) + "=" + series[i] + "\r\n";

    const std::vector<std::string> jpegLines = {"log : compressionratio :0.8", "log : processed image..."};
    const std::vector<std::string> missing = {"log : Error loading image : missing.gif", "log : Exception : "};
    for (bool withQuality : {true, false}) {
        SCOPED_TRACE(withQuality);
        kvgenerate g;
        auto r = generate(g, "q=20\r\nq_GS=12\r\n" + generated +
                                 (withQuality ? "pic_GS=1;q;pages;3\r\n" : "pic_GS=1;none;pages;3\r\n"));

        std::vector<std::string> expected;
        for (const std::string& value : series) {
            // Values are read trimmed; the second g.gif comes from the cache.
            expected.push_back("log : Found multiple images : " + value.substr(0, value.find(' ')));
            if (value == "g.gif ") continue;
            if (value == "missing.gif") {
                expected.insert(expected.end(), missing.begin(), missing.end());
                continue;
            }
            if (value == "../x.gif") {
                expected.push_back("log : Error, image is not a plain file name : ../x.gif");
                expected.push_back("log : Error loading image : ../x.gif");
                expected.push_back("log : Exception : The image name ../x.gif is not a plain file name");
                continue;
            }
            if (value.ends_with(".jpg")) {
                if (!withQuality) {
                    expected.push_back("log : Error loading image : " + value);
                    expected.push_back("log : Exception : ");
                    continue;
                }
                expected.insert(expected.end(), jpegLines.begin(), jpegLines.end());
            }
            expected.push_back("log : putting image to cache : " + value);
        }
        // The log's image lines, the cache's entries (in hash order) and failure texts cut off.
        std::vector<std::string> lines;
        std::istringstream in(g.log);
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.find("image") == std::string::npos && line.find("compressionratio") == std::string::npos &&
                line.find("Exception") == std::string::npos)
                continue;
            if (auto open = line.find("cache{"); open != std::string::npos)
                line.erase(open + 5, line.find('}') - open - 4);
            if (line.starts_with("log : Exception : ") && line.find("../x.gif") == std::string::npos) line.resize(18);
            lines.push_back(line);
        }
        EXPECT_EQ(lines, expected) << g.log;

        const Json& tags = r.tags();
        EXPECT_EQ(count(tags, "DefineBitmap"), 7) << r.json;
        const Json* pages = clip(tags, tags, "pages");
        ASSERT_TRUE(pages);
        for (size_t i = 0; i < series.size(); ++i) {
            SCOPED_TRACE(series[i]);
            const Json* c = clip(tags, (*pages)["tags"], "pic" + std::to_string(i));
            ASSERT_TRUE(c) << r.json;
            const Json* place = find((*c)["tags"], "PlaceObject");
            if (widths[i] == 0) {
                EXPECT_FALSE(place);
                continue;
            }
            ASSERT_TRUE(place);
            const Json* shape = byId(tags, (*place)["characterId"].integer());
            ASSERT_TRUE(shape);
            const Json* bitmap = byId(tags, (*shape)["shape"]["initialStyles"]["fill"][0]["bitmapId"].integer());
            ASSERT_TRUE(bitmap);
            EXPECT_EQ((*bitmap)["width"].integer(), widths[i]);
        }
    }
}

// Large pictures wait in a scratch file until the movie is written and are streamed into it:
// what the independent parser finds in each clip, one image and a series with a small GIF and a
// repeat among them, inflates to the pictures' pixels.
TEST_F(MediaObjectsTest, LargePicturesComeBackWholeFromTheScratchFile) {
    std::vector<noisepng> photos;
    for (uint32_t i = 0; i < 3; ++i) {
        photos.push_back(noise(96 + static_cast<int>(i), 64, i + 1));
        media("n" + std::to_string(i) + ".png", photos.back().file);
    }
    media("g.gif", gif());
    kvgenerate g;
    auto r = generate(g,
                      "q=20\r\nq_GS=12\r\none=n2.png\r\none_GS=7;q;pages;9\r\n"
                      "pic0=n0.png\r\npic1=g.gif\r\npic2=n1.png\r\npic3=n0.png\r\npic4=n2.png\r\n"
                      "pic_GS=1;q;pages;3\r\n");
    const Json& tags = r.tags();
    EXPECT_EQ(count(tags, "DefineBitmap"), 4) << g.log;
    const Json* pages = clip(tags, tags, "pages");
    ASSERT_TRUE(pages);
    const std::vector<std::pair<std::string, int>> shown = {{"one", 2},  {"pic0", 0}, {"pic1", -1},
                                                            {"pic2", 1}, {"pic3", 0}, {"pic4", 2}};
    for (const auto& [name, photo] : shown) {
        SCOPED_TRACE(name);
        const Json* c = clip(tags, (*pages)["tags"], name);
        ASSERT_TRUE(c);
        const Json* place = find((*c)["tags"], "PlaceObject");
        ASSERT_TRUE(place);
        const Json* shape = byId(tags, (*place)["characterId"].integer());
        ASSERT_TRUE(shape);
        const Json* bitmap = byId(tags, (*shape)["shape"]["initialStyles"]["fill"][0]["bitmapId"].integer());
        ASSERT_TRUE(bitmap);
        if (photo < 0) {
            EXPECT_EQ((*bitmap)["width"].integer(), 1);
            continue;
        }
        const noisepng& p = photos[static_cast<size_t>(photo)];
        EXPECT_EQ((*bitmap)["width"].integer(), 96 + photo);
        // Format 5, width and height, then the zlib stream.
        const Bytes data = fromHex((*bitmap)["data"].str());
        ASSERT_GT(data.size(), flash::Bitmap::SPILL_LEAST);
        EXPECT_EQ(Bytes(data.begin(), data.begin() + 5), velumo_test::cat({Bytes{5}, u16(96 + photo), u16(64)}));
        EXPECT_EQ(inflated(Bytes(data.begin() + 5, data.end()), p.argb.size()), p.argb);
    }
}

// A JPEG of a series is made ready to write while it loads, on another thread: its bytes in the
// movie are those the same photo gets as one image, encoded when the movie is written.
TEST_F(MediaObjectsTest, AJPEGOfASeriesIsWrittenAsTheSameJPEGAlone) {
    const noisepng pixels = noise(160, 120, 7);
    Bytes rgb;
    for (size_t i = 0; i < pixels.argb.size(); ++i)
        if (i % 4 != 0) rgb.push_back(pixels.argb[i]);
    const auto photo = velumo_test::makeJpeg(rgb.data(), 160, 120, 95);
    media("p.jpg", std::string(photo.begin(), photo.end()));
    std::vector<std::string> written;
    for (const std::string& generated :
         {std::string("one=p.jpg\r\none_GS=7;q;pages;9\r\n"), std::string("pic0=p.jpg\r\npic_GS=1;q;pages;3\r\n")}) {
        kvgenerate g;
        auto r = generate(g, "q=20\r\nq_GS=12\r\n" + generated);
        const Json* bitmap = find(r.tags(), "DefineBitmap");
        ASSERT_TRUE(bitmap) << r.json;
        written.push_back((*bitmap)["data"].str());
    }
    EXPECT_EQ(written[0], written[1]);
    EXPECT_NE(written[0], std::string());
}

// Sounds go into the library and are exported from frame 0: appended to the template's
// ExportAssets in visiting order, or in a new one.
TEST_F(MediaObjectsTest, SoundsAreExportedFromFrameZero) {
    media("a.mp3", mp3(3));
    media("b.mp3", mp3(2));
    media("bad.mp3", "no frames here");
    for (bool withExports : {true, false}) {
        useTemplate(withExports);
        kvgenerate g;
        auto r = generate(g, "s1=a.mp3\r\ns1_GS=21\r\ns2=b.mp3 \r\ns2_GS=21\r\nbad=bad.mp3\r\nbad_GS=21\r\n");
        const Json& tags = r.tags();
        EXPECT_EQ(count(tags, "DefineSound"), 2) << r.json;
        ASSERT_EQ(count(tags, "ExportAssets"), 1) << r.json;
        const Json& assets = (*find(tags, "ExportAssets"))["assets"];
        std::vector<std::string> names;
        for (const Json& a : assets.items()) names.push_back(a["name"].str());
        const size_t base = withExports ? 1 : 0;
        ASSERT_EQ(names.size(), base + 2) << r.json;
        const Json* first = byId(tags, assets[base]["id"].integer());
        ASSERT_TRUE(first);
        EXPECT_EQ((*first)["type"].str(), "DefineSound");
        EXPECT_EQ((*first)["sampleCount"].integer() +
                      (*byId(tags, assets[base + 1]["id"].integer()))["sampleCount"].integer(),
                  5 * 1152);
        EXPECT_TRUE(contains(g.log, "log : Found one sound to add to library : b.mp3")) << g.log;
        EXPECT_NE(g.log.find("log : Error loading sound : " + folder() + "bad.mp3, Exception "), std::string::npos)
            << g.log;
        EXPECT_EQ(g.missingmedia, std::vector<std::string>{"bad.mp3"});
    }
}
