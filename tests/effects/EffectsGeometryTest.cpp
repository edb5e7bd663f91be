#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "generator/kveffectdata.h"
#include "generator/kvgenerate.h"
#include "support/MoviePlayer.h"
#include "support/SwfCheck.h"
#include "effects/EffectProject.h"

// The geometric slide shows (blinds, tiles, twist) as the build makes them from effects/: movies
// of two plain pictures of our own, a red one giving way to a blue one, caught in the middle of
// the change, where the pieces of each picture show how the change is built. The parameters they
// share with every slide show are checked in EffectsSlidesTest.cpp.
namespace {

namespace fs = std::filesystem;

using Values = std::map<std::string, std::string>;

const std::string kDropLine = "\x01drop";
constexpr uint32_t kRed = 0xE02020, kBlue = 0x2040E0, kGreen = 0x20C020, kBackground = 0x1A1A1A;

class GeometryShows : public ::testing::TestWithParam<std::string> {
protected:
    static void SetUpTestSuite() {
        generation = std::make_unique<effecttest::Generation>("geometryshows");
        struct Picture {
            const char* file;
            uint32_t rgb;
            int width;
        };
        // A narrow picture stands in the middle of the stage, the background beside it.
        for (const Picture& p :
             {Picture{"red.png", kRed, 240}, Picture{"blue.png", kBlue, 240}, Picture{"narrow.png", kBlue, 80}})
            effecttest::savePicture(generation->dataFolder() / p.file, p.width, 160, [&p](int, int) { return p.rgb; });
        // Red with an upright green bar every 20 pixels: on the stage (twice the size) 10 pixels of
        // green every 40.
        effecttest::savePicture(generation->dataFolder() / "bars.png", 240, 160,
                                [](int x, int) { return x % 20 < 5 ? kGreen : kRed; });
    }
    static void TearDownTestSuite() { generation.reset(); }

    // The red picture, then the blue one, without captions: the change starts after a fifth of a
    // second and takes eight, so one of three shots two seconds apart falls near its middle even
    // when the movie's frames start late and screenshots take long on a busy machine.
    static PlayResult play(const std::string& effect, Values values) {
        values.emplace("images0", "red.png");
        values.emplace("images1", "blue.png");
        for (int i = 2; i < 6; ++i) values.emplace("images" + std::to_string(i), kDropLine);
        values.emplace("captions", "");
        values.emplace("imagetime", "0.2");
        values.emplace("transitiontime", "8");
        // Reopening the movie reads back the data it was made from.
        const std::vector<uint8_t> swf =
            generation->generateCarrying(effecttest::changedProject(effect, values, kDropLine));
        return effecttest::playShots(swf, {2000, 4000, 6000});
    }

    static std::unique_ptr<effecttest::Generation> generation;
};
std::unique_ptr<effecttest::Generation> GeometryShows::generation;

// What a pixel shows: 'r' the red picture, 'b' the blue one (either maybe shaded), '.' neither.
char kind(const Image& shot, int x, int y) {
    const uint32_t p = shot.pixel(x, y);
    const int r = static_cast<int>(p >> 16), g = static_cast<int>(p >> 8 & 0xFF), b = static_cast<int>(p & 0xFF);
    if (r > 40 && r > 3 * g && r > 3 * b) return 'r';
    if (b > 40 && b > 2 * r && b > 2 * g) return 'b';
    return '.';
}

// The kinds along a line of the stage, runs of one kind shortened to one letter: "r.b.r".
std::string along(const Image& shot, int x0, int y0, int dx, int dy) {
    std::string s;
    for (int x = x0, y = y0; x >= 0 && y >= 0 && x < shot.width && y < shot.height; x += dx, y += dy) {
        const char k = kind(shot, x, y);
        if (s.empty() || s.back() != k) s += k;
    }
    return s;
}
long long count(const std::string& s, char c) { return std::count(s.begin(), s.end(), c); }

// The shot nearest the middle of the change: the one that least shows either picture alone.
const Image& middle(const PlayResult& r) {
    const Image* best = &r.shots[0];
    long long bestScore = -1;
    for (const Image& shot : r.shots) {
        long long notRed = 0, notBlue = 0;
        for (int y = 0; y < shot.height; y += 2)
            for (int x = 0; x < shot.width; x += 2) {
                const char k = kind(shot, x, y);
                notRed += k != 'r';
                notBlue += k != 'b';
            }
        if (std::min(notRed, notBlue) > bestScore) best = &shot, bestScore = std::min(notRed, notBlue);
    }
    return *best;
}

// The share (in hundredths) of the pictures' pixels that a shade darkens (away from the pieces'
// edges, which the player smooths).
int shaded(const Image& shot) {
    long long pictures = 0, dark = 0;
    for (int y = 1; y + 1 < shot.height; ++y)
        for (int x = 1; x + 1 < shot.width; ++x) {
            const char k = kind(shot, x, y);
            if (k == '.' || kind(shot, x - 1, y) != k || kind(shot, x + 1, y) != k || kind(shot, x, y - 1) != k ||
                kind(shot, x, y + 1) != k)
                continue;
            ++pictures;
            dark += shot.distance(x, y, k == 'r' ? kRed : kBlue) > 24;
        }
    return pictures ? static_cast<int>(dark * 100 / pictures) : 0;
}

int mostShaded(const PlayResult& r) {
    int most = 0;
    for (const Image& shot : r.shots) most = std::max(most, shaded(shot));
    return most;
}

// The tiles of a grid by what their middles show, row by row from the top left.
std::string tiles(const Image& shot, int columns, int rows) {
    std::string s;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            s += kind(shot, (2 * c + 1) * shot.width / (2 * columns), (2 * r + 1) * shot.height / (2 * rows));
    return s;
}

// Whether every tile that shows the blue picture comes no later, by `rank`, than every tile that
// still shows the red one: tiles turn in that order.
bool turnsInOrder(const std::string& tiles, const std::function<int(int)>& rank) {
    for (std::size_t i = 0; i < tiles.size(); ++i)
        for (std::size_t j = 0; j < tiles.size(); ++j)
            if (tiles[i] == 'r' && tiles[j] == 'b' && rank(static_cast<int>(i)) < rank(static_cast<int>(j)))
                return false;
    return true;
}

// The height at which each column of the stage first shows a picture, as runs: how many times
// the outline of the strips changes height across the stage.
int outlineSteps(const Image& shot) {
    int steps = 0, last = -1;
    for (int x = 0; x < shot.width; ++x) {
        int top = 0;
        while (top < shot.height && kind(shot, x, top) == '.') ++top;
        if (last >= 0 && std::abs(top - last) > 1) ++steps;
        last = top;
    }
    return steps;
}

// How many tiles of a grid stand turned round their upright middle lines ('x': the background
// beside the tile's middle, the picture above it) or round their level ones ('y').
int turning(const Image& shot, int columns, int rows, char axis) {
    int n = 0;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int x0 = shot.width * c / columns, y0 = shot.height * r / rows;
            const int xm = shot.width * (2 * c + 1) / (2 * columns), ym = shot.height * (2 * r + 1) / (2 * rows);
            const bool beside = kind(shot, x0 + 2, ym) == '.', above = kind(shot, xm, y0 + 2) == '.';
            n += axis == 'x' ? beside && !above : above && !beside;
        }
    return n;
}

// How far the strip at x has turned, from 0 (the red picture facing the viewer) through 0.5 (edge
// on) to 1 (the blue picture facing the viewer): the share of the stage's height it covers and
// which picture it shows.
double progress(const Image& shot, int x) {
    int top = 0, bottom = shot.height - 1;
    while (top < shot.height && kind(shot, x, top) == '.') ++top;
    while (bottom > top && kind(shot, x, bottom) == '.') --bottom;
    if (top >= bottom) return 0.5;
    const double open = 1.0 - static_cast<double>(bottom - top + 1) / shot.height;
    return kind(shot, x, (top + bottom) / 2) == 'b' ? 1 - open / 2 : open / 2;
}

// Whether the strips (16 pixels wide, the default 30 across the stage) have turned further the
// nearer they stand to x = `first`.
void expectTwistFrom(const Image& shot, int first) {
    for (int k = 0; k < 30; ++k) {
        const int x = 8 + 16 * k, nearer = x < first ? x + 16 : x - 16;
        if (std::abs(x - first) >= 8 && nearer >= 0 && nearer < shot.width) {
            EXPECT_GE(progress(shot, nearer), progress(shot, x) - 0.02) << x;
        }
    }
    const int farthest = first < 240 ? 475 : 4;
    EXPECT_GT(progress(shot, std::clamp(first, 4, 475)), progress(shot, farthest) + 0.3);
}

// On a shot of the barred picture turning as one tile round the stage's upright middle line: its
// window (between the background on either side along the middle row) shows each bar where the
// picture at rest shows it, neither squeezed nor moved. Whether the window was narrow.
bool barsStayInPlace(const Image& shot) {
    const int y = shot.height / 2;
    int left = 0, right = shot.width - 1;
    while (left < shot.width && shot.distance(left, y, kBackground) < 20) ++left;
    while (right > left && shot.distance(right, y, kBackground) < 20) --right;
    if (left < 40 || right - left < 20 || kind(shot, shot.width / 2, y) == 'b') return false;
    for (int x = left + 4; x <= right - 4; ++x) {
        const int phase = x % 40;
        const uint32_t expected = phase >= 2 && phase < 8 ? kGreen : phase >= 14 && phase < 38 ? kRed : 0;
        if (expected != 0) {
            EXPECT_LT(shot.distance(x, y, expected), 40) << x << " in " << left << ".." << right;
        }
    }
    return true;
}

struct Case {
    const char* effect;
    const char* what;
    Values values;
    // On the shot nearest the middle of the change, and on all three shots.
    std::function<void(const Image&, const PlayResult&)> check;
};

std::vector<Case> cases() {
    // The default 6 by 4 tiles' order along the diagonal and row by row.
    const auto diagonal = [](int k) { return k / 6 + k % 6; };
    const auto reading = [](int k) { return k; };
    return {
        // Blinds: 12 level slats, each showing the red picture narrowed round its middle, the blue
        // one between them.
        {"blindsshow",
         "default",
         {},
         [](const Image& m, const PlayResult&) {
             EXPECT_EQ(count(along(m, 240, 0, 0, 1), 'r'), 12) << along(m, 240, 0, 0, 1);
             EXPECT_GE(count(along(m, 240, 0, 0, 1), 'b'), 11);
             EXPECT_EQ(along(m, 0, 13, 1, 0), "r");
         }},
        {"blindsshow",
         "slats",
         {{"blinds", "5"}},
         [](const Image& m, const PlayResult&) {
             EXPECT_EQ(count(along(m, 240, 0, 0, 1), 'r'), 5) << along(m, 240, 0, 0, 1);
         }},
        {"blindsshow",
         "upright slats",
         {{"direction", "vertical"}},
         [](const Image& m, const PlayResult&) {
             EXPECT_EQ(count(along(m, 0, 160, 1, 0), 'r'), 12) << along(m, 0, 160, 1, 0);
             EXPECT_EQ(along(m, 20, 0, 0, 1), "r");
         }},
        {"blindsshow",
         "a narrower picture next",
         {{"images1", "narrow.png"}},
         [](const Image& m, const PlayResult&) {
             // Beside it the background shows between the slats, and nothing of the red picture.
             EXPECT_GE(count(along(m, 5, 0, 0, 1), '.'), 11) << along(m, 5, 0, 0, 1);
             EXPECT_EQ(count(along(m, 5, 0, 0, 1), 'r'), 12) << along(m, 5, 0, 0, 1);
             EXPECT_EQ(kind(m, 240, 0), 'b');
         }},
        {"blindsshow",
         "no shading",
         {{"shading", "0"}},
         [](const Image&, const PlayResult& r) { EXPECT_LT(mostShaded(r), 2); }},
        {"blindsshow",
         "full shading",
         {{"shading", "100"}},
         [](const Image&, const PlayResult& r) { EXPECT_GT(mostShaded(r), 3); }},

        // Tiles: 6 by 4, turning sideways from the top left corner; a turning tile shows the
        // background beside it.
        {"tileshow",
         "default",
         {},
         [=](const Image& m, const PlayResult&) {
             const std::string t = tiles(m, 6, 4);
             EXPECT_TRUE(turnsInOrder(t, diagonal)) << t;
             EXPECT_EQ(t.front(), 'b') << t;
             EXPECT_EQ(t.back(), 'r') << t;
             EXPECT_GT(turning(m, 6, 4, 'x'), 0);
             EXPECT_EQ(turning(m, 6, 4, 'y'), 0);
         }},
        {"tileshow",
         "rows",
         {{"order", "rows"}},
         [=](const Image& m, const PlayResult&) {
             const std::string t = tiles(m, 6, 4);
             EXPECT_TRUE(turnsInOrder(t, reading)) << t;
             EXPECT_FALSE(turnsInOrder(t, diagonal)) << t;
         }},
        {"tileshow",
         "random",
         {{"order", "random"}},
         [=](const Image& m, const PlayResult&) {
             const std::string t = tiles(m, 6, 4);
             EXPECT_FALSE(turnsInOrder(t, reading) && turnsInOrder(t, diagonal)) << t;
         }},
        {"tileshow",
         "upwards",
         {{"turn", "upwards"}},
         [](const Image& m, const PlayResult&) {
             EXPECT_GT(turning(m, 6, 4, 'y'), 0);
             EXPECT_EQ(turning(m, 6, 4, 'x'), 0);
         }},
        {"tileshow",
         "one tile",
         {{"columns", "1"}, {"rows", "1"}},
         [](const Image&, const PlayResult& r) {
             // The whole picture turns as one card round the stage's upright middle line.
             bool turned = false;
             for (const Image& shot : r.shots) {
                 const std::string s = along(shot, 0, 160, 1, 0);
                 if (s == ".") continue;
                 EXPECT_TRUE(s == "r" || s == "b" || s == ".r." || s == ".b.") << s;
                 int left = 0, right = shot.width - 1;
                 while (kind(shot, left, 160) == '.') ++left;
                 while (kind(shot, right, 160) == '.') --right;
                 EXPECT_NEAR(left + right, shot.width - 1, 3);
                 turned |= left > 2;
             }
             EXPECT_TRUE(turned);
         }},
        {"tileshow",
         "a turning tile is cut, not squeezed",
         {{"columns", "1"}, {"rows", "1"}, {"images0", "bars.png"}, {"shading", "0"}},
         [](const Image&, const PlayResult& r) {
             bool narrow = false;
             for (const Image& shot : r.shots) narrow |= barsStayInPlace(shot);
             EXPECT_TRUE(narrow);
         }},
        {"tileshow",
         "columns and rows",
         {{"columns", "2"}, {"rows", "1"}, {"order", "rows"}},
         [](const Image& m, const PlayResult&) {
             // Two tiles side by side, each as high as the stage: the left one turned first.
             EXPECT_EQ(kind(m, 120, 160), 'b');
             EXPECT_EQ(kind(m, 120, 5), 'b');
             EXPECT_EQ(kind(m, 120, 315), 'b');
             EXPECT_EQ(kind(m, 360, 160), 'r');
         }},
        {"tileshow",
         "no shading",
         {{"shading", "0"}},
         [](const Image&, const PlayResult& r) { EXPECT_LT(mostShaded(r), 2); }},
        {"tileshow",
         "full shading",
         {{"shading", "100"}},
         [](const Image&, const PlayResult& r) { EXPECT_GT(mostShaded(r), 3); }},

        // Twist: 30 strips turning round the level middle line one after another from the left
        // edge, the red picture on their fronts, the blue one on their backs.
        {"twistshow",
         "default",
         {},
         [](const Image& m, const PlayResult&) {
             expectTwistFrom(m, 0);
             EXPECT_GT(outlineSteps(m), 8);
         }},
        {"twistshow",
         "from the right",
         {{"direction", "right"}},
         [](const Image& m, const PlayResult&) { expectTwistFrom(m, 479); }},
        {"twistshow",
         "from the middle",
         {{"direction", "middle"}},
         [](const Image& m, const PlayResult&) {
             expectTwistFrom(m, 240);
             EXPECT_GT(progress(m, 240), progress(m, 475) + 0.3);
         }},
        {"twistshow",
         "few strips",
         {{"strips", "4"}},
         [](const Image& m, const PlayResult&) {
             const int steps = outlineSteps(m);
             EXPECT_GE(steps, 1);
             EXPECT_LE(steps, 3);
         }},
        {"twistshow",
         "no twist",
         {{"twist", "0"}},
         [](const Image&, const PlayResult& r) {
             // Every strip turns with the others: one picture at a time, one outline.
             bool turned = false;
             for (const Image& shot : r.shots) {
                 const std::string row = along(shot, 0, 160, 1, 0);
                 EXPECT_LE(outlineSteps(shot), 1);
                 EXPECT_TRUE(count(row, 'r') == 0 || count(row, 'b') == 0) << row;
                 turned |= kind(shot, 240, 3) == '.';
             }
             EXPECT_TRUE(turned);
         }},
        {"twistshow",
         "no shading",
         {{"shading", "0"}},
         [](const Image&, const PlayResult& r) { EXPECT_LT(mostShaded(r), 2); }},
        {"twistshow",
         "full shading",
         {{"shading", "100"}},
         [](const Image&, const PlayResult& r) { EXPECT_GT(mostShaded(r), 3); }},
    };
}

}  // namespace

// Each demo plays, changes its pictures and holds each bitmap once however many pieces show it.
TEST_P(GeometryShows, TheDemoTurnsItsPieces) {
    const auto demo = effecttest::readAll(effecttest::kBuildSystem / "templates" / (GetParam() + ".swf"));
    ASSERT_FALSE(demo.empty());
    const SwfCheck::Result checked = SwfCheck::checkMovie(demo);
    ASSERT_TRUE(checked.ok) << checked.error;
    const auto types = SwfCheck::tagTypes(checked.tags());
    EXPECT_EQ(std::count(types.begin(), types.end(), "DefineBitmap"), 4);
    EXPECT_LT(demo.size(), 200u * 1024);
    // The first picture resting, then the change under way (they rest 3 seconds, changes take 1.5).
    std::vector<PlayStep> steps = {PlayStep::wait(1000), PlayStep::shot(), PlayStep::wait(2000)};
    for (int i = 0; i < 6; ++i) steps.insert(steps.end(), {PlayStep::wait(200), PlayStep::shot()});
    const PlayResult r = MoviePlayer::instance().play(demo, steps);
    ASSERT_EQ(r.shots.size(), 7u) << r.describe();
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    EXPECT_EQ(r.width, 480);
    EXPECT_EQ(r.height, 320);
    long long most = 0;
    for (std::size_t i = 1; i < r.shots.size(); ++i) most = std::max(most, r.shots[0].countDifferent(r.shots[i], 40));
    EXPECT_GT(most, 480 * 320 / 3);
}

// The help page plays the demo and explains every parameter the editor shows, under its label.
TEST_P(GeometryShows, TheHelpPageExplainsEveryParameter) {
    const auto read = [](const fs::path& p) {
        const auto bytes = effecttest::readAll(p);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string help = read(effecttest::kBuildSystem / "documentation/applets" / (GetParam() + "help.html"));
    ASSERT_FALSE(help.empty());
    EXPECT_NE(help.find("<EMBED src=\"../../templates/" + GetParam() + ".swf\" width=\"480\" height=\"320\">"),
              std::string::npos);
    // Definitions are {kind,name,section,label,...}; constants have no label.
    const std::string peq = read(effecttest::kBuildSystem / "templates" / (GetParam() + ".peq"));
    int labels = 0;
    for (std::size_t at = peq.find('{'); at != std::string::npos; at = peq.find('{', at + 1)) {
        std::vector<std::string> fields;
        std::size_t from = at + 1;
        for (int i = 0; i < 4; ++i) {
            const std::size_t comma = peq.find(',', from);
            fields.push_back(peq.substr(from, comma - from));
            from = comma + 1;
        }
        if (fields[0] == "sections" || fields[0] == "constant") continue;
        ++labels;
        EXPECT_NE(help.find("<B>" + fields[3] + "</B>"), std::string::npos) << fields[3];
    }
    EXPECT_GE(labels, 15);
}

// The change from the red picture to the blue one, as each of the effect's own parameters shapes it.
TEST_P(GeometryShows, EachParameterShapesTheChange) {
    for (const Case& c : cases()) {
        if (GetParam() != c.effect) continue;
        SCOPED_TRACE(c.what);
        const PlayResult r = play(c.effect, c.values);
        ASSERT_EQ(r.shots.size(), 3u) << r.describe();
        const Image& m = middle(r);
        c.check(m, r);
    }
}

INSTANTIATE_TEST_SUITE_P(Shows, GeometryShows, ::testing::Values("blindsshow", "tileshow", "twistshow"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
