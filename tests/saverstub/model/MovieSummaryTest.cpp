#include "saverstub/model/MovieSummary.h"

#include <zlib.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "flash/api/FlashFile.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"

using saverstub::MovieSummary;
using saverstub::readMovieSummary;

namespace {

// A movie as a writer lays it out: the header, its frame rectangle in bits, rate and count, then
// the given tags (code, body) and End.
std::string movie(int width, int height, const std::vector<std::pair<int, std::string>>& tags) {
    std::string out = "FWS";
    out += '\x05';
    out += std::string(4, '\0');
    std::vector<bool> bits;
    auto put = [&bits](std::uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) bits.push_back(((v >> i) & 1u) != 0);
    };
    put(16, 5);
    for (int v : {0, width * 20, 0, height * 20}) put(static_cast<std::uint32_t>(v), 16);
    while (bits.size() % 8 != 0) bits.push_back(false);
    for (size_t i = 0; i < bits.size(); i += 8) {
        unsigned byte = 0;
        for (size_t b = 0; b < 8; ++b) byte = byte << 1 | (bits[i + b] ? 1u : 0u);
        out += static_cast<char>(byte);
    }
    out += std::string("\x00\x18\x02\x00", 4);  // 24 frames a second, 2 frames
    for (const auto& [code, body] : tags) {
        const unsigned head = static_cast<unsigned>(code) << 6 | 0x3F;
        out += static_cast<char>(head & 0xFF);
        out += static_cast<char>(head >> 8);
        const auto n = static_cast<std::uint32_t>(body.size());
        for (int i = 0; i < 4; ++i) out += static_cast<char>(n >> (8 * i) & 0xFF);
        out += body;
    }
    out += std::string(2, '\0');
    const auto n = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<char>(n >> (8 * i) & 0xFF);
    return out;
}

// The same movie compressed, as another writer may have saved it.
std::string compressed(const std::string& swf) {
    std::string body(compressBound(static_cast<uLong>(swf.size() - 8)), '\0');
    uLongf size = body.size();
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(body.data()), &size, reinterpret_cast<const Bytef*>(swf.data() + 8),
                        swf.size() - 8, 9),
              Z_OK);
    body.resize(size);
    return "CWS" + swf.substr(3, 5) + body;
}

TEST(MovieSummary, ReadsSizeRateFramesAndBackgroundOfPlainAndCompressedMovies) {
    // A large first tag pushes the background colour past what one read of a compressed file's
    // head gives before inflation.
    const std::string plain = movie(640, 480, {{2, std::string(70000, 'x')}, {9, "\x12\x34\x56"}, {1, ""}});
    const std::string noBackground = movie(320, 200, {{1, ""}, {9, "\x12\x34\x56"}});
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
        int width, height;
        bool hasBackground;
        std::uint32_t background;
    };
    const Case cases[] = {
        {"plain", plain, true, 640, 480, true, 0x123456},
        {"compressed", compressed(plain), true, 640, 480, false, 0xFFFFFF},
        {"compressed, background first", compressed(movie(800, 600, {{9, "\x01\x02\x03"}, {1, ""}})), true, 800, 600,
         true, 0x010203},
        {"background only after the first frame", noBackground, true, 320, 200, false, 0xFFFFFF},
        {"compressed, its checksum cut off",
         [&] {
             auto c = compressed(noBackground);
             return c.substr(0, c.size() - 4);
         }(),
         true, 320, 200, false, 0xFFFFFF},
        {"compressed, cut inside the header", compressed(noBackground).substr(0, 10), false, 0, 0, false, 0xFFFFFF},
        {"compressed, damaged stream", "CWS\x05\x10\x00\x00\x00garbage", false, 0, 0, false, 0xFFFFFF},
        {"not a movie", "GIF89a", false, 0, 0, false, 0xFFFFFF},
        {"empty", "", false, 0, 0, false, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MovieSummary m = readMovieSummary(c.bytes);
        EXPECT_EQ(m.valid, c.valid);
        EXPECT_EQ(m.width, c.width);
        EXPECT_EQ(m.height, c.height);
        EXPECT_EQ(m.hasBackground, c.hasBackground);
        EXPECT_EQ(m.background, c.background);
        if (c.valid) {
            EXPECT_EQ(m.version, 5);
            EXPECT_EQ(m.frameRate, 24.0);
            EXPECT_EQ(m.frameCount, 2);
        }
    }
}

// The whole of a compressed movie as the uncompressed one, by zlib alone; nullopt when the
// stream does not inflate to its end.
std::optional<std::string> inflatedWhole(const std::string& cws) {
    std::string out = "FWS" + cws.substr(3, 5);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(cws.data() + 8));
    z.avail_in = static_cast<uInt>(cws.size() - 8);
    char chunk[4096];
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
        if (status == Z_BUF_ERROR && z.avail_in == 0) break;
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

// The saver's summary and the SWF library's reading agree: where the library reads a movie (a
// compressed one once zlib has inflated it), the summary gives its header and background; where
// it refuses the movie's header, the summary is invalid. A movie cut short after its header is
// refused whole by the library, but the saver reads only a movie's head: its summary gives what
// the uncut movie has.
TEST(MovieSummary, AgreesWithTheLibrarysReading) {
    // Two frames, as the header says.
    const std::string withBackground = movie(640, 480, {{9, "\x12\x34\x56"}, {1, ""}, {1, ""}});
    const std::string noBackground = movie(320, 200, {{1, ""}, {9, "\x12\x34\x56"}, {1, ""}});
    std::string badSignature = withBackground;
    badSignature[2] = 'X';
    std::string damaged = compressed(withBackground);
    damaged[9] ^= 0x55;
    struct Case {
        const char* what;
        std::string bytes;
        std::string uncut;  // what the summary gives, when the library refuses `bytes` but not this
    };
    const Case cases[] = {
        {"plain", withBackground, {}},
        {"plain, background after the first frame", noBackground, {}},
        {"compressed", compressed(withBackground), {}},
        {"cut short after the header", withBackground.substr(0, 21), withBackground},
        {"cut short inside the frame size", withBackground.substr(0, 12), {}},
        {"compressed, cut short inside the frame size", compressed(withBackground).substr(0, 11), {}},
        {"compressed, damaged", damaged, {}},
        {"another signature", badSignature, {}},
    };
    auto libraryRead = [](const std::string& bytes) -> std::shared_ptr<flash::FlashFile> {
        std::optional<std::string> plain = bytes;
        if (bytes.starts_with("CWS")) plain = inflatedWhole(bytes);
        if (!plain) return nullptr;
        try {
            return flash::FlashFile::parse("t.swf", std::make_unique<std::istringstream>(*plain));
        } catch (const std::exception&) {
            return nullptr;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MovieSummary m = readMovieSummary(c.bytes);
        auto file = libraryRead(c.bytes);
        if (!file && !c.uncut.empty()) file = libraryRead(c.uncut);
        ASSERT_EQ(m.valid, file != nullptr);
        if (!file) continue;
        const flash::Rect& frame = file->getFrameSize();
        EXPECT_EQ(m.version, file->getVersion());
        EXPECT_EQ(m.width, (frame.getXMax() - frame.getXMin()) / 20);
        EXPECT_EQ(m.height, (frame.getYMax() - frame.getYMin()) / 20);
        EXPECT_EQ(m.frameRate, file->getFrameRate() / 256.0);
        EXPECT_EQ(m.frameCount, file->getMainScript()->getFrameCount());
        const auto& background = file->getMainScript()->getBackgroundColor();
        // The library takes the last background of the movie; the summary one before anything shows.
        if (m.hasBackground) {
            ASSERT_TRUE(background);
            const flash::Color& color = background->getColor();
            EXPECT_EQ(m.background,
                      static_cast<std::uint32_t>(color.getRed() << 16 | color.getGreen() << 8 | color.getBlue()));
        }
    }
}

}  // namespace
