#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "generator/kveffectdata.h"
#include "generator/kvgenerate.h"
#include "generator/kvutil.h"
#include "support/MoviePlayer.h"
#include "support/SwfCheck.h"
#include "tools/EffectProject.h"

// The picture animations (water ripple, lens flare) and the image scroller as the build makes
// them from effects/<name>: their demos, and movies generated from changed projects, played in
// the real player.
namespace {

namespace fs = std::filesystem;

using effecttest::kBuildSystem;
using effecttest::readAll;

using Values = std::map<std::string, std::string>;

constexpr uint32_t kTop = 0xD02020, kBottom = 0x2040D0;

// A picture of two colours, kTop above kBottom, so a test sees which half lies where.
void saveTwoColourPicture(const fs::path& file, int width, int height) {
    Image picture;
    picture.width = width;
    picture.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = y < height / 2 ? kTop : kBottom;
            picture.rgba.insert(picture.rgba.end(),
                                {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 0xFF});
        }
    picture.savePng(file.string());
}

// Generations as Create Applet makes them, in a scratch system folder with the build's templates;
// the project's folder holds the samples and the tests' own pictures.
class AnimationEffects : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("animationeffects-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "out");
        fs::copy(kBuildSystem / "templates", root / "templates");
        fs::copy_file(kBuildSystem / "bin/DefaultSymbolFile.swt", root / "bin/DefaultSymbolFile.swt");
        fs::copy_file(fs::path(VELUMO_SOURCE_DIR) / "system/bin/messages.txt", root / "bin/messages.txt");
        fs::copy_file(fs::path(VELUMO_SOURCE_DIR) / "system/qe.properties", root / "qe.properties");
        for (const auto& entry : fs::directory_iterator(kBuildSystem / "templates"))
            if (entry.path().extension() == ".jpg") fs::copy_file(entry.path(), root / "out" / entry.path().filename());
        saveTwoColourPicture(root / "out/user.png", 200, 100);
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    // The movie's bytes; the generation log holds no error or warning line, and the movie carries
    // the effect data it was made from, which is what reopening it reads.
    static std::vector<uint8_t> generate(const std::string& effect, const Values& values) {
        const std::string data = effecttest::changedProject(effect, values);
        kvgenerate generator;
        const std::string system = root.string() + "/";
        generator.initGenerator(system, system + "templates/", system + "out/", system + "out/", system + "out/", data, "");
        const std::string name = generator.generateFile();
        EXPECT_EQ(generator.log.find("rror"), std::string::npos) << generator.log;
        EXPECT_EQ(generator.log.find("arning"), std::string::npos) << generator.log;
        const std::vector<uint8_t> swf = readAll(root / "out" / name);
        const std::string text(swf.begin(), swf.end());
        EXPECT_EQ(kveffectdata::embeddedBlock(text, "</GENERATED>"), kveffectdata::embeddedBlock(data, "</GENERATED>"))
            << effect;
        return swf;
    }

    static fs::path root;
};
fs::path AnimationEffects::root;

// Shots at the given times (milliseconds from the start), after the given steps.
PlayResult playShots(const std::vector<uint8_t>& swf, const std::vector<int>& times, std::vector<PlayStep> steps = {}) {
    int now = 0;
    for (int t : times) {
        steps.push_back(PlayStep::wait(t - now));
        steps.push_back(PlayStep::shot());
        now = t;
    }
    PlayResult r = MoviePlayer::instance().play(swf, steps);
    EXPECT_EQ(r.shots.size(), times.size());
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    return r;
}

long long countColour(const Image& shot, uint32_t rgb, int tolerance, int top = 0, int bottom = 1 << 30) {
    long long n = 0;
    for (int y = std::max(0, top); y < std::min(shot.height, bottom); ++y)
        for (int x = 0; x < shot.width; ++x) n += shot.distance(x, y, rgb) < tolerance ? 1 : 0;
    return n;
}

// Pixels that differ between two shots, within rows [top, bottom).
long long changedRows(const Image& a, const Image& b, int top, int bottom, int tolerance = 30) {
    long long n = 0;
    for (int y = top; y < std::min({bottom, a.height, b.height}); ++y)
        for (int x = 0; x < std::min(a.width, b.width); ++x) n += a.distance(x, y, b.pixel(x, y)) >= tolerance ? 1 : 0;
    return n;
}

struct Demo {
    const char* effect;
    int width, height;
    int bitmaps;  // bitmap definitions in the demo: each sample once
};

const std::vector<Demo> kDemos = {
    {"waterripple", 400, 360, 1},
    {"lensflare", 480, 320, 1},
};

// Pixels of a pure colour's hue (channels 00 or FF) over black, however dark: each FF channel
// above 32, each 00 channel below 20.
long long tinted(const Image& shot, uint32_t rgb) {
    long long n = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const uint32_t p = shot.pixel(x, y);
            bool match = true;
            for (int shift : {16, 8, 0}) {
                const int want = (rgb >> shift) & 0xFF, have = (p >> shift) & 0xFF;
                match = match && (want ? have > 32 : have < 20);
            }
            n += match ? 1 : 0;
        }
    return n;
}

// The lens flare's light: the middle of its white core and how many pixels are white.
struct Light {
    double x = -1, y = -1;
    long long white = 0;
};
Light light(const Image& shot) {
    Light l;
    double sx = 0, sy = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.distance(x, y, 0xFFFFFF) < 24) sx += x, sy += y, ++l.white;
    if (l.white > 0) l.x = sx / l.white, l.y = sy / l.white;
    return l;
}

int bitmapDefinitions(const std::vector<uint8_t>& swf) {
    const SwfCheck::Result checked = SwfCheck::checkMovie(swf);
    EXPECT_TRUE(checked.ok) << checked.error;
    int n = 0;
    for (const std::string& type : SwfCheck::tagTypes(checked.tags())) n += type.starts_with("DefineBitmap") ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(AnimationEffects, EachDemoPlaysAndMoves) {
    for (const Demo& d : kDemos) {
        SCOPED_TRACE(d.effect);
        const auto swf = readAll(kBuildSystem / "templates" / (std::string(d.effect) + ".swf"));
        ASSERT_FALSE(swf.empty());
        const PlayResult r = playShots(swf, {500, 900});
        ASSERT_EQ(r.shots.size(), 2u);
        EXPECT_EQ(r.width, d.width);
        EXPECT_EQ(r.height, d.height);
        EXPECT_GT(r.shots[0].countDifferent(r.shots[1], 30), 300);
        EXPECT_EQ(bitmapDefinitions(swf), d.bitmaps);
        // The default project generates cleanly and carries its values.
        generate(d.effect, {});
    }
}

// Effect, parameters changed, and what must then be seen. Where a case compares with a base, the
// base is the movie of the effect's `fixed` values played the same way.
TEST_F(AnimationEffects, EveryParameterChangesWhatIsShown) {
    using Check = std::function<void(const PlayResult& changed, const PlayResult& base)>;
    struct Case {
        std::string effect, what;
        Values values;
        std::vector<int> times;
        Check check;
    };
    const auto colour = [](uint32_t rgb) { return std::to_string(rgb); };
    // The two-colour picture in a still mirror: the colour of each point, top to bottom.
    const auto colours = [](std::vector<std::tuple<int, int, uint32_t>> points) -> Check {
        return [points](const PlayResult& r, const PlayResult&) {
            for (const auto& [x, y, rgb] : points) EXPECT_LT(r.shots[0].distance(x, y, rgb), 12) << x << "," << y;
        };
    };
    const auto differsBelow = [](int top) -> Check {
        return [top](const PlayResult& r, const PlayResult& base) {
            EXPECT_GT(changedRows(r.shots[0], base.shots[0], top, 1 << 30), 1000);
            EXPECT_LT(changedRows(r.shots[0], base.shots[0], 0, top - 4), 20);
        };
    };
    const auto stands = [](const PlayResult& r, const PlayResult&) {
        EXPECT_LT(r.shots[0].countDifferent(r.shots[1], 8), 20);
    };
    const Values mirror = {{"image", "user.png"}, {"watertint", "0"}, {"waveheight", "0"}};
    const auto with = [](Values base, const Values& more) {
        for (const auto& [k, v] : more) base[k] = v;
        return base;
    };

    // Water ripple: the base stands still (speed 0), so movies of the same values match.
    std::vector<Case> cases = {
        // The picture covers the land above the water line (223 of 360) and stands mirrored below it.
        {"waterripple", "picture", mirror, {400},
         colours({{200, 50, kTop}, {200, 200, kBottom}, {200, 240, kBottom}, {200, 340, kTop}, {10, 300, kBottom}})},
        {"waterripple", "water line", with(mirror, {{"waterline", "40"}}), {400},
         colours({{200, 20, kTop}, {200, 100, kBottom}, {200, 150, kBottom}, {200, 300, kTop}})},
        {"waterripple", "size", with(mirror, {{"width", "300"}, {"height", "200"}}), {400},
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_EQ(r.width, 300);
             EXPECT_EQ(r.height, 200);
             for (const auto& [x, y, rgb] : std::vector<std::tuple<int, int, uint32_t>>{
                      {150, 10, kTop}, {150, 100, kBottom}, {150, 150, kBottom}, {290, 190, kBottom}})
                 EXPECT_LT(r.shots[0].distance(x, y, rgb), 12) << x << "," << y;
         }},
        {"waterripple", "wave height", {{"waveheight", "12"}}, {400}, differsBelow(223)},
        {"waterripple", "wave length", {{"wavelength", "90"}}, {400}, differsBelow(223)},
        {"waterripple", "still water", {{"waveheight", "0"}, {"wavespeed", "5"}}, {300, 700}, stands},
        {"waterripple", "wave speed", {{"wavespeed", "5"}}, {300, 700},
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_GT(changedRows(r.shots[0], r.shots[1], 223, 360), 500);
             EXPECT_LT(changedRows(r.shots[0], r.shots[1], 0, 219), 20);
         }},
        {"waterripple", "water colour", {{"watercolor", colour(0xFF0000)}, {"watertint", "100"}}, {400},
         [](const PlayResult& r, const PlayResult&) { EXPECT_GT(countColour(r.shots[0], 0xFF0000, 60, 300), 5000); }},
        {"waterripple", "water tint", {{"watertint", "0"}}, {400}, differsBelow(223)},
        {"waterripple", "background", {{"image", ""}, {"backgroundcolor", colour(0x004400)}, {"backgroundcolor@html", "004400"}},
         {400}, [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[0].pixel(1, 1), 0x004400u); }},
    };
    // Lens flare: the base's light follows the mouse, which stands at (120, 80).
    const auto lightNear = [](double x, double y) -> Check {
        return [x, y](const PlayResult& r, const PlayResult&) {
            const Light l = light(r.shots.back());
            EXPECT_LT(std::abs(l.x - x), 4) << l.x;
            EXPECT_LT(std::abs(l.y - y), 4) << l.y;
        };
    };
    const auto more = [](const std::function<long long(const Image&)>& measure, double factor) -> Check {
        return [measure, factor](const PlayResult& r, const PlayResult& base) {
            const long long changed = measure(r.shots.back()), was = measure(base.shots.back());
            if (factor > 1)
                EXPECT_GT(changed, was * factor) << was;
            else
                EXPECT_LT(changed, was * factor) << was;
        };
    };
    const auto whiteCount = [](const Image& shot) { return light(shot).white; };
    const Values black = {{"image", ""}, {"backgroundcolor", "0"}, {"backgroundcolor@html", "000000"}};
    const std::vector<Case> flare = {
        {"lensflare", "light follows the mouse", {}, {1200}, lightNear(120, 80)},
        // The picture covers the stage (scaled 3.2 times, cut at the sides).
        {"lensflare", "picture", {{"image", "user.png"}, {"brightness", "0"}}, {1200},
         colours({{20, 20, kTop}, {240, 150, kTop}, {240, 170, kBottom}, {460, 300, kBottom}})},
        {"lensflare", "sweep", {{"path", "sweep"}}, {1000, 2000},
         [](const PlayResult& r, const PlayResult&) {
             const Light a = light(r.shots[0]), b = light(r.shots[1]);
             EXPECT_GT(b.x - a.x, 10);
             EXPECT_LT(b.x - a.x, 100);
             EXPECT_LT(b.y, 120);
         }},
        // Against a slow crossing played the same way (a busy player may run late, both alike).
        {"lensflare", "crossing time", {{"path", "sweep"}, {"crossing", "2"}}, {1000, 2000},
         [&](const PlayResult& r, const PlayResult&) {
             const PlayResult slow = playShots(generate("lensflare", {{"path", "sweep"}, {"crossing", "16"}}), {1000, 2000});
             const double fast = light(r.shots[1]).x - light(r.shots[0]).x;
             EXPECT_GT(fast, 2 * (light(slow.shots[1]).x - light(slow.shots[0]).x) + 30) << fast;
         }},
        {"lensflare", "flare size", {{"flaresize", "250"}}, {1200}, more(whiteCount, 2.5)},
        {"lensflare", "brightness", {{"brightness", "30"}}, {1200}, more(whiteCount, 0.3)},
        // Without rings the picture beyond the light's glow is untouched.
        {"lensflare", "rings", with(black, {{"rings", "0"}}), {1200},
         [](const PlayResult& r, const PlayResult&) {
             long long lit = 0;
             for (int y = 140; y < 320; ++y)
                 for (int x = 200; x < 480; ++x) lit += r.shots[0].distance(x, y, 0) > 8;
             EXPECT_EQ(lit, 0);
         }},
        {"lensflare", "light colour", with(black, {{"glowcolor", colour(0xFF0000)}}), {1200},
         [](const PlayResult& r, const PlayResult&) { EXPECT_GT(tinted(r.shots[0], 0xFF0000), 3000); }},
        {"lensflare", "first ring colour", with(black, {{"ringcolor1", colour(0x00FF00)}}), {1200},
         [](const PlayResult& r, const PlayResult&) { EXPECT_GT(tinted(r.shots[0], 0x00FF00), 150); }},
        {"lensflare", "second ring colour", with(black, {{"ringcolor2", colour(0x0000FF)}}), {1200},
         [](const PlayResult& r, const PlayResult&) { EXPECT_GT(tinted(r.shots[0], 0x0000FF), 150); }},
        {"lensflare", "third ring colour", with(black, {{"ringcolor3", colour(0xFF00FF)}}), {1200},
         [](const PlayResult& r, const PlayResult&) { EXPECT_GT(tinted(r.shots[0], 0xFF00FF), 150); }},
        {"lensflare", "background", black, {1200},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[0].pixel(470, 5), 0x000000u); }},
        {"lensflare", "size", {{"width", "300"}, {"height", "200"}}, {1200},
         [&](const PlayResult& r, const PlayResult& base) {
             EXPECT_EQ(r.width, 300);
             EXPECT_EQ(r.height, 200);
             lightNear(120, 80)(r, base);
         }},
    };
    cases.insert(cases.end(), flare.begin(), flare.end());
    const std::map<std::string, Values> fixed = {{"waterripple", {{"wavespeed", "0"}}}, {"lensflare", {{"path", "mouse"}}}};
    const std::map<std::string, std::vector<PlayStep>> before = {{"lensflare", {PlayStep::mouseMove(120, 80)}}};

    std::map<std::pair<std::string, std::vector<int>>, PlayResult> bases;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect + ": " + c.what);
        const Values& f = fixed.at(c.effect);
        Values values = c.values;
        values.insert(f.begin(), f.end());
        auto key = std::make_pair(c.effect, c.times);
        const std::vector<PlayStep> steps = before.contains(c.effect) ? before.at(c.effect) : std::vector<PlayStep>{};
        if (!bases.contains(key)) bases[key] = playShots(generate(c.effect, f), c.times, steps);
        const PlayResult r = playShots(generate(c.effect, values), c.times, steps);
        ASSERT_EQ(r.shots.size(), c.times.size());
        c.check(r, bases[key]);
    }
}

// A click on the movie opens the link in the chosen window; without a link a click opens nothing.
TEST_F(AnimationEffects, AClickOpensTheLink) {
    for (const char* effect : {"waterripple", "lensflare"}) {
        SCOPED_TRACE(effect);
        const auto click = std::vector<PlayStep>{PlayStep::wait(300), PlayStep::click(200, 150), PlayStep::wait(300)};
        const PlayResult r = MoviePlayer::instance().play(
            generate(effect, {{"link", "http://example.com/lake.html"}, {"target", "_self"}}), click);
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        EXPECT_EQ(r.opened, (std::vector<OpenedUrl>{{"http://example.com/lake.html", "_self"}})) << r.describe();
        const PlayResult none = MoviePlayer::instance().play(generate(effect, {}), click);
        EXPECT_TRUE(none.opened.empty()) << none.describe();
    }
}
