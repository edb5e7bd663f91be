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
#include "effects/EffectProject.h"

// The picture animations (water ripple, lens flare) and the image scroller as the build makes
// them from effects/<name>: their demos, and movies generated from changed projects, played in
// the real player.
namespace {

namespace fs = std::filesystem;

using effecttest::kBuildSystem;
using effecttest::readAll;

using Values = std::map<std::string, std::string>;

constexpr uint32_t kTop = 0xD02020, kBottom = 0x2040D0;
// The scroller's test pictures: one colour each.
constexpr uint32_t kGreen = 0x00B000, kBlue = 0x0000E0, kYellow = 0xE0E000;

// A value that takes the line out of the project.
const std::string kDropLine = "\x01drop";

// Generations as Create Applet makes them, in a scratch system folder with the build's templates;
// the project's folder holds the samples and the tests' own pictures.
class AnimationEffects : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        generation = std::make_unique<effecttest::Generation>("animationeffects");
        const fs::path out = generation->dataFolder();
        for (const auto& entry : fs::directory_iterator(kBuildSystem / "templates"))
            if (entry.path().extension() == ".jpg") generation->addMedia(entry.path());
        // A picture of two colours, kTop above kBottom, so a test sees which half lies where.
        effecttest::savePicture(out / "user.png", 200, 100, [](int, int y) { return y < 50 ? kTop : kBottom; });
        const auto solid = [](uint32_t c) { return [c](int, int) { return c; }; };
        effecttest::savePicture(out / "green.png", 100, 100, solid(kGreen));
        effecttest::savePicture(out / "blue.png", 200, 100, solid(kBlue));
        effecttest::savePicture(out / "yellow.png", 100, 100, solid(kYellow));
    }
    static void TearDownTestSuite() { generation.reset(); }

    // The movie's bytes; the generation log holds no error or warning line, and the movie carries
    // the effect data it was made from, which is what reopening it reads.
    static std::vector<uint8_t> generate(const std::string& effect, const Values& values) {
        return generation->generateCarrying(effecttest::changedProject(effect, values, kDropLine),
                                            effecttest::Generation::LogCheck::noErrorsOrWarnings);
    }

    // The parameter table's cases of one effect (the table below, one TEST per effect so that
    // the effects play side by side).
    static void everyParameterChangesWhatIsShown(const std::string& effect);

    static std::unique_ptr<effecttest::Generation> generation;
};
std::unique_ptr<effecttest::Generation> AnimationEffects::generation;

using effecttest::playShots;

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
    {"imagescroller", 640, 200, 6},
};

// The scroller's pictures: green (square), blue (twice as wide) and yellow (square) in place of the
// six samples, with captions A, B and C.
Values scrollerPictures(Values more = {}) {
    const char* files[] = {"green.png", "blue.png", "yellow.png"};
    for (int i = 0; i < 6; ++i) more.emplace("images" + std::to_string(i), i < 3 ? files[i] : kDropLine);
    more.emplace("captions", "A|B|C|");
    more.emplace("links", " | | |");
    return more;
}

// Along one row of a shot, the longest run of pixels of a colour.
int longestRun(const Image& shot, int y, uint32_t rgb, int tolerance = 12) {
    int best = 0, run = 0;
    for (int x = 0; x < shot.width; ++x) {
        run = shot.distance(x, y, rgb) < tolerance ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// The first x of a colour along a row, or -1.
int firstOf(const Image& shot, int y, uint32_t rgb) {
    for (int x = 0; x < shot.width; ++x)
        if (shot.distance(x, y, rgb) < 12) return x;
    return -1;
}

// Caption ink (light pixels) in a part of the captions' row.
long long captionInk(const Image& shot, int x0, int x1, uint32_t rgb = 0xF0F0F0) {
    long long n = 0;
    for (int y = 177; y < shot.height; ++y)
        for (int x = x0; x < x1; ++x) n += shot.distance(x, y, rgb) < 60;
    return n;
}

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
void AnimationEffects::everyParameterChangesWhatIsShown(const std::string& effect) {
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
        {"waterripple",
         "picture",
         mirror,
         {400},
         colours({{200, 50, kTop}, {200, 200, kBottom}, {200, 240, kBottom}, {200, 340, kTop}, {10, 300, kBottom}})},
        {"waterripple",
         "water line",
         with(mirror, {{"waterline", "40"}}),
         {400},
         colours({{200, 20, kTop}, {200, 100, kBottom}, {200, 150, kBottom}, {200, 300, kTop}})},
        {"waterripple",
         "size",
         with(mirror, {{"width", "300"}, {"height", "200"}}),
         {400},
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_EQ(r.width, 300);
             EXPECT_EQ(r.height, 200);
             for (const auto& [x, y, rgb] : std::vector<std::tuple<int, int, uint32_t>>{
                      {150, 10, kTop}, {150, 100, kBottom}, {150, 150, kBottom}, {290, 190, kBottom}})
                 EXPECT_LT(r.shots[0].distance(x, y, rgb), 12) << x << "," << y;
         }},
        // Land and reflection meet at the water line with no line of light between them.
        {"waterripple",
         "no seam at the water line",
         mirror,
         {400},
         [](const PlayResult& r, const PlayResult&) {
             for (int y = 219; y <= 227; ++y)
                 for (int x = 20; x < 400; x += 60) EXPECT_LT(r.shots[0].distance(x, y, kBottom), 12) << x << "," << y;
         }},
        {"waterripple", "wave height", {{"waveheight", "12"}}, {400}, differsBelow(223)},
        {"waterripple", "wave length", {{"wavelength", "90"}}, {400}, differsBelow(223)},
        {"waterripple", "still water", {{"waveheight", "0"}, {"wavespeed", "5"}}, {300, 700}, stands},
        {"waterripple",
         "wave speed",
         {{"wavespeed", "5"}},
         {300, 700},
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_GT(changedRows(r.shots[0], r.shots[1], 223, 360), 500);
             EXPECT_LT(changedRows(r.shots[0], r.shots[1], 0, 219), 20);
         }},
        {"waterripple",
         "water colour",
         {{"watercolor", colour(0xFF0000)}, {"watertint", "100"}},
         {400},
         [](const PlayResult& r, const PlayResult&) { EXPECT_GT(countColour(r.shots[0], 0xFF0000, 60, 300), 5000); }},
        {"waterripple", "water tint", {{"watertint", "0"}}, {400}, differsBelow(223)},
        {"waterripple",
         "background",
         {{"image", ""}, {"backgroundcolor", colour(0x004400)}, {"backgroundcolor@html", "004400"}},
         {400},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[0].pixel(1, 1), 0x004400u); }},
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
        // The light eases towards the mouse: given time to arrive on a busy machine too.
        {"lensflare", "light follows the mouse", {}, {2500}, lightNear(120, 80)},
        // The picture covers the stage (scaled 3.2 times, cut at the sides).
        {"lensflare",
         "picture",
         {{"image", "user.png"}, {"brightness", "0"}},
         {800},
         colours({{20, 20, kTop}, {240, 150, kTop}, {240, 170, kBottom}, {460, 300, kBottom}})},
        // The timed cases hold on a busy machine, whose player may run at a fraction of the rate.
        {"lensflare",
         "sweep",
         {{"path", "sweep"}},
         {1000, 2500},
         [](const PlayResult& r, const PlayResult&) {
             const Light a = light(r.shots[0]), b = light(r.shots[1]);
             EXPECT_GT(b.x - a.x, 4);
             EXPECT_LT(b.x - a.x, 150);
             EXPECT_LT(b.y, 120);
             // Following the mouse, the light sweeps the same way until the mouse comes.
             const PlayResult waiting = playShots(generate("lensflare", {{"path", "mouse"}}), {1000, 2500});
             const Light c = light(waiting.shots[0]), d = light(waiting.shots[1]);
             EXPECT_GT(c.x, 40);
             EXPECT_GT(d.x - c.x, 4);
         }},
        // Against a slow crossing played as long: the light has come further.
        {"lensflare",
         "crossing time",
         {{"path", "sweep"}, {"crossing", "4"}},
         {2000},
         [&](const PlayResult& r, const PlayResult&) {
             const PlayResult slow = playShots(generate("lensflare", {{"path", "sweep"}, {"crossing", "16"}}), {2000});
             EXPECT_GT(light(r.shots[0]).x, light(slow.shots[0]).x + 15);
         }},
        // Crossing time 0: the light stands still above the middle of the picture.
        {"lensflare",
         "crossing time 0",
         {{"path", "sweep"}, {"crossing", "0"}},
         {1000, 2500},
         [](const PlayResult& r, const PlayResult&) {
             const Light a = light(r.shots[0]), b = light(r.shots[1]);
             EXPECT_NEAR(a.x, 240, 12);
             EXPECT_LT(a.y, 120);
             EXPECT_NEAR(b.x, a.x, 2);
             EXPECT_NEAR(b.y, a.y, 2);
             EXPECT_TRUE(effecttest::playerWarnings(r).empty()) << r.describe();
         }},
        {"lensflare", "flare size", {{"flaresize", "250"}}, {800}, more(whiteCount, 2.5)},
        {"lensflare", "brightness", {{"brightness", "30"}}, {800}, more(whiteCount, 0.3)},
        // Without rings the picture beyond the light's glow is untouched.
        {"lensflare",
         "rings",
         with(black, {{"rings", "0"}}),
         {800},
         [](const PlayResult& r, const PlayResult&) {
             long long lit = 0;
             for (int y = 140; y < 320; ++y)
                 for (int x = 200; x < 480; ++x) lit += r.shots[0].distance(x, y, 0) > 8;
             EXPECT_EQ(lit, 0);
         }},
        {"lensflare",
         "light colour",
         with(black, {{"glowcolor", colour(0xFF0000)}}),
         {800},
         [](const PlayResult& r, const PlayResult&) { EXPECT_GT(tinted(r.shots[0], 0xFF0000), 3000); }},
        // Each ring colour on rings of its own: all three at once.
        {"lensflare",
         "ring colours",
         with(black,
              {{"ringcolor1", colour(0x00FF00)}, {"ringcolor2", colour(0x0000FF)}, {"ringcolor3", colour(0xFF00FF)}}),
         {800},
         [](const PlayResult& r, const PlayResult&) {
             for (uint32_t rgb : {0x00FF00u, 0x0000FFu, 0xFF00FFu}) EXPECT_GT(tinted(r.shots[0], rgb), 150) << rgb;
         }},
        {"lensflare",
         "background",
         black,
         {800},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[0].pixel(470, 5), 0x000000u); }},
        {"lensflare",
         "size",
         {{"width", "300"}, {"height", "200"}},
         {2500},
         [&](const PlayResult& r, const PlayResult& base) {
             EXPECT_EQ(r.width, 300);
             EXPECT_EQ(r.height, 200);
             lightNear(120, 80)(r, base);
         }},
    };
    cases.insert(cases.end(), flare.begin(), flare.end());

    // Image scroller: the base stands still (speed 0) with the three test pictures. On the 640 by
    // 200 stage the captions' row is 23 pixels high and the pictures 169: green from x 6 to 175,
    // blue from 187 to 525, yellow from 537; 12 pixels between them.
    const auto scrollerShows = [](std::vector<std::tuple<int, int, uint32_t>> points) -> Check {
        return [points](const PlayResult& r, const PlayResult&) {
            for (const auto& [x, y, rgb] : points) EXPECT_LT(r.shots.back().distance(x, y, rgb), 12) << x << "," << y;
        };
    };
    const std::vector<Case> scroller = {
        {"imagescroller",
         "pictures and captions",
         {},
         {400},
         [&](const PlayResult& r, const PlayResult& base) {
             scrollerShows({{90, 12, kGreen},
                            {90, 172, kGreen},
                            {350, 90, kBlue},
                            {600, 90, kYellow},
                            {181, 90, 0x202428},
                            {150, 185, 0x131618 /* black at 40 % */}})(r, base);
             for (int centre : {90, 356, 621})
                 EXPECT_GT(captionInk(r.shots[0], centre - 40, centre + 40), 15) << centre;
         }},
        // Fast enough to wrap round within the shots: never a gap wider than the pictures' gap.
        {"imagescroller",
         "speed",
         {{"speed", "600"}},
         {300, 700, 1100, 1500},
         [](const PlayResult& r, const PlayResult&) {
             for (const Image& shot : r.shots) EXPECT_LE(longestRun(shot, 90, 0x202428), 14);
             for (std::size_t i = 1; i < r.shots.size(); ++i)
                 EXPECT_GT(r.shots[i].countDifferent(r.shots[i - 1], 30), 3000);
         }},
        {"imagescroller",
         "direction",
         {{"speed", "60"}, {"direction", "right"}},
         {500, 1500},
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_GT(firstOf(r.shots[1], 90, kBlue) - firstOf(r.shots[0], 90, kBlue), 8);
         }},
        {"imagescroller",
         "gap",
         {{"gap", "40"}},
         {400},
         [](const PlayResult& r, const PlayResult&) { EXPECT_NEAR(longestRun(r.shots[0], 90, 0x202428), 40, 2); }},
        {"imagescroller",
         "captions",
         {{"captions", "|B|C|"}},
         {400},
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_EQ(captionInk(r.shots[0], 6, 175), 0);
             EXPECT_GT(captionInk(r.shots[0], 316, 396), 15);
         }},
        // Without captions the pictures take the whole height but for the margins.
        {"imagescroller",
         "no captions",
         {{"captions", "|||"}},
         {400},
         scrollerShows({{90, 188, kGreen}, {90, 196, 0x202428}})},
        {"imagescroller",
         "font size",
         {{"fontsize", "24"}},
         {400},
         [](const PlayResult& r, const PlayResult& base) {
             EXPECT_GT(r.shots[0].distance(90, 165, kGreen), 60);
             EXPECT_GT(captionInk(r.shots[0], 0, 640), captionInk(base.shots[0], 0, 640) * 3 / 2);
         }},
        {"imagescroller",
         "font",
         {{"font", "_courier"}},
         {400},
         [](const PlayResult& r, const PlayResult& base) {
             EXPECT_GT(changedRows(r.shots[0], base.shots[0], 177, 200), 30);
         }},
        // Colours seen apart from each other: one movie.
        {"imagescroller",
         "colours",
         {{"captioncolor", colour(0xFF3300)},
          {"bandcolor", colour(0x00FF00)},
          {"bandopacity", "100"},
          {"backgroundcolor", colour(0x004400)},
          {"backgroundcolor@html", "004400"}},
         {400},
         [&](const PlayResult& r, const PlayResult& base) {
             EXPECT_GT(captionInk(r.shots[0], 0, 640, 0xFF3300), 15);
             scrollerShows({{181, 190, 0x00FF00}, {630, 180, 0x00FF00}, {181, 90, 0x004400}})(r, base);
         }},
        {"imagescroller", "no band", {{"bandopacity", "0"}}, {400}, scrollerShows({{181, 190, 0x202428}})},
        {"imagescroller",
         "size",
         {{"width", "400"}, {"height", "120"}},
         {400},
         [&](const PlayResult& r, const PlayResult& base) {
             EXPECT_EQ(r.width, 400);
             EXPECT_EQ(r.height, 120);
             scrollerShows({{50, 50, kGreen}, {50, 94, kGreen}, {200, 50, kBlue}, {101, 50, 0x202428}})(r, base);
         }},
        // One small picture: the row is repeated across the stage.
        {"imagescroller",
         "short row",
         {{"images1", kDropLine}, {"images2", kDropLine}},
         {400},
         scrollerShows(
             {{90, 90, kGreen}, {271, 90, kGreen}, {452, 90, kGreen}, {633, 90, kGreen}, {181, 90, 0x202428}})},
    };
    cases.insert(cases.end(), scroller.begin(), scroller.end());

    const std::map<std::string, Values> fixed = {{"waterripple", {{"wavespeed", "0"}}},
                                                 {"lensflare", {{"path", "mouse"}}},
                                                 {"imagescroller", scrollerPictures({{"speed", "0"}})}};
    // The light takes the mouse from its first move over the movie: moved once the movie runs,
    // since a move that comes before the clip that hears it is lost on a busy machine.
    const std::map<std::string, std::vector<PlayStep>> before = {
        {"lensflare", {PlayStep::wait(300), PlayStep::mouseMove(119, 79), PlayStep::mouseMove(120, 80)}}};

    std::map<std::pair<std::string, std::vector<int>>, PlayResult> bases;
    int played = 0;
    for (const Case& c : cases) {
        if (c.effect != effect) continue;
        ++played;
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
    EXPECT_GT(played, 5);
}

TEST_F(AnimationEffects, EveryWaterRippleParameterChangesWhatIsShown) {
    everyParameterChangesWhatIsShown("waterripple");
}
TEST_F(AnimationEffects, EveryLensFlareParameterChangesWhatIsShown) { everyParameterChangesWhatIsShown("lensflare"); }
TEST_F(AnimationEffects, EveryImageScrollerParameterChangesWhatIsShown) {
    everyParameterChangesWhatIsShown("imagescroller");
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

// The scroller slows to its hover speed under the mouse (0: it stops) and moves on when the mouse
// leaves; a click on a picture opens that picture's link, a picture without one opens nothing.
TEST_F(AnimationEffects, TheScrollerStopsUnderTheMouseAndOpensAPicturesLink) {
    const auto swf = generate(
        "imagescroller",
        scrollerPictures(
            {{"speed", "60"}, {"hoverspeed", "0"}, {"links", " |http://example.com/b.html| |"}, {"target", "_self"}}));
    const PlayResult r = MoviePlayer::instance().play(
        swf,
        {PlayStep::wait(300), PlayStep::shot(), PlayStep::mouseMove(350, 90), PlayStep::wait(1500), PlayStep::shot(),
         PlayStep::wait(500), PlayStep::shot(), PlayStep::click(350, 90), PlayStep::wait(200), PlayStep::click(60, 90),
         PlayStep::wait(200), PlayStep::mouseMove(350, 190), PlayStep::wait(800), PlayStep::shot()});
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    ASSERT_EQ(r.shots.size(), 4u);
    EXPECT_GT(r.shots[0].countDifferent(r.shots[1], 30), 1000);
    EXPECT_LT(r.shots[1].countDifferent(r.shots[2], 8), 20);
    EXPECT_GT(r.shots[2].countDifferent(r.shots[3], 30), 1000);
    EXPECT_EQ(r.opened, (std::vector<OpenedUrl>{{"http://example.com/b.html", "_self"}})) << r.describe();
}
