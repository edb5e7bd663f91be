#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "BuildDir.h"
#include "flash/parser/MovieHeader.h"
#include "generator/kvgenerate.h"
#include "generator/kvutil.h"
#include "support/MoviePlayer.h"
#include "effects/EffectProject.h"

// The shipped news ticker, as the build makes it from effects/newsticker: its demo and movies
// generated from changed projects, played in the real player.
namespace {

namespace fs = std::filesystem;

using effecttest::kBuildSystem;
using effecttest::readAll;

class TickerGeneration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kBuildSystem / "templates/newsticker.swt"));
        generation.emplace("ticker", std::vector<std::string>{"newsticker"});
    }

    // The default project with `values` changed ("name@html" changes the HTML section's line only).
    std::vector<uint8_t> generate(const std::map<std::string, std::string>& values) {
        return generation->generate(effecttest::changedProject("newsticker", values));
    }

    std::optional<effecttest::Generation> generation;
};

// Pixels close to the text colour (the text is anti-aliased: its cores are the colour).
struct Ink {
    long long count = 0;
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Ink ink(const Image& shot, uint32_t rgb) {
    Ink r;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.distance(x, y, rgb) < 40) {
                ++r.count;
                r.left = std::min(r.left, x);
                r.right = std::max(r.right, x);
                r.top = std::min(r.top, y);
                r.bottom = std::max(r.bottom, y);
            }
    return r;
}

// Two screenshots (a second apart unless said), the first after the text has come in from the
// right edge.
PlayResult playTwoShots(const std::vector<uint8_t>& swf, int firstMs = 2500, int gapMs = 1000) {
    return MoviePlayer::instance().play(
        swf, {PlayStep::wait(firstMs), PlayStep::shot(), PlayStep::wait(gapMs), PlayStep::shot()});
}

constexpr uint32_t kWhite = 0xFFFFFF, kNavy = 0x1A3355;

}  // namespace

TEST(NewsTicker, TheDemoShowsItsMessageMovingOverItsBackground) {
    const auto swf = readAll(kBuildSystem / "templates/newsticker.swf");
    ASSERT_FALSE(swf.empty());
    const PlayResult r = playTwoShots(swf);
    ASSERT_EQ(r.shots.size(), 2u);
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    EXPECT_EQ(r.width, 550);
    EXPECT_EQ(r.height, 40);
    const Ink first = ink(r.shots[0], kWhite), second = ink(r.shots[1], kWhite);
    // The line of text is on the stage, inside it vertically, over the background.
    EXPECT_GT(first.count, 150);
    EXPECT_GT(first.top, 2);
    EXPECT_LT(first.bottom, 38);
    EXPECT_EQ(r.shots[0].pixel(2, 2), kNavy);
    // A second later it has moved left by about the speed (2 pixels) times 30 frames.
    EXPECT_GT(r.shots[0].countDifferent(r.shots[1], 40), 200);
    EXPECT_GT(first.left - second.left, 25);
    EXPECT_LT(first.left - second.left, 90);
}

TEST_F(TickerGeneration, EveryParameterChangesWhatIsShown) {
    // Shorter plays: a table of movies.
    const auto play = [](const std::vector<uint8_t>& swf) { return playTwoShots(swf, 2000, 500); };
    const PlayResult base = play(generate({}));
    ASSERT_EQ(base.shots.size(), 2u);
    const Ink baseInk = ink(base.shots[0], kWhite);

    using Case = effecttest::ParameterCase;
    const std::vector<Case> cases = {
        {"message",
         {{"message", "I"}},
         [&](const PlayResult& r) {
             EXPECT_GT(baseInk.count, 150);
             EXPECT_LT(ink(r.shots[0], kWhite).count, 60);
         }},
        {"speed",
         {{"speed", "10"}},
         [&](const PlayResult& r) {
             // Five times as fast: far further in from the right edge by the first screenshot.
             EXPECT_LT(ink(r.shots[0], kWhite).left, baseInk.left - 100) << baseInk.left;
         }},
        {"no speed",
         {{"speed", "0"}},
         [&](const PlayResult& r) {
             // Still, and on the stage instead of waiting off its right edge: the default line is
             // wider than the stage, so it stands at the left edge and its beginning shows.
             EXPECT_EQ(r.shots[0].countDifferent(r.shots[1], 8), 0);
             const Ink still = ink(r.shots[0], kWhite);
             EXPECT_GT(still.count, 150);
             EXPECT_LT(still.left, 12);
         }},
        {"no speed, a short line",
         {{"speed", "0"},
          {"message",
           "Gr\xFC\xDF"
           "e f\xFCr 9,99 \x80"}},
         [&](const PlayResult& r) {
             // In the middle of the stage: as much room left of the line as right of it, within
             // what the first and last letters' own sides give.
             const Ink still = ink(r.shots[0], kWhite);
             EXPECT_GT(still.count, 60);
             EXPECT_NEAR(still.left, r.shots[0].width - 1 - still.right, 3) << still.left << " " << still.right;
         }},
        {"width",
         {{"width", "300"}},
         [&](const PlayResult& r) {
             EXPECT_EQ(r.width, 300);
             EXPECT_GT(ink(r.shots[0], kWhite).count, 100);
         }},
        {"text colour",
         {{"textcolor", std::to_string(0xFFCC00)}},
         [&](const PlayResult& r) {
             EXPECT_GT(ink(r.shots[0], 0xFFCC00).count, 100);
             EXPECT_EQ(ink(r.shots[0], kWhite).count, 0);
         }},
        {"background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@html", "004400"}},
         [&](const PlayResult& r) { EXPECT_EQ(r.shots[0].pixel(2, 2), 0x004400u); }},
        {"font size",
         {{"fontsize", "10"}},
         [&](const PlayResult& r) {
             const Ink small = ink(r.shots[0], kWhite);
             EXPECT_LT(small.bottom - small.top, (baseInk.bottom - baseInk.top) * 3 / 4);
         }},
        {"font",
         {{"font", "_courier"}},
         [&](const PlayResult& r) { EXPECT_GT(r.shots[0].countDifferent(base.shots[0], 40), 300); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayResult r = play(generate(c.values));
        ASSERT_EQ(r.shots.size(), 2u);
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        c.check(r);
    }
}

// The build's demo maker refuses a project whose generation logs an error, in the generator's
// log or in the library's, so a broken effect fails the build instead of shipping a demo that
// shows nothing.
TEST(MakeDemo, AGenerationWithAnErrorLineMakesNoDemo) {
    const fs::path work = fs::temp_directory_path() / ("makedemo-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    const std::string prm = *kvutil::readFileLocal((kBuildSystem / "templates/newsticker.prm").string());
    std::string broken = prm;
    const std::string path = "17;ticker;";
    broken.replace(broken.find(path), path.size(), "17;noclip;");
    // A build folder whose template names an external font that is not there: the library logs
    // "File not found" and draws with the default symbol file's font; the generator says nothing.
    const fs::path brokenBuild = work / "build";
    fs::create_directories(brokenBuild / "templates");
    fs::create_directories(brokenBuild / "bin");
    fs::copy_file(kBuildSystem / "templates/fontfile.swt", brokenBuild / "templates/fontfile.swt");
    fs::copy_file(kBuildSystem / "bin/DefaultSymbolFile.swt", brokenBuild / "bin/DefaultSymbolFile.swt");
    {
        std::vector<uint8_t> swt = readAll(kBuildSystem / "templates/newsticker.swt");
        const auto header = flash::MovieHeader::read(swt);
        ASSERT_TRUE(header);
        const std::string name = "nosuch.fft";
        std::vector<uint8_t> tag = {static_cast<uint8_t>((52 << 6 | (name.size() + 3)) & 0xFF),
                                    static_cast<uint8_t>((52 << 6) >> 8), 0xE7, 0x03};  // ExternalFont 999
        tag.insert(tag.end(), name.begin(), name.end());
        tag.push_back(0);
        swt.insert(swt.begin() + header->timelineStart + 2, tag.begin(), tag.end());
        const auto length = static_cast<uint32_t>(swt.size());
        for (int i = 0; i < 4; ++i) swt[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
        std::ofstream(brokenBuild / "templates/newsticker.swt", std::ios::binary)
            .write(reinterpret_cast<const char*>(swt.data()), static_cast<std::streamsize>(swt.size()));
    }
    struct Case {
        const char* what;
        std::string project;
        fs::path build;
        bool made;
        const char* says;
    };
    const Case cases[] = {
        {"default project", prm, kBuildSystem, true, ""},
        {"changer path that names nothing", broken, kBuildSystem, false,
         "generation: log : Warning, did not find path"},
        {"the library cannot find a file", prm, brokenBuild, false, "library: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvutil::saveFile((work / "p.prm").string(), c.project);
        const fs::path out = work / "demo.swf";
        fs::remove(out);
        const std::string command = std::string("ASAN_OPTIONS=detect_leaks=0 ") + VELUMO_BUILD_DIR +
                                    "/tools/moviebuild/makedemo " + c.build.string() + " " + VELUMO_SOURCE_DIR +
                                    "/system " + (work / "p.prm").string() + " " + out.string() + " > " +
                                    (work / "log.txt").string() + " 2>&1";
        const int status = std::system(command.c_str());
        const std::string log = kvutil::readFileLocal((work / "log.txt").string()).value_or("");
        EXPECT_EQ(status == 0, c.made) << log;
        EXPECT_EQ(fs::exists(out), c.made) << log;
        EXPECT_NE(log.find(c.says), std::string::npos) << log;
        if (std::string_view(c.says) == "library: ") EXPECT_NE(log.find("File not found"), std::string::npos) << log;
    }
    fs::remove_all(work);
}
