#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "flash/util/CodePage.h"
#include "generator/kveffectdata.h"
#include "generator/kvgenerate.h"
#include "generator/kvutil.h"
#include "support/Json.h"
#include "support/MoviePlayer.h"
#include "support/SwfCheck.h"
#include "effects/EffectProject.h"

// The text effects as the build makes them from effects/<name>: their demos, and movies generated
// from changed projects, played in the real player.
namespace {

namespace fs = std::filesystem;

using effecttest::kBuildSystem;
using effecttest::readAll;

using Values = std::map<std::string, std::string>;

std::string project(const std::string& effect, const Values& values) {
    return effecttest::changedProject(effect, values);
}

// Generations in one scratch system folder with every template of the build.
class TextEffects : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        generation = std::make_unique<effecttest::Generation>("texteffects");
        generation->addMedia(kBuildSystem / "templates/mosaicsample.jpg");
        generation->addMedia(kBuildSystem / "templates/typewriterkey.mp3");
        generation->addMedia(kBuildSystem / "templates/lensflare1.jpg");
        generation->addMedia(kBuildSystem / "templates/waterripple1.jpg");
        generation->addMedia(fs::path(VELUMO_TEST_DATA_DIR) / "fuzz/gifdecoder/gif-interlaced-7x13.gif", "other.gif");
    }
    static void TearDownTestSuite() { generation.reset(); }

    // The movie's bytes; the generation log must hold no error or warning line and the movie
    // must carry the effect data it was made from, which is what reopening it reads.
    static std::vector<uint8_t> generate(const std::string& effect, const Values& values) {
        const std::string data = project(effect, values);
        const std::vector<uint8_t> swf =
            generation->generate(data, effecttest::Generation::LogCheck::noErrorsOrWarnings);
        const std::string text(swf.begin(), swf.end());
        EXPECT_EQ(kveffectdata::embeddedBlock(text, "</GENERATED>"), kveffectdata::embeddedBlock(data, "</GENERATED>"))
            << effect;
        return swf;
    }

    static std::unique_ptr<effecttest::Generation> generation;
};
std::unique_ptr<effecttest::Generation> TextEffects::generation;

// Pixels close to a colour (text is anti-aliased: its cores are the colour).
struct Ink {
    long long count = 0;
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Ink ink(const Image& shot, uint32_t rgb, int tolerance = 40) {
    Ink r;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.distance(x, y, rgb) < tolerance) {
                ++r.count;
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                r.right = std::max(r.right, x);
                r.bottom = std::max(r.bottom, y);
            }
    return r;
}
using effecttest::playShots;

struct Demo {
    const char* effect;
    int width, height;
    uint32_t background, text;  // the default colours
    const char* font;           // the default font
    // Milliseconds into the demo: while the first message arrives, and once it is shown.
    int demoEarly, demoShown;
    // The same for the table's movies, which run at the highest speed: at `shown` the message
    // still rests, but without a pause it is already leaving (pauseRow: that is a row).
    int shown;
    bool pauseRow = true;
    int smallSize = 14;  // a font size that is clearly smaller than the default
    // Values that the table's movies share beside the speed: parts that move at random stand
    // still; the star title's lines recede at once at the highest speed, so it runs slower, and
    // its first line is a long one.
    Values fixed = {};
};

const std::vector<Demo> kDemos = {
    {"fademessage", 550, 100, 0x102040, 0xFFFFFF, "_arial", 150, 1500, 800},
    {"typewriter", 550, 100, 0xF4EFE1, 0x202020, "_courier", 800, 1600, 1500},
    {"wavemessage", 550, 120, 0x0B3D2E, 0xFFF4C2, "_arial", 300, 1200, 1000},
    {"bounceletters", 550, 120, 0x2B1748, 0xFFFFFF, "_arial", 500, 1600, 1100},
    {"titlezoom", 550, 200, 0x000000, 0xFFFFFF, "_timesroman", 500, 1700, 1100},
    {"spiraltext", 550, 150, 0x1B0F2E, 0xF0D8FF, "_arial", 800, 2200, 1300},
    {"explodetext", 550, 150, 0x200808, 0xFFB000, "_arial", 400, 1500, 800},
    {"rotatingtext", 550, 120, 0x0A2233, 0xE0F4FF, "_arial", 500, 1500, 1200},
    {"shadowtext", 550, 120, 0xE8E4DA, 0x8A2B0E, "_arial", 400, 1500, 700},
    {"cubetext", 550, 150, 0x101418, 0xFFFFFF, "_arial", 300, 1500, 900},
    {"pixeltext", 550, 100, 0x000000, 0x66FF99, "_arial", 300, 1800, 1200},
    {"mosaictext", 550, 200, 0x203040, 0xFFFFFF, "_arial", 300, 2200, 1300},
    {"startitle",
     550,
     250,
     0x000000,
     0xFFD700,
     "_arial",
     300,
     1500,
     800,
     false,
     14,
     {{"stars", "0"}, {"speed", "3"}, {"messages", "A long time ago our shop opened|"}}},
};

}  // namespace

TEST_F(TextEffects, EachDemoPlaysAndMoves) {
    for (const Demo& d : kDemos) {
        SCOPED_TRACE(d.effect);
        const auto swf = readAll(kBuildSystem / "templates" / (std::string(d.effect) + ".swf"));
        ASSERT_FALSE(swf.empty());
        const PlayResult r = playShots(swf, {d.demoEarly, d.demoShown});
        ASSERT_EQ(r.shots.size(), 2u);
        EXPECT_EQ(r.width, d.width);
        EXPECT_EQ(r.height, d.height);
        EXPECT_EQ(r.shots[1].pixel(1, 1), d.background);
        // The whole message is on the stage, clear of its edges.
        const Ink text = ink(r.shots[1], d.text);
        EXPECT_GT(text.count, 200);
        EXPECT_GT(text.left, 2);
        EXPECT_GT(text.top, 2);
        EXPECT_LT(text.right, d.width - 3);
        EXPECT_LT(text.bottom, d.height - 3);
        EXPECT_GT(r.shots[0].countDifferent(r.shots[1], 30), 200);
        EXPECT_TRUE(effecttest::playerWarnings(r).empty()) << r.describe();
        // The default project generates cleanly and carries its values.
        generate(d.effect, {});
    }
}

// Effect, parameters changed, and what must then be seen, against the default project's movie
// played the same way. The movies run at the highest speed, so that each plays briefly.
const std::string kLongMessage =
    "A long message from a user who wrote far more than the movie has room for on one line, with many "
    "words one after the other, and then even more words after those, so that the whole message runs "
    "to about three hundred characters in all: it should still be readable in the movie: \x80 \x96 "
    "\x93x\x94 \xE4\xF6\xFC.|";

TEST_F(TextEffects, EveryParameterChangesWhatIsShown) {
    using Check = std::function<void(const PlayResult& changed, const PlayResult& base)>;
    struct Case {
        std::string effect, what;
        Values values;
        std::vector<int> times;
        Check check;
    };
    const auto differs = [](const PlayResult& r, const PlayResult& base) {
        for (size_t i = 0; i < r.shots.size(); ++i) EXPECT_GT(r.shots[i].countDifferent(base.shots[i], 40), 300) << i;
    };
    const auto colourShows = [](uint32_t rgb, int tolerance = 40) -> Check {
        return [rgb, tolerance](const PlayResult& r, const PlayResult&) {
            long long most = 0;
            for (const Image& shot : r.shots) most = std::max(most, ink(shot, rgb, tolerance).count);
            EXPECT_GT(most, 40);
        };
    };
    // A smaller font makes a narrower row (rows that move up and down keep their width).
    const auto inkWidth = [](const PlayResult& r, uint32_t rgb) {
        const Ink i = ink(r.shots.back(), rgb);
        return i.right - i.left;
    };
    const auto smaller = [&](uint32_t rgb) -> Check {
        return [&, rgb](const PlayResult& r, const PlayResult& base) {
            EXPECT_GT(inkWidth(r, rgb), 5);
            EXPECT_LT(inkWidth(r, rgb), inkWidth(base, rgb) * 2 / 3);
        };
    };
    const auto lessInk = [](uint32_t rgb) -> Check {
        return [rgb](const PlayResult& r, const PlayResult& base) {
            EXPECT_LT(ink(r.shots.back(), rgb).count * 4, ink(base.shots.back(), rgb).count);
        };
    };
    // Another font sets the same text wider or narrower, or with thinner or thicker strokes.
    const auto otherFont = [](uint32_t rgb) -> Check {
        return [rgb](const PlayResult& r, const PlayResult& base) {
            const Ink a = ink(r.shots.back(), rgb), b = ink(base.shots.back(), rgb);
            const int wa = a.right - a.left, wb = b.right - b.left;
            EXPECT_TRUE(std::abs(wa - wb) > wb / 12 || std::llabs(a.count - b.count) > b.count / 5)
                << wa << " " << wb << " " << a.count << " " << b.count;
        };
    };
    // Two shots of a movie that stands still.
    const auto still = [](const PlayResult& r, const PlayResult& base) {
        EXPECT_LT(r.shots[0].countDifferent(r.shots[1], 8), 20);
        EXPECT_GT(base.shots[0].countDifferent(base.shots[1], 8), 300);
    };
    const auto colour = [](uint32_t rgb) { return std::to_string(rgb); };

    std::vector<Case> cases;
    for (const Demo& d : kDemos) {
        const std::vector<int> shown = {d.shown};
        const uint32_t text = d.text;
        // Colours, movie size and messages are seen apart from each other, so one movie shows
        // them all: the background, the stage's size, and one letter in the text colour.
        const int w = d.width / 2 + 50, h = d.height - 20;
        const Check looks = [w, h, text](const PlayResult& r, const PlayResult& base) {
            EXPECT_EQ(r.width, w);
            EXPECT_EQ(r.height, h);
            EXPECT_EQ(r.shots.back().pixel(1, 1), 0x004400u);
            const Ink i = ink(r.shots.back(), 0xFF3300), message = ink(base.shots.back(), text);
            EXPECT_GT(i.count, 8);
            EXPECT_LT(i.right, w - 2);
            EXPECT_LT((i.right - i.left) * 3, message.right - message.left);
        };
        cases.push_back({d.effect,
                         "messages, colours and size",
                         {{"messages", "W|"},
                          {"textcolor", colour(0xFF3300)},
                          {"backgroundcolor", colour(0x004400)},
                          {"backgroundcolor@html", "004400"},
                          {"width", std::to_string(w)},
                          {"height", std::to_string(h)}},
                         shown,
                         looks});
        cases.push_back({d.effect,
                         "font",
                         {{"font", d.font == std::string("_courier") ? "_arial" : "_courier"}},
                         shown,
                         otherFont(text)});
        cases.push_back({d.effect, "font size", {{"fontsize", std::to_string(d.smallSize)}}, shown, smaller(text)});
        cases.push_back({d.effect, "speed", {{"speed", "1"}}, shown, differs});
        if (d.pauseRow) cases.push_back({d.effect, "pause", {{"pause", "0"}}, shown, differs});
    }
    const std::vector<Case> own = {
        // A second and third message come soon without a pause.
        {"fademessage",
         "second colour",
         {{"textcolor2", colour(0x33FF00)}, {"pause", "0"}},
         {1000, 1300},
         colourShows(0x33FF00)},
        {"fademessage",
         "third colour",
         {{"textcolor3", colour(0xFF00CC)}, {"pause", "0"}},
         {1900, 2200},
         colourShows(0xFF00CC)},
        // While the letters are typed, the cursor does not blink.
        {"typewriter", "cursor colour", {{"cursorcolor", colour(0x0000FF)}}, {500, 900}, colourShows(0x0000FF)},
        {"wavemessage", "wave height", {{"waveheight", "0"}}, {800, 1000}, still},
        {"bounceletters", "second colour", {{"textcolor2", colour(0x00FFFF)}}, {1100}, colourShows(0x00FFFF)},
        {"titlezoom", "subtitles", {{"subtitles", "I|"}}, {1100}, lessInk(0xFFCC66)},
        {"titlezoom", "subtitle size", {{"subtitlesize", "12"}}, {1100}, smaller(0xFFCC66)},
        {"titlezoom", "subtitle colour", {{"subtitlecolor", colour(0x00FF00)}}, {1100}, colourShows(0x00FF00)},
        // Every optional text empty: two texts on the stage without sharing a depth, no warning.
        {"titlezoom",
         "no subtitles and no link",
         {{"subtitles", ""}, {"link", ""}},
         {1100},
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_TRUE(effecttest::playerWarnings(r).empty()) << r.describe();
             EXPECT_GT(ink(r.shots[0], 0xFFFFFF).count, 200);
         }},
        // A message far too long for one row is broken into lines of readable letters instead
        // of shrinking to a few pixels.
        {"fademessage",
         "a message of about 300 characters",
         {{"messages", kLongMessage}, {"pause", "20"}},
         {2000},
         [](const PlayResult& r, const PlayResult& base) {
             const Ink text = ink(r.shots[0], 0xFFFFFF), one = ink(base.shots[0], 0xFFFFFF);
             EXPECT_GT(text.bottom - text.top, 2 * (one.bottom - one.top));
             EXPECT_GT(text.right - text.left, 400);
             EXPECT_GT(text.top, 2);
             EXPECT_LT(text.bottom, 97);
         }},
        {"spiraltext", "turns", {{"turns", "0"}}, {500}, differs},
        {"explodetext", "force", {{"force", "10"}}, {250}, differs},
        // The shadow is made of faint copies: its colour shows mixed a little with the background.
        {"shadowtext", "shadow colour", {{"shadowcolor", colour(0x0000FF)}}, {700}, colourShows(0x0000FF, 80)},
        {"shadowtext", "light colour", {{"lightcolor", colour(0xFF0000)}}, {700}, differs},
        {"shadowtext", "softness", {{"softness", "0"}}, {700}, differs},
        {"shadowtext", "shadow distance", {{"shadowdistance", "20"}}, {700}, differs},
        {"pixeltext", "block size", {{"blocksize", "40"}}, {150}, differs},
        // More letters on one line than one glyph record holds: the movie plays, and the message
        // (small, so mostly mixed with the black background) shows.
        {"pixeltext",
         "a message of about 300 characters",
         {{"messages", kLongMessage}},
         {1200},
         [](const PlayResult& r, const PlayResult&) {
             const Image& shot = r.shots[0];
             long long lit = 0;
             for (int y = 0; y < shot.height; ++y)
                 for (int x = 0; x < shot.width; ++x) lit += shot.distance(x, y, 0x000000) > 40;
             EXPECT_GT(lit, 300);
         }},
        {"mosaictext", "tile colour", {{"tilecolor", colour(0xCC3300)}}, {300}, differs},
        {"mosaictext", "tile size", {{"tilesize", "20"}}, {300}, differs},
        {"mosaictext", "picture", {{"image", "other.gif"}}, {1300}, differs},
        // With messages of blanks only the tiles still turn away from the picture: resting, it
        // shows as the default's does, but for the default's message.
        {"mosaictext",
         "messages of blanks only",
         {{"messages", "   |  |"}},
         {2600},
         [](const PlayResult& r, const PlayResult& base) {
             const Image& shot = r.shots[0];
             EXPECT_LT(shot.countDifferent(base.shots[0], 40), shot.width * shot.height / 6);
             EXPECT_GT(shot.countDifferent(base.shots[0], 40), 300);
         }},
        // The strongest compression leaves blocks in the picture's smooth gradients.
        {"mosaictext",
         "picture compression",
         {{"compression", "99"}},
         {1300},
         [](const PlayResult& r, const PlayResult& base) {
             EXPECT_GT(r.shots[0].countDifferent(base.shots[0], 8), 300);
         }},
        // The hills of the sample picture reach the picture's right edge: no strip of another
        // shade down the last columns, which a scaled picture would widen.
        {"mosaictext",
         "picture's right edge",
         {{"pause", "20"}},
         {1300},
         [](const PlayResult& r, const PlayResult&) {
             const Image& shot = r.shots[0];
             const int right = shot.width - 7;  // the picture's last column, inside a 6 pixel frame
             const auto shade = [&](int from, int to) {
                 long long sum = 0, n = 0;
                 for (int y = shot.height * 3 / 5; y < shot.height - 8; ++y)
                     for (int x = from; x <= to; ++x, ++n) {
                         const uint32_t p = shot.pixel(x, y);
                         sum += (p >> 16 & 255) + (p >> 8 & 255) + (p & 255);
                     }
                 return double(sum) / double(n);
             };
             const double edge = shade(right - 3, right), inside = shade(right - 11, right - 8);
             EXPECT_NEAR(edge, inside, inside * 0.03);
         }},
        {"cubetext", "face colour", {{"facecolor", colour(0xFF00FF)}}, {900}, colourShows(0xFF00FF)},
        // One line is gone after 3.3 s; it comes back at once without a pause, not with one (shots
        // over a second, as a busy machine may play late).
        {"startitle",
         "pause",
         {{"messages", "GO GO|"}, {"speed", "10"}, {"pause", "0"}},
         {3700, 4200, 4700},
         [](const PlayResult& r, const PlayResult&) {
             const PlayResult later = playShots(
                 generate("startitle", {{"stars", "0"}, {"speed", "10"}, {"messages", "GO GO|"}, {"pause", "10"}}),
                 {3700, 4200, 4700});
             long long back = 0, gone = 0;
             for (size_t i = 0; i < r.shots.size() && i < later.shots.size(); ++i) {
                 back = std::max(back, ink(r.shots[i], 0xFFD700).count);
                 gone = std::max(gone, ink(later.shots[i], 0xFFD700).count);
             }
             EXPECT_GT(back, 15);
             EXPECT_EQ(gone, 0);
         }},
        {"startitle",
         "stars",
         {{"stars", "200"}},
         {800},
         [](const PlayResult& r, const PlayResult& base) {
             EXPECT_GT(ink(r.shots[0], 0xFFFFFF, 80).count, 100);
             EXPECT_EQ(ink(base.shots[0], 0xFFFFFF, 80).count, 0);
         }},
        {"startitle", "star colour", {{"stars", "200"}, {"starcolor", colour(0xFF0000)}}, {800}, colourShows(0xFF0000)},
    };
    cases.insert(cases.end(), own.begin(), own.end());

    std::map<std::pair<std::string, std::vector<int>>, PlayResult> bases;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect + ": " + c.what);
        Values fixed =
            std::find_if(kDemos.begin(), kDemos.end(), [&](const Demo& d) { return d.effect == c.effect; })->fixed;
        fixed.insert({"speed", "10"});  // unless the effect fixes its own
        Values values = c.values;
        values.insert(fixed.begin(), fixed.end());
        auto key = std::make_pair(c.effect, c.times);
        if (!bases.contains(key)) bases[key] = playShots(generate(c.effect, fixed), c.times);
        const PlayResult r = playShots(generate(c.effect, values), c.times);
        ASSERT_EQ(r.shots.size(), c.times.size());
        c.check(r, bases[key]);
    }
}

// Columns of a shot that hold ink of a colour, joined into runs: separate runs are separate
// marks on the stage.
std::vector<std::pair<int, int>> inkRuns(const Image& shot, uint32_t rgb, int tolerance = 60) {
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < shot.width; ++x) {
        bool any = false;
        for (int y = 0; y < shot.height && !any; ++y) any = shot.distance(x, y, rgb) < tolerance;
        if (!any) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// A number that is left empty or is no number plays as the default project's value, one out of
// range as the nearer end of the range, a colour that is no colour as the default colour. The
// movie itself says what its script made of the value (a probe traces it), and where the value
// is drawn, what the drawing shows (the tint a clip carries).
TEST_F(TextEffects, ANumberEmptyNoNumberOrOutOfRangePlaysAsItsDefaultOrTheNearerEnd) {
    struct Row {
        const char* effect;
        const char* name;
        const char* given;
        const char* read;  // an expression from _root
        const char* expected;
        bool shown = false;  // the expected value is a colour the shot shows
        int playWidth = 0;   // the player's width where the movie's own is none
    };
    const std::vector<Row> rows = {
        {"fademessage", "speed", "", "_root.effect.speed", "5"},
        {"fademessage", "speed", "fast", "_root.effect.speed", "5"},
        {"fademessage", "speed", "99", "_root.effect.speed", "10"},
        {"fademessage", "pause", "-3", "_root.effect.loopHoldFrames", "0"},
        {"fademessage", "textcolor2", "#ff0000", "_root.effect.colors[1]", "16763955"},
        {"fademessage", "width", "abc", "_root.clickarea._xscale", "550", false, 550},
        {"newsticker", "speed", "", "_root.ticker.speed", "2"},
        {"newsticker", "speed", "-4", "_root.ticker.speed", "0"},
        {"shadowtext", "softness", "1e9", "_root.effect.softness", "20"},
        {"shadowtext", "shadowcolor", "16777216", "_root.effect.shadowColor", "3813408"},
        {"typewriter", "speed", " ", "_root.effect.speed", "5"},
        // A list's numbers: no number is a gap, one beyond the largest drawn value is held there.
        {"barchart", "values", "1e999|abc| |-2e20|45|47|", "_root.chart.shown.join()", "1e+15,?,?,-1e+15,45,47"},
        {"piechart", "values", "1e999|-5|x|10|", "_root.chart.values.join()", "1e+15,0,0,10,0"},
        {"typewriter", "keysound", "typewriterkey.mp3", "_root.effect.hasSound", "true"},
        {"typewriter", "keysound", "", "_root.effect.hasSound", "false"},
        {"typewriter", "cursorcolor", "", "new Color(_root.effect.cursor).getRGB()", "13382400", true},
        {"typewriter", "cursorcolor", "-1", "new Color(_root.effect.cursor).getRGB()", "13382400", true},
        {"typewriter", "cursorcolor", "red", "new Color(_root.effect.cursor).getRGB()", "13382400", true},
        {"typewriter", "cursorcolor", "255", "new Color(_root.effect.cursor).getRGB()", "255", true},
        // The clock's zone, in minutes east of UTC: its numbers follow the same rule.
        {"analogclock", "zone", "UTC+99", "_root.clock.offset", "840"},
        {"analogclock", "zone", "UTC-13:75", "_root.clock.offset", "-720"},
        {"analogclock", "zone", "UTC+x", "typeof(_root.clock.offset)", "undefined"},
        {"analogclock", "zone", "UTC5", "_root.clock.offset", "300"},
        // A link of blanks alone is no link: the movie takes no clicks, a menu entry opens nothing.
        {"fademessage", "link", "   ", "_root.clickarea._visible", "false"},
        {"lensflare", "link", " ", "_root.clickarea._visible", "false"},
        {"waterripple", "link", "  ", "_root.clickarea._visible", "false"},
        {"foldertree", "link_1_1", "  ", "_root.tree.rows[1].entry.link.length", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.effect) + " " + row.name + "=\"" + row.given + "\"");
        const std::vector<uint8_t> swf = effecttest::withProbe(generate(row.effect, {{row.name, row.given}}),
                                                               std::string("trace(String(") + row.read + "));");
        const PlayResult r = MoviePlayer::instance().play(swf, {PlayStep::traces(1, 2000), PlayStep::shot()},
                                                          row.playWidth, row.playWidth ? 100 : 0);
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        EXPECT_TRUE(effecttest::playerWarnings(r).empty()) << r.describe();
        ASSERT_EQ(r.trace.size(), 1u) << r.describe();
        EXPECT_EQ(r.trace[0], row.expected);
        if (row.shown) {
            EXPECT_GT(ink(r.shots.at(0), static_cast<uint32_t>(std::stoul(row.expected)), 20).count, 20);
        }
    }
}

// Rows of a shot that hold ink of a colour, joined into runs: separate runs are separate lines.
int inkRows(const Image& shot, uint32_t rgb, int tolerance = 60) {
    int runs = 0;
    bool last = false;
    for (int y = 0; y < shot.height; ++y) {
        bool any = false;
        for (int x = 0; x < shot.width && !any; ++x) any = shot.distance(x, y, rgb) < tolerance;
        if (any && !last) ++runs;
        last = any;
    }
    return runs;
}

// The soft shadow, standing still (speed 0) well below its letters, is smooth at every softness:
// the wider it spreads, the more gently its shade bends. Roughness is how much the shadow's shade
// bends from pixel to pixel (the sum of its second differences) for each unit of its darkness;
// the steepest step is the largest difference between neighbouring pixels. Hard-edged copies far
// apart show as streaks and ghost outlines of the letters: 48 copies over a disc of 20 pixels were
// as rough as the sharp-edged shadow at softness 4, with steps of 27 levels.
TEST_F(TextEffects, TheSoftShadowIsSmoothAtEverySoftness) {
    constexpr uint32_t kGround = 0xE8E4DA;
    struct Shade {
        double roughness, steepest;
    };
    const auto measure = [&](const char* softness) {
        const PlayResult r = playShots(generate("shadowtext", {{"softness", softness},
                                                               {"speed", "0"},
                                                               {"messages", "HI|"},
                                                               {"lightcolor", std::to_string(kGround)},
                                                               {"shadowdistance", "30"},
                                                               {"height", "200"},
                                                               {"height@HTML", "200"}}),
                                       {700});
        EXPECT_TRUE(effecttest::playerWarnings(r).empty()) << r.describe();
        const Image& shot = r.shots.at(0);
        const auto shade = [&](int x, int y) {
            const uint32_t p = shot.pixel(x, y);
            return double((p >> 16 & 255) + (p >> 8 & 255) + (p & 255)) / 3;
        };
        const double ground = double((kGround >> 16 & 255) + (kGround >> 8 & 255) + (kGround & 255)) / 3;
        double bend = 0, dark = 0, steepest = 0;
        for (int y = 122; y < shot.height - 2; ++y)
            for (int x = 2; x < shot.width - 2; ++x) {
                const double c = shade(x, y);
                bend += std::fabs(4 * c - shade(x - 1, y) - shade(x + 1, y) - shade(x, y - 1) - shade(x, y + 1));
                dark += std::max(0.0, ground - c);
                steepest = std::max({steepest, std::fabs(c - shade(x + 1, y)), std::fabs(c - shade(x, y + 1))});
            }
        return Shade{bend / std::max(1.0, dark), steepest};
    };
    const Shade atDefault = measure("4");
    EXPECT_GT(atDefault.roughness, 0.05);
    for (const char* softness : {"10", "20"}) {
        SCOPED_TRACE(softness);
        const Shade wide = measure(softness);
        EXPECT_LT(wide.roughness, atDefault.roughness * 0.75) << atDefault.roughness << " " << wide.roughness;
        EXPECT_LT(wide.steepest, atDefault.steepest * 0.4) << atDefault.steepest << " " << wide.steepest;
    }
}

namespace {

// Every letter effect's movie, its project changed by `values` and set to another font, size 60
// and colour 0x123456: the letter's field in all its widths has that font, size and colour.
void expectLetterFieldsInTheChosenFont(const Values& values) {
    const std::vector<SwfCheck::Result> movies = [&] {
        std::vector<std::vector<uint8_t>> swfs;
        for (const Demo& d : kDemos) {
            if (d.effect == std::string("pixeltext")) continue;  // the generator's own texts
            const std::string font = d.font == std::string("_courier") ? "_arial" : "_courier";
            Values changed = values;
            changed.insert({{"font", font}, {"fontsize", "60"}, {"textcolor", "1193046"}});
            swfs.push_back(TextEffects::generate(d.effect, changed));
        }
        return SwfCheck::checkMovies(swfs);
    }();
    size_t m = 0;
    for (const Demo& d : kDemos) {
        if (d.effect == std::string("pixeltext")) continue;
        SCOPED_TRACE(d.effect);
        const SwfCheck::Result& checked = movies[m++];
        ASSERT_TRUE(checked.ok) << checked.error;
        std::map<long long, std::string> fontNames;
        std::vector<const Json*> fields;
        for (const Json& tag : checked.tags().items()) {
            if (tag.has("fontName")) fontNames[tag["id"].integer()] = tag["fontName"].str();
            if (tag["type"].str() == "DefineDynamicText" && tag["variableName"].str() == "t") fields.push_back(&tag);
        }
        const bool runs = d.effect == std::string("titlezoom");
        ASSERT_EQ(fields.size(), runs ? 12u : 8u);
        std::set<long long> widths;
        for (const Json* field : fields) {
            const Json& bounds = (*field)["bounds"];
            widths.insert(bounds["xMax"].integer() - bounds["xMin"].integer());
            const std::string font = fontNames[(*field)["fontId"].integer()];
            EXPECT_EQ(font, d.font == std::string("_courier") ? "Liberation Sans" : "Liberation Mono");
            EXPECT_EQ((*field)["fontSize"].integer(), 60 * 20);
            const Json& c = (*field)["color"];
            EXPECT_EQ(c["r"].integer() << 16 | c["g"].integer() << 8 | c["b"].integer(), 0x123456);
        }
        EXPECT_EQ(widths.size(), fields.size());
        EXPECT_EQ(*widths.rbegin(), (runs ? 4000 : 600) * 20);
        EXPECT_LE(*widths.begin(), 30 * 20);
    }
}

}  // namespace

// The player draws a text field's whole box, so a letter clip holds its field in eight widths (the
// zooming title, whose lines are runs of letters, in four wider ones too) and shows the narrowest
// that holds its letter; the generator must give every one of them the chosen font, size and
// colour, or narrow letters would show in the template's placeholder font.
TEST_F(TextEffects, LetterFieldsComeInEveryWidthAllInTheChosenFont) { expectLetterFieldsInTheChosenFont({}); }

// Projects saved by the earlier release name the letter font changer of the time, which set the
// widest of the letter's fields only (tests/data/effects keeps such a project file): generated
// straight from the saved file, every width gets the chosen font, and the letters show as they do
// from a project saved today.
TEST_F(TextEffects, ProjectsOfTheEarlierReleaseShowTheirLetters) {
    const std::string oldChanger = "17;fontholder.box;0;FC;font;fontsize;textcolor";
    expectLetterFieldsInTheChosenFont({{"letterfont_GS", oldChanger}});

    const std::vector<uint8_t> saved = readAll(fs::path(VELUMO_TEST_DATA_DIR) / "effects/fademessage-earlier.prm");
    const std::string earlier(saved.begin(), saved.end());
    ASSERT_NE(earlier.find("letterfont_GS=" + oldChanger + "\r\n"), std::string::npos);
    const Demo& d = kDemos[0];
    ASSERT_EQ(d.effect, std::string("fademessage"));
    const PlayResult r =
        playShots(generation->generate(earlier, effecttest::Generation::LogCheck::noErrorsOrWarnings), {d.demoShown});
    const PlayResult meant = playShots(generate(d.effect, {}), {d.demoShown});
    EXPECT_GT(ink(meant.shots.at(0), d.text).count, 200);
    EXPECT_EQ(r.shots.at(0).countDifferent(meant.shots.at(0)), 0);
}

// The euro sign, typographic quotes, dashes and the other characters of 0x80..0x9F, and umlauts,
// each as a user types them into a message, a blank between each two: once the whole message
// rests on the stage, each character leaves its own mark where the same message of blanks shows
// none.
TEST_F(TextEffects, EveryCodePageCharacterShows) {
    std::string chars;
    for (int b = 0x80; b <= 0x9F; ++b)
        if (codepage::isAssignedHigh(static_cast<unsigned char>(b))) chars += static_cast<char>(b);
    chars += "\xE4\xF6\xFC\xDF";
    ASSERT_EQ(chars.size(), 31u);
    std::string typed, blanks;
    for (char c : chars) {
        typed += std::string(1, c) + " ";
        blanks += "  ";
    }
    // When the whole long message stands (letters that arrive one by one, a typist, tiles that
    // lift) at the highest speed with a long pause.
    const std::map<std::string, int> late = {{"typewriter", 8000}, {"bounceletters", 6000}, {"spiraltext", 4500}};
    for (const Demo& d : kDemos) {
        // Its message is cut out of a picture whose light parts are the text's colour.
        if (d.effect == std::string("mosaictext")) continue;
        SCOPED_TRACE(d.effect);
        Values values = d.fixed;
        values.insert({{"speed", "10"}, {"pause", "20"}, {"fontsize", "20"}, {"width", "1100"}});
        Values blank = values;
        values["messages"] = typed + "|";
        blank["messages"] = blanks + "|";
        const int at = late.contains(d.effect) ? late.at(d.effect) : d.shown;
        const PlayResult shown = playShots(generate(d.effect, values), {at});
        const PlayResult none = playShots(generate(d.effect, blank), {at});
        ASSERT_EQ(shown.shots.size(), 1u);
        ASSERT_EQ(none.shots.size(), 1u);
        // The text's colour marks a run of its own for each character, which blanks do not.
        // The typist's thin dark strokes on paper reach its colour less than light text on dark.
        const int tolerance = d.effect == std::string("typewriter") ? 110 : 60;
        EXPECT_GE(inkRuns(shown.shots[0], d.text, tolerance).size(), chars.size());
        EXPECT_LT(ink(none.shots[0], d.text).count * 4, ink(shown.shots[0], d.text).count);
    }
}

// A message of about 300 characters stays readable: it is broken into lines rather than shrunk
// to a row of specks (its letters keep at least a quarter of their size), and every letter lies
// on the stage. At speed 0 every row stands whole at its place, where a probe reads the letters
// the effect laid out and maps each one's box (its advance, and 0.6 of its size above and below
// its middle) to the stage. `also` sets ok to what else must hold of the effect's own parts.
TEST_F(TextEffects, ALongMessageIsBrokenIntoLinesThatFitTheStage) {
    struct Row {
        const char* effect;
        std::vector<std::string> rows;  // from _root
        Values values = {};
        std::string also = "ok = true;";
    };
    const std::vector<Row> rows = {
        {"fademessage", {"_root.effect.line"}},
        {"bounceletters", {"_root.effect.line"}},
        {"explodetext", {"_root.effect.line"}},
        {"rotatingtext", {"_root.effect.line"}},
        {"spiraltext", {"_root.effect.line"}},
        // The cursor stands after the last letter, on the last line.
        {"typewriter",
         {"_root.effect.line"},
         {},
         "var G = _root.effect.line; var L = G.letters[G.letters.length - 1];"
         "var p = {x: L._x, y: L._y}; G.localToGlobal(p); var k = _root.effect.cursor.getBounds(_root);"
         "ok = Math.abs((k.yMin + k.yMax) / 2 - p.y) < G.size * G.rowScale * 0.6 && k.xMin > p.x && k.xMax < p.x + "
         "G.size;"},
        // Rising and falling (the wave stands still, but not flat), the lines stay on the stage.
        {"wavemessage", {"_root.effect.line"}, {{"waveheight", "20"}}},
        // A long title with a long subtitle: the subtitle's lines come under the title's.
        {"titlezoom",
         {"_root.effect.title", "_root.effect.subtitle"},
         {{"subtitles", kLongMessage}},
         "var T = _root.effect.title; var S = _root.effect.subtitle;"
         "ok = T._y + T.rowHeight / 2 <= S._y - S.rowHeight / 2;"},
        {"cubetext", {"_root.effect.front.line"}},
        {"mosaictext", {"_root.effect.line"}},
        // The shadow's runs lie on the message's lines.
        {"shadowtext",
         {"_root.effect.row"},
         {},
         "var G = _root.effect.row; var S = _root.effect.shadow.copies.g0.c0; var ys = new Object(); var n = 0;"
         "for (var i = 0; S['r' + i] != undefined; i++) { if (ys[S['r' + i]._y] == undefined) { n++; }"
         " ys[S['r' + i]._y] = true; } ok = n == G.starts.length;"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.effect);
        const auto demo = std::find_if(kDemos.begin(), kDemos.end(),
                                       [&](const Demo& d) { return d.effect == std::string(row.effect); });
        ASSERT_NE(demo, kDemos.end());
        std::string probe;
        for (const std::string& group : row.rows) {
            probe += "var G = " + group +
                     "; var h = G.size * G.rowScale * 0.6; var l = 1e9; var t = 1e9; var r = -1e9; var b = -1e9;"
                     "for (var i = 0; i < G.letters.length; i++) { var c = G.letters[i]; if (c.blank) { continue; }"
                     " var a = {x: c._x - c.w / 2, y: c._y - h}; var z = {x: c._x + c.w / 2, y: c._y + h};"
                     " G.localToGlobal(a); G.localToGlobal(z); l = Math.min(l, a.x); t = Math.min(t, a.y);"
                     " r = Math.max(r, z.x); b = Math.max(b, z.y); }"
                     "trace(G.rowScale + ' ' + l + ' ' + t + ' ' + r + ' ' + b);\n";
        }
        probe += row.also + " trace(String(ok));";
        Values values = row.values;
        values.insert({{"messages", kLongMessage}, {"speed", "0"}, {"pause", "20"}});
        const std::vector<uint8_t> swf = effecttest::withProbe(generate(row.effect, values), probe);
        const PlayResult r =
            MoviePlayer::instance().play(swf, {PlayStep::traces(static_cast<int>(row.rows.size()) + 1, 3000)});
        EXPECT_TRUE(effecttest::playerWarnings(r).empty()) << r.describe();
        ASSERT_EQ(r.trace.size(), row.rows.size() + 1) << r.describe();
        for (size_t i = 0; i < row.rows.size(); ++i) {
            SCOPED_TRACE(row.rows[i] + ": " + r.trace[i]);
            std::istringstream in(r.trace[i]);
            double scale = 0, left = 0, top = 0, right = 0, bottom = 0;
            in >> scale >> left >> top >> right >> bottom;
            ASSERT_FALSE(in.fail());
            EXPECT_GE(scale, 0.25);
            EXPECT_GE(left, 0);
            EXPECT_GE(top, 0);
            EXPECT_LE(right, demo->width);
            EXPECT_LE(bottom, demo->height);
        }
        EXPECT_EQ(r.trace.back(), "true");
    }
}

// Turning, a letter far from the axis is seen farther out than at rest (the near half of the row
// comes closer), so a long message that fits the stage at rest must fit it on the way too: in
// every shot of the turn in and of the sway, whatever is not the background (the letters darken
// as they turn away) stays on the stage.
TEST_F(TextEffects, ALongMessageStaysOnTheStageWhileItTurns) {
    const PlayResult r = playShots(generate("rotatingtext", {{"messages", kLongMessage}, {"pause", "20"}}),
                                   {400, 700, 900, 1500, 2300, 2700, 3000});
    for (std::size_t i = 0; i < r.shots.size(); ++i) {
        SCOPED_TRACE(i);
        const Image& shot = r.shots[i];
        int left = shot.width, right = -1;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.distance(x, y, 0x0A2233) > 40) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_GT(right - left, 300);
        EXPECT_GE(left, 2);
        EXPECT_LE(right, shot.width - 3);
    }
}

// The player lays out a run of letters from the font's own advances, which differ a little from
// the row's measured ones (by about 1 in 100 in the built-in serif font, 4 in 100 in a converted
// DejaVu Serif): where a title's line was two runs side by side, the gap between their words
// showed too wide ("The  quick"), or closed up. A long title, at rest at speed 0, on the default
// stage and on a wide one: every line of it is one run, and the lines stand on the stage.
TEST_F(TextEffects, EachLineOfALongTitleIsOneRunOfLetters) {
    const std::string title =
        "The quick brown fox jumps over the lazy dog while the cat watches from the garden wall, and then the "
        "whole family comes out to see what all the noise is about: d\xE9j\xE0 vu \x93here\x94.|";
    const std::string probe =
        "var G = _root.effect.title; var ys = new Object(); var lines = 0;"
        "for (var i = 0; i < G.letters.length; i++) { var y = G.letters[i]._y;"
        " if (ys[y] == undefined) { lines++; ys[y] = true; } }"
        "trace(G.letters.length + ' ' + lines + ' ' + G.starts.length);";
    for (const char* width : {"550", "1600"}) {
        SCOPED_TRACE(width);
        const std::vector<uint8_t> swf = effecttest::withProbe(
            generate("titlezoom", {{"messages", title}, {"speed", "0"}, {"pause", "20"}, {"width", width}}), probe);
        const PlayResult r = MoviePlayer::instance().play(swf, {PlayStep::traces(1, 3000), PlayStep::shot()});
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        ASSERT_EQ(r.trace.size(), 1u) << r.describe();
        std::istringstream in(r.trace[0]);
        int runs = 0, lines = 0, starts = 0;
        in >> runs >> lines >> starts;
        EXPECT_GE(starts, 2) << r.trace[0];
        EXPECT_EQ(runs, starts) << r.trace[0];
        EXPECT_EQ(lines, starts) << r.trace[0];
        ASSERT_EQ(r.shots.size(), 1u);
        const Ink text = ink(r.shots[0], 0xFFFFFF);
        EXPECT_GT(text.left, 2);
        EXPECT_LT(text.right, std::stoi(width) - 3);
    }
}

// The row places its runs of letters by the generator's widths, and the player lays out each run
// by the font's own advances. Where the two disagree (they did by 4 in 100 in a converted DejaVu
// font, which is taller against its size than the built-in ones), the second run of a long line
// was drawn over the first and the typist's cursor stood a letter behind. A German line of two
// runs or more at rest, in a DejaVu font and a built-in one, each run tinted a colour of its own:
// the ink of each run ends before the next one's begins, and the cursor stands right of the last
// letter.
TEST_F(TextEffects, TheRunsOfALongLineStandApartInEveryFont) {
    generation->addMedia(kBuildSystem / "fonts/DejaVuSerif.fft");
    const std::string line =
        "Sch\xF6ne Gr\xFC\xDF"
        "e \x96 \x84Velumo\x93 f\xFCr 9,99 \x80 \x96 sch\xF6ne Gr\xFC\xDF"
        "e aus K\xF6ln|";
    const std::vector<uint32_t> tints = {0x0000FF, 0x00A000, 0xFF00FF, 0x00A0A0};
    // The message's own tint goes, so that each run shows its own.
    std::string probe =
        "var G = _root.effect.line;"
        "new Color(G).setTransform({ra: 100, rb: 0, ga: 100, gb: 0, ba: 100, bb: 0, aa: 100, ab: 0});";
    for (size_t i = 0; i < tints.size(); ++i)
        probe += "new Color(G.runs[" + std::to_string(i) + "]).setRGB(" + std::to_string(tints[i]) + ");";
    probe += "trace(G.runs.length + ' ' + G.starts.length);";
    for (const char* effect : {"typewriter", "fademessage"}) {
        for (const char* font : {"DejaVuSerif.fft", "_timesroman"}) {
            SCOPED_TRACE(std::string(effect) + " in " + font);
            const Values values = {{"messages", line}, {"font", font},  {"fontsize", "30"},
                                   {"speed", "0"},     {"pause", "20"}, {"width", "1200"}};
            const std::vector<uint8_t> swf = effecttest::withProbe(generate(effect, values), probe, 10);
            const PlayResult r = MoviePlayer::instance().play(
                swf, {PlayStep::traces(1, 3000), PlayStep::shot(), PlayStep::wait(500), PlayStep::shot()});
            EXPECT_TRUE(r.errors.empty()) << r.describe();
            ASSERT_EQ(r.trace.size(), 1u) << r.describe();
            ASSERT_EQ(r.shots.size(), 2u);
            std::istringstream in(r.trace[0]);
            size_t runs = 0, lines = 0;
            in >> runs >> lines;
            ASSERT_GE(runs, 2u) << r.trace[0];
            ASSERT_LE(runs, tints.size()) << r.trace[0];
            EXPECT_EQ(lines, 1u) << r.trace[0];
            for (size_t i = 0; i + 1 < runs; ++i) {
                const Ink a = ink(r.shots[0], tints[i], 80), b = ink(r.shots[0], tints[i + 1], 80);
                EXPECT_GT(a.count, 100);
                EXPECT_GT(b.count, 100);
                EXPECT_LT(a.right, b.left) << "run " << i;
            }
            if (effect != std::string("typewriter")) continue;
            // The cursor blinks: one of the two shots shows it.
            const Image& withCursor =
                ink(r.shots[0], 0xCC3300, 60).count >= ink(r.shots[1], 0xCC3300, 60).count ? r.shots[0] : r.shots[1];
            const Ink cursor = ink(withCursor, 0xCC3300, 60), last = ink(withCursor, tints[runs - 1], 80);
            EXPECT_GT(cursor.count, 20);
            EXPECT_GT(cursor.left, last.right);
        }
    }
}

// Speed 0: every message is there at once, whole, and stands still for the pause (the wave and
// the light stop, the star title's lines stand on the floor); without a pause it still rests a
// second instead of coming and going within one frame.
TEST_F(TextEffects, AtSpeedZeroTheMessageShowsAtOnceAndStandsStill) {
    for (const Demo& d : kDemos) {
        SCOPED_TRACE(d.effect);
        Values values = {{"speed", "0"}, {"pause", "20"}};
        values.insert(d.fixed.begin(), d.fixed.end());
        const PlayResult r = playShots(generate(d.effect, values), {100, 400});
        ASSERT_EQ(r.shots.size(), 2u);
        const Ink text = ink(r.shots[0], d.text);
        EXPECT_GT(text.count, 200);
        EXPECT_GT(text.left, 2);
        EXPECT_LT(text.right, d.width - 3);
        EXPECT_LT(r.shots[0].countDifferent(r.shots[1], 8), 20);
        EXPECT_TRUE(effecttest::playerWarnings(r).empty()) << r.describe();
        if (!d.pauseRow) continue;
        values["pause"] = "0";
        const PlayResult quick = playShots(generate(d.effect, values), {500});
        ASSERT_EQ(quick.shots.size(), 1u);
        EXPECT_GT(ink(quick.shots[0], d.text).count, 200);
    }
    // The star title's lines stand one above the other, the first farthest away.
    const PlayResult lines =
        playShots(generate("startitle", {{"stars", "0"}, {"speed", "0"}, {"messages", "FIRST|SECOND|THIRD|"}}), {300});
    ASSERT_EQ(lines.shots.size(), 1u);
    EXPECT_GE(inkRows(lines.shots[0], 0xFFD700), 3);
}

// The key sound goes into the movie's library under the name the typewriter attaches, and the
// typewriter still plays: the sample key sound of the default project, and an MPEG-1 sound.
TEST_F(TextEffects, TheTypewriterTakesItsKeySound) {
    generation->addMedia(fs::path(VELUMO_TEST_DATA_DIR) / "fuzz/mp3/mpeg1", "key.mp3");
    for (const Values& values : {Values{}, Values{{"keysound", "key.mp3"}}}) {
        const auto swf = generate("typewriter", values);
        const SwfCheck::Result checked = SwfCheck::checkMovie(swf);
        ASSERT_TRUE(checked.ok) << checked.error;
        const auto types = SwfCheck::tagTypes(checked.tags());
        EXPECT_NE(std::find(types.begin(), types.end(), "DefineSound"), types.end());
        EXPECT_NE(checked.json.find("\"keysound\""), std::string::npos);
        playShots(swf, {800});
    }
}

// A click on the movie opens the link in the chosen window; without a link a click opens nothing.
TEST_F(TextEffects, AClickOpensTheLink) {
    const auto click = [](const Demo& d) {
        return std::vector<PlayStep>{PlayStep::wait(300), PlayStep::click(d.width / 2, d.height / 2),
                                     PlayStep::wait(300)};
    };
    for (const Demo& d : kDemos) {
        SCOPED_TRACE(d.effect);
        const PlayResult r = MoviePlayer::instance().play(
            generate(d.effect, {{"link", "http://example.com/news.html"}, {"target", "_self"}}), click(d));
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        EXPECT_EQ(r.opened, (std::vector<OpenedUrl>{{"http://example.com/news.html", "_self"}})) << r.describe();
    }
    // Every effect's description places the same click area.
    const PlayResult none = MoviePlayer::instance().play(generate(kDemos[0].effect, {}), click(kDemos[0]));
    EXPECT_TRUE(none.opened.empty()) << none.describe();
}
