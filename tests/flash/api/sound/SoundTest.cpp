/*
 * Tests how MP3 sounds are read, written and carried through a movie, using MPEG audio frames
 * whose header bytes are built independently of the parser. `frame` and `frames` produce the
 * input, `soundOf` runs it through `MP3Sound::newMP3Sound` from a `FlashBuffer`, and `failureOf`
 * turns a `QEException` into its message key. Written tags are decoded by `SwfCheck`, and `find`
 * picks the nth tag of a type out of the checker's JSON. Template sound tags are read with
 * `readMovie`, regenerated, and checked both through the checker and by walking the raw tag
 * headers.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "flash/api/FlashFile.h"
#include "flash/api/Script.h"
#include "flash/api/sound/MP3Helper.h"
#include "flash/api/sound/MP3Sound.h"
#include "flash/api/sound/StartSound.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/MovieIO.h"
#include "support/SwfCheck.h"

using namespace flash;
using namespace velumo_test;

namespace {

// One MPEG audio frame: header fields as the standard numbers them, body zeros. The size is
// worked out here from the standard's tables, apart from the code under test.
struct FrameSpec {
    int version;  // 1 MPEG-1, 2 MPEG-2, 25 MPEG-2.5
    // Must be a value in the version's bitrate table; any other value yields index 0, the
    // free-format code.
    int kbps;
    int hz;
    bool padded = false;
    bool mono = false;
    int layer = 3;
};

// Header version field: MPEG-1 is 11, MPEG-2 is 10, and every other value (MPEG-2.5) is 00.
int versionBits(int v) { return v == 1 ? 3 : v == 2 ? 2 : 0; }

// Returns the table position, so 128 kbps in MPEG-1 gives 9. MPEG-2 and MPEG-2.5 share the second
// table. An unlisted rate returns 0.
int bitrateIndex(int version, int kbps) {
    static const int v1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static const int v2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    const int* t = version == 1 ? v1 : v2;
    for (int i = 1; i < 15; ++i)
        if (t[i] == kbps) return i;
    return 0;
}

// The index is the same in every version. 44100, 22050 and 11025 fall to the default 0, as does
// any unlisted rate.
int rateIndex(int hz) {
    switch (hz) {
        case 48000:
        case 24000:
        case 12000: return 1;
        case 32000:
        case 16000:
        case 8000: return 2;
        default: return 0;
    }
}

// Integer division drops the fraction. For example, 144*128000/44100 = 417 (418 padded), while
// 72*64000/22050 and 72*32000/11025 both give 208.
int frameBytes(const FrameSpec& f) { return (f.version == 1 ? 144 : 72) * f.kbps * 1000 / f.hz + (f.padded ? 1 : 0); }

Bytes frame(const FrameSpec& f) {
    Bytes b(static_cast<size_t>(frameBytes(f)), 0);
    int layerBits = 4 - f.layer;  // Layer III is 01, Layer II 10
    b[0] = 0xFF;
    // 0xE0 completes the 11 sync bits, and the low bit set means no CRC. MPEG-1 Layer III gives
    // 0xE0|0x18|0x02|1 = 0xFB.
    b[1] = static_cast<uint8_t>(0xE0 | versionBits(f.version) << 3 | layerBits << 1 | 1);
    // For 128 kbps at 44.1 kHz this is 9<<4 | 0<<2 = 0x90, the header used by the later tests. The
    // padding flag is bit 1.
    b[2] = static_cast<uint8_t>(bitrateIndex(f.version, f.kbps) << 4 | rateIndex(f.hz) << 2 | (f.padded ? 2 : 0));
    // Channel mode 11 (top two bits) is single channel; 00 is stereo.
    b[3] = static_cast<uint8_t>(f.mono ? 0xC0 : 0x00);
    return b;
}

Bytes frames(const FrameSpec& f, int n) {
    Bytes out;
    for (int i = 0; i < n; ++i) out = cat({out, frame(f)});
    return out;
}

std::shared_ptr<MP3Sound> soundOf(const Bytes& mp3) {
    FlashBuffer fob(mp3);
    return MP3Sound::newMP3Sound(fob);
}

// Returns "none" when parsing succeeds; exceptions other than `QEException` pass through.
std::string failureOf(const Bytes& mp3) {
    try {
        soundOf(mp3);
    } catch (const QEException& e) {
        return e.getMessageKey();
    }
    return "none";
}

// `nth` is counted only among tags of the matching type, so nth=2 is the third such tag. When
// absent, a static null `Json` is returned so callers can test `isNull`.
const Json& find(const Json& tags, const std::string& type, int nth = 0) {
    for (const Json& t : tags.items()) {
        if (t["type"].str() == type && nth-- == 0) return t;
    }
    static Json none;
    return none;
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { dir.init(); }
    InstallDir dir;
};

}  // namespace

TEST_F(SoundTest, MP3FilesGiveSampleCountRateAndChannels) {
    // Samples per frame are 1152 for MPEG-1 and 576 otherwise, so 10 frames give 11520 and 5760.
    // Rate codes are 3 for 44.1 kHz, 2 for 22.05 kHz and 1 for 11.025 kHz. For example, 10*417 =
    // 4170 data bytes.
    const FrameSpec v1{1, 128, 44100};
    const FrameSpec v2{2, 64, 22050};
    const FrameSpec v25{25, 32, 11025, false, true};
    struct Case {
        const char* what;
        Bytes mp3;
        int samples, rate;
        bool stereo;
        size_t dataSize;
    } cases[] = {
        {"MPEG-1 44.1 kHz, 10 frames", frames(v1, 10), 11520, 3, true, 4170},
        {"MPEG-2 22.05 kHz, 10 frames", frames(v2, 10), 5760, 2, true, 10u * static_cast<size_t>(frameBytes(v2))},
        {"MPEG-2.5 11.025 kHz mono", frames(v25, 3), 1728, 1, false, 3u * static_cast<size_t>(frameBytes(v25))},
        // 0xFF followed by other bytes, then a frame start: all skipped before the first frame.
        {"junk before the first frame", cat({Bytes{0x49, 0xFF, 0x00, 0xFF, 0x1F, 0x00}, frames(v1, 2)}), 2304, 3, true,
         834},
        // Frames must follow each other directly: a trailing tag block ends the walk.
        {"trailing tag block", cat({frames(v1, 2), Bytes{'T', 'A', 'G', 0xFF, 0xFB}, frames(v1, 1)}), 2304, 3, true,
         834},
        {"padded frame", frame({1, 128, 44100, true}), 1152, 3, true, 418},
        // The last frame's values decide rate and channels.
        {"last frame decides", cat({frames(v1, 1), frame({1, 128, 44100, false, true})}), 2304, 3, false, 834},
    };
    // The case name is streamed into each expectation so a failure shows which input broke.
    for (const auto& c : cases) {
        auto s = soundOf(c.mp3);
        EXPECT_EQ(s->sampleCount, c.samples) << c.what;
        EXPECT_EQ(s->rate, c.rate) << c.what;
        EXPECT_EQ(s->isStereo, c.stereo) << c.what;
        // Sound format 2 is MP3 in the SWF sound header.
        EXPECT_EQ(s->compressFormat, 2) << c.what;
        EXPECT_TRUE(s->isSample16bit) << c.what;
        EXPECT_EQ(static_cast<size_t>(s->data.size()), c.dataSize) << c.what;
    }
}

TEST_F(SoundTest, AFrameCutShortKeepsZerosInItsTail) {
    Bytes mp3 = frames({1, 128, 44100}, 2);
    // 834 - 100 leaves 734 bytes, so the second frame, which starts at 417, loses its last 100
    // bytes.
    Bytes cut(mp3.begin(), mp3.end() - 100);
    // Byte 427 is 10 bytes into the second frame; it must survive while the missing tail reads as
    // zeros up to the full 834.
    cut[417 + 10] = 0x55;
    auto s = soundOf(cut);
    ASSERT_EQ(s->data.size(), 834);
    EXPECT_EQ(s->data.getBytes()[427], 0x55);
    EXPECT_EQ(s->data.getBytes()[833], 0);
}

// 48 kHz and 24 kHz both give rate index 1, which is refused by its own key. Layer II gets its own
// key too. Missing, cut, free-format (bitrate index 0) and index-15 headers all give the general
// key.
TEST_F(SoundTest, MP3FailuresNameTheirCause) {
    struct Case {
        const char* what;
        Bytes mp3;
        const char* key;
    } cases[] = {
        {"48 kHz", frames({1, 128, 48000}, 2), "invlMP3frequency"},
        {"MPEG-2 24 kHz", frames({2, 64, 24000}, 2), "invlMP3frequency"},
        {"Layer II", frames({1, 128, 44100, false, false, 2}, 2), "invlMP3Layer"},
        {"no frame start", Bytes{1, 2, 3, 0xFF, 0x00, 4}, "invlMP3"},
        {"empty", Bytes{}, "invlMP3"},
        {"header cut", Bytes{0xFF, 0xFB, 0x90}, "invlMP3"},
        {"header alone", Bytes{0xFF, 0xFB, 0x90, 0x00}, "invlMP3"},
        {"free format", Bytes{0xFF, 0xFB, 0x00, 0x00, 0, 0, 0, 0}, "invlMP3"},
        {"bit-rate index 15", Bytes{0xFF, 0xFB, 0xF0, 0x00, 0, 0, 0, 0}, "invlMP3"},
    };
    for (const auto& c : cases) EXPECT_EQ(failureOf(c.mp3), c.key) << c.what;
}

// Our DefineSound decodes in the independent checker to the values meant, the MP3 frames
// after the seek samples.
TEST_F(SoundTest, MadeSoundIsWrittenAsMP3DefineSound) {
    auto movie = std::make_shared<FlashFile>();
    auto sound = soundOf(frames({2, 64, 22050, false, true}, 4));
    FlashOutput out(256);
    sound->write(out);
    // Two zero bytes form the end tag so the checker can wrap the tag list as a movie.
    Bytes tags = cat({out.toBytes(), Bytes{0, 0}});
    auto result = SwfCheck::checkMovie(SwfCheck::wrapTags(tags));
    ASSERT_TRUE(result.ok) << result.error;
    const Json& t = find(result.tags(), "DefineSound");
    ASSERT_FALSE(t.isNull()) << result.json;
    EXPECT_EQ(t["format"].integer(), 2) << result.json;
    // 4 mono frames of 576 samples give the sample count 2304.
    EXPECT_EQ(t["soundRate"].integer(), 22000) << result.json;  // the checker names the rate codes so
    EXPECT_EQ(t["soundSize"].integer(), 16) << result.json;
    EXPECT_EQ(t["soundType"].integer(), 0) << result.json;
    EXPECT_EQ(t["sampleCount"].integer(), 2304) << result.json;
    const Bytes body = out.toBytes();
    // A 6-byte long tag header, then 9 bytes (id 2, flags 1, sample count 4, seek samples 2), then
    // 4 frames of 208 bytes: 847 in all.
    ASSERT_EQ(body.size(), 6u + 9u + 4u * static_cast<size_t>(frameBytes({2, 64, 22050})));
    // Offset 13 is the low byte of the seek samples; offset 15 is the first frame's sync byte.
    EXPECT_EQ(body[6 + 7], 0);  // seek samples
    EXPECT_EQ(body[6 + 9], 0xFF);
}

// Template sound tags come back with their data untouched and their ids renewed; stream heads
// take the tag their values need.
TEST_F(SoundTest, ReadSoundTagsWriteBack) {
    // Flags 0x0F set in point, out point, loops and envelope. Then come in point 10, out point 99,
    // loop count 3, and two envelope records (position, left, right).
    Bytes info =
        cat({u8(0x0F), u32(10), u32(99), u16(3), u8(2), u32(0), u16(100), u16(200), u32(44), u16(0), u16(32768)});
    // DefineSound flags 0x2F: MP3, 44 kHz, 16-bit, stereo. Sample count 1152, zero seek, and one
    // 4-byte frame header follow.
    TagList t = TagList()
                    .tag(14, cat({u16(7), u8(0x2F), u32(1152), Bytes{0x00, 0x00, 0xFF, 0xFB, 0x90, 0x00}}))
                    .tag(15, cat({u16(7), info}))
                    .tag(15, cat({u16(7), u8(0x20)}))
                    .tag(18, {0x0A, 0x12, 0x40, 0x00})              // ADPCM 5.5 kHz 16-bit: stays 18
                    .tag(18, {0x0A, 0x16, 0x40, 0x00})              // ADPCM 11 kHz: becomes 45
                    .tag(45, {0x0F, 0x22, 0x40, 0x00, 0x12, 0x34})  // MP3 with its latency seek
                    .tag(19, {1, 2, 3, 4, 5})
                    .showFrame()
                    .end();
    Bytes out = readMovie(t.movie(1))->generate()->toBytes();
    auto result = SwfCheck::checkMovie(out);
    ASSERT_TRUE(result.ok) << result.error;
    const Json& tags = result.tags();
    EXPECT_EQ(SwfCheck::tagTypes(tags),
              (std::vector<std::string>{"DefineSound", "StartSound", "StartSound", "SoundStreamHead", "SoundStreamHead",
                                        "SoundStreamHead", "SoundStreamBlock", "ShowFrame"}))
        << result.json;
    const Json& def = find(tags, "DefineSound");
    EXPECT_EQ(def["id"].integer(), 1) << result.json;
    EXPECT_EQ(def["sampleCount"].integer(), 1152);
    EXPECT_EQ(def["soundRate"].integer(), 44000);
    const Json& start = find(tags, "StartSound");
    EXPECT_EQ(start["soundId"].integer(), 1);
    EXPECT_EQ(start["soundInfo"]["inPoint"].integer(), 10) << result.json;
    EXPECT_EQ(start["soundInfo"]["outPoint"].integer(), 99);
    EXPECT_EQ(start["soundInfo"]["loopCount"].integer(), 3);
    ASSERT_EQ(start["soundInfo"]["envelopeRecords"].size(), 2u);
    EXPECT_EQ(start["soundInfo"]["envelopeRecords"][1]["rightLevel"].integer(), 32768);
    // An MP3 stream head keeps the latency seek that follows its sample count.
    const Json& mp3Head = find(tags, "SoundStreamHead", 2);
    EXPECT_EQ(mp3Head["streamFormat"].integer(), 2) << result.json;
    EXPECT_EQ(mp3Head["latencySeek"].integer(), 0x3412) << result.json;
    // A start without loops or envelope is its id and the flags byte.
    auto file = readMovie(t.movie(1));
    auto second = std::dynamic_pointer_cast<StartSound>(file->getMainScript()->getFrameAt(0)->elementAt(1));
    ASSERT_TRUE(second);
    // The bare start's sound info is its single flags byte; with the 2-byte id the tag body is 3
    // bytes.
    EXPECT_EQ(second->soundInfo.length() + 2, 3);
    // Tag codes straight from the bytes: 18 only for the 5.5 kHz 16-bit ADPCM head.
    std::vector<int> codes;
    // The first tag of the generated movie starts at byte 21.
    for (size_t at = 21; at + 2 <= out.size();) {
        // A tag header holds the code in its top 10 bits and the length in its low 6; length 0x3F
        // means a 4-byte length follows, of which the low two bytes are read.
        int head = out[at] | out[at + 1] << 8;
        int len = head & 0x3F;
        at += 2;
        if (len == 0x3F) {
            len = out[at] | out[at + 1] << 8;
            at += 4;
        }
        codes.push_back(head >> 6);
        at += static_cast<size_t>(len);
    }
    // The 11 kHz ADPCM head is written as 45, and the existing 45 stays 45; the trailing 1 and 0
    // are ShowFrame and End.
    EXPECT_EQ(codes, (std::vector<int>{14, 15, 15, 18, 45, 45, 19, 1, 0}));
    // The DefineSound body after the id is as read.
    const Bytes want = cat({u8(0x2F), u32(1152), Bytes{0x00, 0x00, 0xFF, 0xFB, 0x90, 0x00}});
    // Skips the 2-byte short tag header and the 2-byte sound id.
    EXPECT_EQ(Bytes(out.begin() + 21 + 2 + 2, out.begin() + 21 + 2 + 2 + static_cast<long>(want.size())), want);
}

TEST_F(SoundTest, CutSoundTagsFailAsLibraryErrors) {
    // Each tag ends early: DefineSound lacks part of its sample count, the stream head has only
    // two bytes, and StartSound's envelope flag 0x08 announces 3 records but only four bytes
    // follow.
    for (const Bytes& tags : {TagList().tag(14, cat({u16(1), u8(0x2F), u16(0)})).end().bytes(),
                              TagList().tag(18, {0x0A, 0x16}).end().bytes(),
                              TagList().tag(15, cat({u16(1), u8(0x08), u8(3), u32(0)})).end().bytes()}) {
        EXPECT_THROW(readMovie(SwfCheck::wrapTags(tags)), QEException);
    }
}
