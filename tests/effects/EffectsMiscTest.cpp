#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>

#include "generator/kvgenerate.h"
#include "generator/kvutil.h"
#include "support/MoviePlayer.h"
#include "support/SwfCheck.h"
#include "effects/EffectProject.h"

// The shipped clock, chart and game effects, as the build makes them from effects/: their demos
// and movies generated from changed projects, played in the real player.
namespace {

namespace fs = std::filesystem;

using effecttest::kBuildSystem;
using effecttest::readAll;

// A value that takes the line out of the project.
const std::string kDropLine = "\x01drop";

// Generations of one effect.
class Generation : public effecttest::Generation {
public:
    explicit Generation(const std::string& effect)
        : effecttest::Generation("effects-misc-" + effect, {effect}), effect_(effect) {}

    // The default project with `values` changed ("name@html" changes the HTML section's line
    // only; kDropLine takes the line out).
    std::vector<uint8_t> generate(const std::map<std::string, std::string>& values,
                                  LogCheck check = LogCheck::noErrors) const {
        return effecttest::Generation::generate(effecttest::changedProject(effect_, values, kDropLine), check);
    }

private:
    std::string effect_;
};

int countColour(const Image& shot, uint32_t rgb, int tolerance = 40) {
    int n = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) n += shot.distance(x, y, rgb) < tolerance ? 1 : 0;
    return n;
}

// The clock angle (degrees clockwise from 12) at which a colour crosses the circle of the given
// radius round the centre, averaged over the crossing; -1 where it does not cross.
double handAngle(const Image& shot, uint32_t rgb, double cx, double cy, double radius) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int i = 0; i < 1440; ++i) {
        const double a = i * std::numbers::pi / 720;
        const int x = static_cast<int>(std::lround(cx + radius * std::sin(a)));
        const int y = static_cast<int>(std::lround(cy - radius * std::cos(a)));
        if (shot.distance(x, y, rgb) < 30) {
            sx += std::sin(a), sy += std::cos(a);
            ++n;
        }
    }
    if (n == 0) return -1;
    double deg = std::atan2(sx, sy) * 180 / std::numbers::pi;
    return deg < 0 ? deg + 360 : deg;
}

double angleGap(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return std::min(d, 360 - d);
}

}  // namespace

// --- the clock

namespace {

constexpr uint32_t kHourBlue = 0x0000FF, kMinuteGreen = 0x00A000, kSecondRed = 0xFF0000;

// Distinct hand colours, so each hand is found by its colour.
std::map<std::string, std::string> clockColours(std::map<std::string, std::string> more = {}) {
    more.emplace("hourcolor", std::to_string(kHourBlue));
    more.emplace("minutecolor", std::to_string(kMinuteGreen));
    more.emplace("secondcolor", std::to_string(kSecondRed));
    return more;
}

struct HandAngles {
    double hour, minute, second;
};
HandAngles hands(const Image& shot) {
    const double c = shot.width / 2.0, r = std::min(shot.width, shot.height) * 0.3;
    return {handAngle(shot, kHourBlue, c, shot.height / 2.0, r * 0.8),
            handAngle(shot, kMinuteGreen, c, shot.height / 2.0, r),
            handAngle(shot, kSecondRed, c, shot.height / 2.0, r)};
}

}  // namespace

TEST(AnalogClock, TheHandsShowTheViewersTime) {
    const auto demo = readAll(kBuildSystem / "templates/analogclock.swf");
    ASSERT_FALSE(demo.empty());
    // The demo at 10:08:30 and its second hand a second later.
    const PlayResult d = MoviePlayer::instance().play(
        demo, {PlayStep::wait(300), PlayStep::shot(), PlayStep::wait(1000), PlayStep::shot()}, 0, 0,
        "2026-06-01T10:08:30");
    ASSERT_EQ(d.shots.size(), 2u);
    EXPECT_TRUE(d.errors.empty()) << d.describe();
    EXPECT_EQ(d.width, 200);
    EXPECT_GT(d.shots[0].countDifferent(d.shots[1], 40), 20);

    Generation g("analogclock");
    struct Case {
        const char* clock;
        std::map<std::string, std::string> values;
        HandAngles expected;
    };
    const Case cases[] = {
        // hour: 30 degrees an hour plus half a degree a minute; minute: 6 a minute plus 0.1 a second.
        {"2026-06-01T10:08:30", {}, {304.25, 51, 180}},
        {"2026-06-01T15:45:10", {}, {112.5 + 0.08, 271, 60}},
        // Past midnight: the hour hand stands just past 12.
        {"2026-06-01T00:20:00", {}, {10, 120, 0}},
        // A zone's time whatever the viewer's zone: the page runs in UTC here unless TZ says otherwise.
        {"2026-06-01T10:08:30Z", {{"zone", "UTC+5:30"}}, {(3 * 30 + 38 * 0.5), 38 * 6 + 3, 180}},
        {"2026-06-01T10:08:30Z", {{"zone", "UTC-3"}}, {7 * 30 + 4.25, 51, 180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        const PlayResult r = MoviePlayer::instance().play(g.generate(clockColours(c.values)),
                                                          {PlayStep::wait(250), PlayStep::shot()}, 0, 0, c.clock);
        ASSERT_EQ(r.shots.size(), 1u);
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        const HandAngles a = hands(r.shots[0]);
        EXPECT_LT(angleGap(a.hour, c.expected.hour), 3) << a.hour;
        EXPECT_LT(angleGap(a.minute, c.expected.minute), 3) << a.minute;
        // The second hand has run on while the movie loaded (6 degrees a second; a busy machine
        // may take a few seconds).
        const double ahead = std::fmod(a.second - c.expected.second + 362, 360) - 2;
        EXPECT_GE(ahead, 0) << a.second;
        EXPECT_LT(ahead, 30) << a.second;
    }
}

TEST(AnalogClock, EveryParameterChangesWhatIsShown) {
    Generation g("analogclock");
    const auto play = [&](const std::map<std::string, std::string>& values) {
        const PlayResult r =
            MoviePlayer::instance().play(g.generate(clockColours(values)),
                                         {PlayStep::wait(250), PlayStep::shot(), PlayStep::wait(400), PlayStep::shot()},
                                         0, 0, "2026-06-01T10:08:30");
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        return r;
    };
    const PlayResult base = play({});
    ASSERT_EQ(base.shots.size(), 2u);
    // Without a tick sound (the default) the clock starts none, so the player has nothing to warn of.
    EXPECT_TRUE(effecttest::playerWarnings(base).empty()) << base.describe();
    const Image& shot = base.shots[0];
    constexpr uint32_t kMarks = 0x2B3A55, kFace = 0xFBF8F0, kPicture = 0x00CCCC;
    // A face image: a small square picture of one colour.
    Image picture;
    picture.width = picture.height = 40;
    for (int i = 0; i < 40 * 40; ++i) picture.rgba.insert(picture.rgba.end(), {0x00, 0xCC, 0xCC, 0xFF});
    picture.savePng((g.dataFolder() / "face.png").string());
    const int baseMarks = countColour(shot, kMarks), baseHour = countColour(shot, kHourBlue);
    // The smooth second hand runs on between the two screenshots by about 6 degrees a second.
    const double run = angleGap(hands(base.shots[1]).second, hands(shot).second);
    EXPECT_GT(run, 1);
    EXPECT_LT(run, 12);

    using Case = effecttest::ParameterCase;
    const std::vector<Case> cases = {
        {"ticking second hand",
         {{"secondhand", "ticking"}},
         [&](const PlayResult& r) {
             // It stands on whole seconds: on a multiple of 6 degrees in both screenshots.
             for (const Image& shot : r.shots) {
                 const double a = hands(shot).second;
                 EXPECT_LT(std::fabs(a / 6 - std::round(a / 6)) * 6, 1.5) << a;
             }
         }},
        {"hidden second hand",
         {{"secondhand", "hidden"}},
         [&](const PlayResult& r) { EXPECT_EQ(countColour(r.shots[0], kSecondRed), 0); }},
        {"slim hands",
         {{"hands", "slim"}},
         [&](const PlayResult& r) {
             EXPECT_LT(countColour(r.shots[0], kHourBlue), baseHour * 2 / 3) << baseHour;
             EXPECT_LT(angleGap(hands(r.shots[0]).hour, 304.25), 3);
         }},
        {"arrow hands",
         {{"hands", "arrow"}},
         [&](const PlayResult& r) {
             EXPECT_GT(r.shots[0].countDifferent(shot, 40), 100);
             EXPECT_LT(angleGap(hands(r.shots[0]).minute, 51), 3);
         }},
        {"marks only",
         {{"dial", "marks"}},
         [&](const PlayResult& r) { EXPECT_LT(countColour(r.shots[0], kMarks), baseMarks - 60) << baseMarks; }},
        {"face colour",
         {{"facecolor", std::to_string(0x336633)}},
         [&](const PlayResult& r) {
             EXPECT_GT(countColour(r.shots[0], 0x336633, 8), 15000);
             EXPECT_EQ(countColour(r.shots[0], kFace, 8), 0);
         }},
        {"face image",
         {{"faceimage", "face.png"}},
         [&](const PlayResult& r) {
             // It fills the face, cut to its circle: the corners keep the background.
             EXPECT_GT(countColour(r.shots[0], kPicture, 8), 15000);
             EXPECT_EQ(countColour(r.shots[0], kFace, 8), 0);
             EXPECT_EQ(r.shots[0].pixel(2, 2), 0xE8EEF4u);
             EXPECT_LT(angleGap(hands(r.shots[0]).minute, 51), 3);
         }},
        {"rim colour",
         {{"rimcolor", std::to_string(0xFF8800)}},
         [&](const PlayResult& r) { EXPECT_GT(countColour(r.shots[0], 0xFF8800, 8), 1000); }},
        {"marks colour",
         {{"markcolor", std::to_string(0xAA00AA)}},
         [&](const PlayResult& r) { EXPECT_GT(countColour(r.shots[0], 0xAA00AA), 600); }},
        {"background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@html", "004400"}},
         [&](const PlayResult& r) { EXPECT_EQ(r.shots[0].pixel(1, 1), 0x004400u); }},
        {"size",
         {{"width", "320"}, {"height", "240"}},
         [&](const PlayResult& r) {
             EXPECT_EQ(r.width, 320);
             EXPECT_EQ(r.height, 240);
             // The clock fills the height, centred, and still tells the time.
             EXPECT_LT(r.shots[0].distance(160, 8, 0x2B3A55), 8);
             EXPECT_EQ(r.shots[0].pixel(30, 120), 0xE8EEF4u);
             EXPECT_LT(angleGap(hands(r.shots[0]).hour, 304.25), 3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayResult r = play(c.values);
        ASSERT_EQ(r.shots.size(), 2u);
        c.check(r);
    }

    // A tick sound goes into the movie's library under the name the clock attaches, and the clock
    // plays on with it: two frames of a silent MPEG-1 layer III sound, 128 kbit/s at 44.1 kHz, and
    // the sample tick shipped beside the template.
    std::vector<uint8_t> mp3(834, 0);
    for (std::size_t at : {std::size_t{0}, std::size_t{417}}) mp3[at] = 0xFF, mp3[at + 1] = 0xFB, mp3[at + 2] = 0x90;
    std::ofstream(g.dataFolder() / "tick.mp3", std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), 834);
    fs::copy_file(kBuildSystem / "templates/clocktick.mp3", g.dataFolder() / "clocktick.mp3",
                  fs::copy_options::overwrite_existing);
    for (const char* sound : {"tick.mp3", "clocktick.mp3"}) {
        SCOPED_TRACE(sound);
        const auto withSound = g.generate(clockColours({{"ticksound", sound}}));
        const SwfCheck::Result checked = SwfCheck::checkMovie(withSound);
        ASSERT_TRUE(checked.ok) << checked.error;
        const auto types = SwfCheck::tagTypes(checked.tags());
        EXPECT_NE(std::find(types.begin(), types.end(), "DefineSound"), types.end());
        EXPECT_NE(checked.json.find("\"ticksound\""), std::string::npos);
        const PlayResult r = MoviePlayer::instance().play(withSound, {PlayStep::wait(1500), PlayStep::shot()}, 0, 0,
                                                          "2026-06-01T10:08:30");
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        ASSERT_EQ(r.shots.size(), 1u);
        EXPECT_LT(angleGap(hands(r.shots[0]).minute, 51), 3);
    }

    // Effect data naming a tick sound that was not there when the movie was made (data opened away
    // from its sounds): the generation log says so, and the clock, which has no sound to play,
    // does not start one every second.
    const PlayResult missing =
        MoviePlayer::instance().play(g.generate(clockColours({{"ticksound", "gone.mp3"}}), Generation::LogCheck::any),
                                     {PlayStep::wait(3500), PlayStep::shot()}, 0, 0, "2026-06-01T10:08:30");
    EXPECT_TRUE(missing.errors.empty()) << missing.describe();
    for (const std::string& w : missing.warnings) EXPECT_EQ(w.find("Sound.start"), std::string::npos) << w;
    ASSERT_EQ(missing.shots.size(), 1u);
    EXPECT_LT(angleGap(hands(missing.shots[0]).minute, 51), 3);
}

// --- the charts

namespace {

// Where a colour lies in a screenshot: its bounding box and pixel count.
struct Blob {
    int count = 0, left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
    int height() const { return bottom - top + 1; }
};
Blob blob(const Image& shot, uint32_t rgb, int tolerance = 12) {
    Blob b;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.distance(x, y, rgb) < tolerance) {
                ++b.count;
                b.left = std::min(b.left, x), b.right = std::max(b.right, x);
                b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

const uint32_t kBarColours[] = {0x2E86C1, 0xE67E22, 0x27AE60, 0xC0392B, 0x8E44AD, 0xF1C40F};

// The ink of a chart's title: pixels off the white background in the band of the top `rows`.
int titleInk(const Image& shot, int rows) {
    int n = 0;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < shot.width; ++x) n += shot.distance(x, y, 0xFFFFFF) > 60 ? 1 : 0;
    return n;
}

}  // namespace

namespace {

// The widest run of columns that hold text ink (off white, bars' colours apart) between two rows,
// gaps of a few pixels between letters bridged: texts that run together make one long run (the
// axis and its numbers make a short one at the left).
int longestInkRun(const Image& shot, int top, int bottom) {
    int longest = 0, run = 0, gap = 99;
    for (int x = 0; x < shot.width; ++x) {
        bool inked = false;
        for (int y = std::max(0, top); y <= std::min(shot.height - 1, bottom) && !inked; ++y)
            inked = shot.distance(x, y, 0x333333) < 90;
        if (inked) {
            run = gap <= 4 ? run + gap + 1 : 1;
            gap = 0;
            longest = std::max(longest, run);
        } else {
            ++gap;
        }
    }
    return longest;
}

}  // namespace

TEST(BarChart, TheBarsGrowToTheHeightsOfTheirValues) {
    const auto demo = readAll(kBuildSystem / "templates/barchart.swf");
    ASSERT_FALSE(demo.empty());
    const PlayResult d = MoviePlayer::instance().play(
        demo, {PlayStep::wait(300), PlayStep::shot(), PlayStep::wait(2500), PlayStep::shot()});
    ASSERT_EQ(d.shots.size(), 2u);
    EXPECT_TRUE(d.errors.empty()) << d.describe();
    EXPECT_EQ(d.width, 400);
    EXPECT_EQ(d.height, 300);
    // Growing, then grown: the demo's values 32, 45, 28, 51, 60, 47 against one baseline.
    const double values[] = {32, 45, 28, 51, 60, 47};
    std::vector<Blob> bars;
    for (uint32_t c : kBarColours) bars.push_back(blob(d.shots[1], c));
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(blob(d.shots[0], kBarColours[i]).height(), bars[i].height());
        EXPECT_EQ(bars[i].bottom, bars[0].bottom);
        // Heights in the ratio of the values (a pixel either way), bars side by side.
        EXPECT_NEAR(bars[i].height(), bars[4].height() * values[i] / 60, 1.5);
        if (i > 0) {
            EXPECT_GT(bars[i].left, bars[i - 1].right);
        }
    }
}

TEST(BarChart, EveryParameterChangesWhatIsShown) {
    Generation g("barchart");
    std::string manyLabels, manyValues;
    for (int i = 0; i < 30; ++i) manyLabels += "L" + std::to_string(i) + "|", manyValues += "100|";
    // Bars that grow in one frame unless the case says otherwise: one early screenshot each.
    const auto play = [&](std::map<std::string, std::string> values) {
        values.emplace("growtime", "1");
        return effecttest::playShots(g.generate(values), {600});
    };
    const PlayResult base = play({});
    ASSERT_EQ(base.shots.size(), 1u);
    const Image& grown = base.shots[0];
    const Blob text = blob(grown, 0x333333, 60), firstBar = blob(grown, kBarColours[0]);
    // The text band above the bars: the title.
    EXPECT_GT(titleInk(grown, 26), 300);

    using Case = effecttest::ParameterCase;
    const std::vector<Case> cases = {
        {"title",
         {{"title", "X"}},
         [&](const PlayResult& r) { EXPECT_LT(titleInk(r.shots[0], 26), titleInk(grown, 26) / 4); }},
        {"no title",
         {{"title", ""}},
         [&](const PlayResult& r) {
             // The plot takes the title's room.
             EXPECT_GT(blob(r.shots[0], kBarColours[4]).height(), blob(grown, kBarColours[4]).height() + 10);
         }},
        {"data",
         {{"labels", "A|B|C|"}, {"values", "10|40|0|"}},
         [&](const PlayResult& r) {
             const Blob a = blob(r.shots[0], kBarColours[0]), b = blob(r.shots[0], kBarColours[1]);
             EXPECT_NEAR(b.height(), 4 * a.height(), 2.5);
             EXPECT_EQ(blob(r.shots[0], kBarColours[2]).count, 0);  // a value of 0 has no bar
             EXPECT_EQ(blob(r.shots[0], kBarColours[3]).count, 0);  // three labels, three bars
             // Three slots share the width: far wider bars than six.
             EXPECT_GT(a.right - a.left, (firstBar.right - firstBar.left) * 3 / 2);
         }},
        {"a value that is no number has no bar, a negative one hangs below the zero line",
         {{"values", "x|45|-20|51|60|47|"}},
         [&](const PlayResult& r) {
             EXPECT_EQ(blob(r.shots[0], kBarColours[0]).count, 0);
             const Blob up = blob(r.shots[0], kBarColours[1]), down = blob(r.shots[0], kBarColours[2]),
                        tall = blob(r.shots[0], kBarColours[4]);
             EXPECT_GT(up.count, 1000);
             // The bars above stand on the line the negative one hangs from, 20 against 60.
             EXPECT_NEAR(down.top, up.bottom + 1, 2);
             EXPECT_NEAR(down.height(), tall.height() * 20 / 60, 2);
             EXPECT_LT(down.bottom, r.height - 20);
         }},
        {"more bars than the labels have room for",
         {{"labels", manyLabels}, {"values", manyValues}},
         [&](const PlayResult& r) {
             // Every second (or third) label and value is left out instead of running together.
             const Blob bar = blob(r.shots[0], kBarColours[0]);
             EXPECT_LT(longestInkRun(r.shots[0], r.height - 18, r.height - 2), 80);
             EXPECT_LT(longestInkRun(r.shots[0], bar.top - 18, bar.top - 2), 80);
             EXPECT_GT(longestInkRun(r.shots[0], r.height - 18, r.height - 2), 8);
             EXPECT_GT(longestInkRun(r.shots[0], bar.top - 18, bar.top - 2), 8);
         }},
        {"grow time",
         {{"growtime", "60"}},
         [&](const PlayResult& r) {
             // Two seconds to grow: still low early on.
             EXPECT_LT(blob(r.shots[0], kBarColours[4]).height(), blob(grown, kBarColours[4]).height() * 3 / 4);
         }},
        {"bar colour",
         {{"color1", std::to_string(0x00FFFF)}},
         [&](const PlayResult& r) {
             EXPECT_EQ(blob(r.shots[0], 0x00FFFF).height(), firstBar.height());
             EXPECT_EQ(blob(r.shots[0], kBarColours[0]).count, 0);
         }},
        {"sixth bar colour",
         {{"color6", std::to_string(0x00FFFF)}},
         [&](const PlayResult& r) {
             EXPECT_EQ(blob(r.shots[0], 0x00FFFF).height(), blob(grown, kBarColours[5]).height());
         }},
        {"text colour",
         {{"textcolor", std::to_string(0xFF00FF)}},
         [&](const PlayResult& r) {
             EXPECT_GT(blob(r.shots[0], 0xFF00FF, 60).count, 300);
             EXPECT_LT(blob(r.shots[0], 0x333333, 10).count, 10);
         }},
        {"font size",
         {{"fontsize", "18"}},
         [&](const PlayResult& r) {
             EXPECT_GT(blob(r.shots[0], 0x333333, 60).count, text.count * 3 / 2) << text.count;
         }},
        {"font",
         {{"font", "_courier"}},
         [&](const PlayResult& r) { EXPECT_GT(r.shots[0].countDifferent(grown, 60), 300); }},
        {"axis colour",
         {{"axiscolor", std::to_string(0x00FF00)}},
         [&](const PlayResult& r) { EXPECT_GT(blob(r.shots[0], 0x00FF00).count, 500); }},
        {"grid colour",
         {{"gridcolor", std::to_string(0x00FF00)}},
         [&](const PlayResult& r) { EXPECT_GT(blob(r.shots[0], 0x00FF00).count, 600); }},
        {"background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@html", "004400"}},
         [&](const PlayResult& r) { EXPECT_EQ(r.shots[0].pixel(2, 2), 0x004400u); }},
        {"size",
         {{"width", "600"}, {"height", "200"}},
         [&](const PlayResult& r) {
             EXPECT_EQ(r.width, 600);
             EXPECT_EQ(r.height, 200);
             const Blob wide = blob(r.shots[0], kBarColours[4]);
             EXPECT_GT(wide.right - wide.left,
                       (blob(grown, kBarColours[4]).right - blob(grown, kBarColours[4]).left) * 5 / 4);
             EXPECT_LT(wide.height(), blob(grown, kBarColours[4]).height());
             EXPECT_GT(wide.top, 20);
             EXPECT_LT(wide.bottom, 190);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayResult r = play(c.values);
        ASSERT_EQ(r.shots.size(), 1u);
        c.check(r);
    }
}

namespace {

// The pie in a screenshot: the run of columns from the left that hold slice colours (the legend
// stands apart to its right), the share of each colour in it, and its centre and radius.
struct Pie {
    std::vector<double> shares;
    double cx = 0, cy = 0, r = 0;
    int pixels = 0;
};
Pie pie(const Image& shot, int colours) {
    const auto sliceColour = [&](int x, int y) {
        for (int i = 0; i < colours; ++i)
            if (shot.distance(x, y, kBarColours[i]) < 12) return i;
        return -1;
    };
    Pie p;
    std::vector<int> counts(static_cast<std::size_t>(colours));
    int x0 = -1, x1 = -1, y0 = 1 << 30, y1 = -1;
    for (int x = 0; x < shot.width; ++x) {
        bool any = false;
        for (int y = 0; y < shot.height; ++y) {
            const int c = sliceColour(x, y);
            if (c < 0) continue;
            any = true;
            ++counts[static_cast<std::size_t>(c)];
            y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        if (any && x0 < 0) x0 = x;
        if (!any && x0 >= 0) break;
        if (any) x1 = x;
    }
    for (int n : counts) p.pixels += n;
    for (int n : counts) p.shares.push_back(p.pixels ? static_cast<double>(n) / p.pixels : 0);
    p.cx = (x0 + x1 + 1) / 2.0, p.cy = (y0 + y1 + 1) / 2.0, p.r = (x1 - x0 + 1) / 2.0;
    return p;
}

// The colour index at a clock angle and a fraction of the radius; -1 for none.
int pieColourAt(const Image& shot, const Pie& p, double degrees, double fraction) {
    const double a = degrees * std::numbers::pi / 180;
    const int x = static_cast<int>(std::lround(p.cx + p.r * fraction * std::sin(a)));
    const int y = static_cast<int>(std::lround(p.cy - p.r * fraction * std::cos(a)));
    for (int i = 0; i < 6; ++i)
        if (shot.distance(x, y, kBarColours[i]) < 12) return i;
    return -1;
}

// Each slice's share of the pie and its place: clockwise from 12 in the order of the values.
void expectSlices(const Image& shot, const std::vector<double>& values) {
    double total = 0;
    for (double v : values) total += v;
    const Pie p = pie(shot, static_cast<int>(values.size()));
    ASSERT_GT(p.r, 20);
    EXPECT_NEAR(p.cx - p.r, 10, 2);
    double from = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(p.shares[i], values[i] / total, 0.012);
        const double sweep = values[i] / total * 360;
        if (sweep > 0) {
            EXPECT_EQ(pieColourAt(shot, p, from + sweep / 2, 0.35), static_cast<int>(i));
        }
        from += sweep;
    }
}

}  // namespace

namespace {

// Thirty slices of a user's own labels, the values 1 to 30.
std::map<std::string, std::string> thirtySlices(const std::string& label) {
    std::string labels, values;
    for (int i = 1; i <= 30; ++i) {
        labels += label + " " + std::to_string(i) + "|";
        values += std::to_string(i) + "|";
    }
    return {{"labels", labels}, {"values", values}};
}

// Ink (off the background) in a band of rows or of columns.
int inkIn(const Image& shot, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += shot.distance(x, y, 0xFFFFFF) > 60 ? 1 : 0;
    return n;
}

}  // namespace

TEST(PieChart, TheSlicesOpenToTheSharesOfTheirValues) {
    const auto demo = readAll(kBuildSystem / "templates/piechart.swf");
    ASSERT_FALSE(demo.empty());
    const PlayResult d = MoviePlayer::instance().play(
        demo, {PlayStep::wait(400), PlayStep::shot(), PlayStep::wait(2500), PlayStep::shot()});
    ASSERT_EQ(d.shots.size(), 2u);
    EXPECT_TRUE(d.errors.empty()) << d.describe();
    EXPECT_EQ(d.width, 400);
    // Opening, then open.
    EXPECT_LT(pie(d.shots[0], 5).pixels, pie(d.shots[1], 5).pixels * 3 / 4);
    expectSlices(d.shots[1], {45, 25, 15, 10, 5});
}

TEST(PieChart, EveryParameterChangesWhatIsShown) {
    Generation g("piechart");
    // Slices that open in one frame unless the case says otherwise: one early screenshot each.
    const auto play = [&](std::map<std::string, std::string> values) {
        values.emplace("opentime", "1");
        return effecttest::playShots(g.generate(values), {600});
    };
    const PlayResult base = play({});
    ASSERT_EQ(base.shots.size(), 1u);
    const Image& open = base.shots[0];
    const Pie basePie = pie(open, 5);
    const int baseText = blob(open, 0x333333, 10).count;
    // Ink in the band above the pie: the title.
    EXPECT_GT(titleInk(open, 28), 300);
    EXPECT_GT(baseText, 300);

    using Case = effecttest::ParameterCase;
    const std::vector<Case> cases = {
        {"title",
         {{"title", "X"}},
         [&](const PlayResult& r) { EXPECT_LT(titleInk(r.shots[0], 28), titleInk(open, 28) / 4); }},
        {"no title",
         {{"title", ""}},
         [&](const PlayResult& r) {
             EXPECT_GT(pie(r.shots[0], 5).r, basePie.r + 8);  // the pie takes the title's room
         }},
        {"data",
         {{"labels", "A|B|C|"}, {"values", "1|1|2|"}},
         [&](const PlayResult& r) {
             expectSlices(r.shots[0], {1, 1, 2});
             EXPECT_EQ(blob(r.shots[0], kBarColours[3]).count, 0);
         }},
        {"values that are no numbers count as 0",
         {{"values", "x|25|-3|10|5|"}},
         [&](const PlayResult& r) {
             expectSlices(r.shots[0], {0, 25, 0, 10, 5});
         }},
        {"opening time",
         {{"opentime", "120"}},
         [&](const PlayResult& r) { EXPECT_LT(pie(r.shots[0], 5).pixels, basePie.pixels / 2); }},
        {"slice colour",
         {{"color2", std::to_string(0x00FFFF)}},
         [&](const PlayResult& r) {
             EXPECT_NEAR(blob(r.shots[0], 0x00FFFF).count, blob(open, kBarColours[1]).count, 60);
             EXPECT_EQ(blob(r.shots[0], kBarColours[1]).count, 0);
         }},
        {"sixth slice colour",
         {{"labels", "A|B|C|D|E|F|"}, {"values", "1|1|1|1|1|1|"}, {"color6", std::to_string(0x00FFFF)}},
         [&](const PlayResult& r) { EXPECT_GT(blob(r.shots[0], 0x00FFFF).count, basePie.pixels / 8); }},
        {"text colour",
         {{"textcolor", std::to_string(0xFF00FF)}},
         [&](const PlayResult& r) {
             EXPECT_GT(blob(r.shots[0], 0xFF00FF, 60).count, baseText / 2);
             EXPECT_LT(blob(r.shots[0], 0x333333, 10).count, 10);
         }},
        {"percentage colour",
         {{"percentcolor", std::to_string(0x000000)}},
         [&](const PlayResult& r) {
             const Pie p = pie(r.shots[0], 5);
             // Black figures on the largest slice, round the middle of its arc.
             int black = 0;
             for (int y = static_cast<int>(p.cy) - 20; y < p.cy + 20; ++y)
                 for (int x = static_cast<int>(p.cx) + 40; x < p.cx + 110; ++x)
                     black += r.shots[0].distance(x, y, 0) < 60;
             EXPECT_GT(black, 20);
         }},
        {"font size",
         {{"fontsize", "16"}},
         [&](const PlayResult& r) { EXPECT_GT(blob(r.shots[0], 0x333333, 10).count, baseText * 3 / 2); }},
        {"font",
         {{"font", "_timesroman"}},
         [&](const PlayResult& r) { EXPECT_GT(r.shots[0].countDifferent(open, 60), 300); }},
        {"background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@html", "004400"}},
         [&](const PlayResult& r) { EXPECT_EQ(r.shots[0].pixel(2, 2), 0x004400u); }},
        {"thirty slices: the legend keeps between the title and the foot of the stage",
         thirtySlices("Caf\xE9 \x96 \x93x\x94 \x80"),
         [&](const PlayResult& r) {
             const Image& s = r.shots[0];
             EXPECT_NEAR(titleInk(s, 28), titleInk(open, 28), titleInk(open, 28) / 10);
             EXPECT_EQ(inkIn(s, 0, s.height - 3, s.width, s.height), 0);
             EXPECT_EQ(inkIn(s, s.width - 3, 0, s.width, s.height), 0);
             EXPECT_GT(pie(s, 6).r, 60);
         }},
        {"size",
         {{"width", "300"}, {"height", "500"}},
         [&](const PlayResult& r) {
             EXPECT_EQ(r.width, 300);
             EXPECT_EQ(r.height, 500);
             // Narrow: the width beside the legend sets the pie's size, and the shares hold.
             const Pie p = pie(r.shots[0], 5);
             EXPECT_LT(p.r, basePie.r);
             EXPECT_LT(p.cx + p.r, 300 - 60);
             expectSlices(r.shots[0], {45, 25, 15, 10, 5});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayResult r = play(c.values);
        ASSERT_EQ(r.shots.size(), 1u);
        c.check(r);
    }
}

// A legend too long for its column goes on in columns beside it; where they do not fit in half
// the stage's width, its rows shrink to 9 points, and the last row sums up the slices it cannot
// list ("\x85" and their share).
TEST(PieChart, ALongLegendTakesColumnsThenSumsUpTheRest) {
    Generation g("piechart");
    const auto legend = [&](std::map<std::string, std::string> values) {
        values.emplace("opentime", "1");
        const std::string read =
            "var c = _root.chart; var last = c[\"entry\" + (c.legendRows - 1)].label; "
            "trace(c.legendRows + \" \" + c.legend.columns + \" \" + c.legend.size + \" \" + last.charCodeAt(0) + "
            "\" \" + last.substr(1));";
        const PlayResult r = MoviePlayer::instance().play(effecttest::withProbe(g.generate(values), read),
                                                          {PlayStep::traces(1, 2000), PlayStep::shot()});
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        EXPECT_TRUE(effecttest::playerWarnings(r).empty()) << r.describe();
        return r.trace.empty() ? std::string() : r.trace[0];
    };
    // Short labels on a wide stage: every slice listed, in columns, at the chosen size.
    std::map<std::string, std::string> wide = thirtySlices("Slice");
    wide.insert({{"width", "800"}, {"height", "300"}});
    EXPECT_EQ(legend(wide), "30 3 12 83 lice 30  6%");
    // Long labels on the demo's stage: one column of 9-point rows, the last one for the rest.
    std::istringstream shown(legend(thirtySlices("Caf\xE9 \x96 \x93x\x94 \x80")));
    int rows = 0, columns = 0, size = 0, first = 0;
    std::string share;
    shown >> rows >> columns >> size >> first >> share;
    EXPECT_EQ(columns, 1);
    EXPECT_EQ(size, 9);
    ASSERT_GT(rows, 10);
    ASSERT_LT(rows, 30);
    EXPECT_EQ(first, 8230);  // the ellipsis
    int rest = 0;
    for (int v = rows; v <= 30; ++v) rest += v;
    EXPECT_EQ(share, std::to_string(static_cast<int>(std::lround(rest * 100.0 / 465))) + "%");
}

// A chart's title of 80 letters and a bar's label of 150, each far wider than the default movie of
// 400 pixels, are fitted to it as the letter effects fit a message: smaller and on lines of about
// the same width, none of their ink cut at the stage's edges, the ink reaching across the
// stage's middle quarter. The plot keeps clear of them.
TEST(Charts, TitlesAndLabelsWiderThanTheMovieAreFittedToIt) {
    const std::string title =
        "Ums\xE4tze 2026/27 \x96 \x84Quartals\xFC"
        "bersicht\x93 f\xFCr die Gesch\xE4"
        "ftsf\xFChrung in \x80, ohne Gew\xE4hr";
    const std::string label =
        "Sehr lange Beschriftung mit Umlauten \xE4\xF6\xFC \xDF und \x84"
        "Anf\xFChrungszeichen\x93 \x96 sie "
        "beschreibt den ersten Balken ausf\xFChrlich, damit man sieht, wo sie umbricht: \x80";
    ASSERT_EQ(title.size(), 80u);
    ASSERT_EQ(label.size(), 150u);
    struct Row {
        const char* effect;
        std::map<std::string, std::string> values;
        int bandTop, bandBottom;  // the rows of the title or label, against the stage's height
    };
    const std::vector<Row> rows = {
        {"barchart", {{"title", title}, {"growtime", "1"}}, 0, 40},
        {"barchart", {{"labels", label + "|Feb|M\xE4r|Apr|"}, {"values", "10|20|30|40|"}, {"growtime", "1"}}, -40, 0},
        {"piechart", {{"title", title}, {"opentime", "1"}}, 0, 40},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.effect + std::string(row.values.count("title") ? " title" : " label"));
        Generation g(row.effect);
        const PlayResult r = effecttest::playShots(g.generate(row.values), {600});
        ASSERT_EQ(r.shots.size(), 1u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        const Image& shot = r.shots[0];
        const int top = row.bandTop < 0 ? shot.height + row.bandTop : row.bandTop;
        const int bottom = row.bandBottom <= 0 ? shot.height : row.bandBottom;
        const auto ink = [&](int x0, int x1) {
            int n = 0;
            for (int y = top; y < bottom; ++y)
                for (int x = x0; x < x1; ++x) n += shot.distance(x, y, 0x333333) < 90 ? 1 : 0;
            return n;
        };
        EXPECT_EQ(ink(0, 3), 0);
        EXPECT_EQ(ink(shot.width - 3, shot.width), 0);
        EXPECT_GT(ink(0, shot.width * 3 / 8), 30);
        EXPECT_GT(ink(shot.width * 5 / 8, shot.width), 30);
        // The text's lines: runs of inked rows, more than one.
        int lines = 0;
        bool last = false;
        for (int y = top; y < bottom; ++y) {
            bool any = false;
            for (int x = 0; x < shot.width && !any; ++x) any = shot.distance(x, y, 0x333333) < 90;
            lines += any && !last ? 1 : 0;
            last = any;
        }
        EXPECT_GE(lines, 2);
        // The bars and the pie stay clear of the title's and the label's rows.
        for (const uint32_t c : kBarColours) {
            const Blob b = blob(shot, c);
            if (b.count == 0) continue;
            EXPECT_TRUE(b.bottom < top || b.top >= bottom) << std::hex << c;
        }
    }
}

// --- the memory game

namespace {

// Pictures of one colour each, so a turned card is known by the colour at its centre.
constexpr uint32_t kPictures[] = {0x00B000, 0x0000E0, 0xE0E000, 0xE000E0};
constexpr uint32_t kBack = 0xC0392B;

// A game of `pictures` of those pictures: the files in the project's folder and the list's lines.
std::map<std::string, std::string> gameOf(Generation& g, int pictures, std::map<std::string, std::string> more = {}) {
    for (int i = 0; i < 8; ++i)
        more.emplace("cards" + std::to_string(i), i < pictures ? "p" + std::to_string(i) + ".png" : kDropLine);
    for (int i = 0; i < pictures; ++i) {
        Image picture;
        picture.width = picture.height = 30;
        for (int k = 0; k < 30 * 30; ++k)
            picture.rgba.insert(picture.rgba.end(),
                                {static_cast<uint8_t>(kPictures[i] >> 16), static_cast<uint8_t>(kPictures[i] >> 8),
                                 static_cast<uint8_t>(kPictures[i]), 0xFF});
        picture.savePng((g.dataFolder() / ("p" + std::to_string(i) + ".png")).string());
    }
    return more;
}

// The grid on the 400 by 420 stage has ceil(sqrt(cards)) columns, and square cells as large as
// fit above the moves and time.
int columnsOf(int cards) { return static_cast<int>(std::ceil(std::sqrt(cards))); }
int cellOf(int cards) {
    const int columns = columnsOf(cards);
    return static_cast<int>(std::min(384.0 / columns, (420.0 - 46) / ((cards + columns - 1) / columns)));
}

// The centre of a card's place; a last row that is not full is centred under the others.
std::pair<int, int> slotCentre(int cards, int slot) {
    const int columns = columnsOf(cards);
    const int rows = (cards + columns - 1) / columns;
    const int cell = cellOf(cards);
    const int left = static_cast<int>(std::lround((400.0 - cell * columns) / 2));
    const int top = static_cast<int>(std::lround((386.0 - cell * rows) / 2));
    const int inRow = std::min(columns, cards - slot / columns * columns);
    return {left + cell * (columns - inRow) / 2 + cell * (slot % columns) + cell / 2,
            top + cell * (slot / columns) + cell / 2};
}

// A point of a card between its back's circle and frame, where a face shows its picture's ground.
std::pair<int, int> offCentre(int cards, int slot) {
    const auto [x, y] = slotCentre(cards, slot);
    const int off = cellOf(cards) * 28 / 100;
    return {x - off, y - off};
}

// What a card shows: the index of its picture, -2 for its back, -1 for anything else. The back
// is known by its colour at two points: a face may show the back's red at its centre (one of the
// demo's does), but not on its ground as well.
int cardAt(const Image& shot, int cards, int slot) {
    const auto [x, y] = slotCentre(cards, slot);
    for (int i = 0; i < 4; ++i)
        if (shot.distance(x, y, kPictures[i]) < 30) return i;
    const auto [ox, oy] = offCentre(cards, slot);
    return shot.distance(x, y, kBack) < 30 && shot.distance(ox, oy, kBack) < 30 ? -2 : -1;
}

// Whether a card of the demo shows one of its faces: the pale ground of one of the pictures.
bool showsDemoFace(const Image& shot, int cards, int slot) {
    const auto [x, y] = offCentre(cards, slot);
    for (int i = 1; i <= 8; ++i) {
        const auto png = readAll(kBuildSystem / ("templates/card" + std::to_string(i) + ".png"));
        if (png.empty()) continue;
        const Image face = Image::decodePng(png);
        if (shot.distance(x, y, face.pixel(2, 2)) < 12) return true;
    }
    return false;
}

}  // namespace

TEST(MemoryGame, CardsTurnOnClicksAndAFoundPairStaysOpen) {
    const auto demo = readAll(kBuildSystem / "templates/memorygame.swf");
    ASSERT_FALSE(demo.empty());
    // The demo: sixteen cards face down; the card under the mouse is marked; a click turns it.
    const auto [hx, hy] = slotCentre(16, 1);
    const PlayResult d = MoviePlayer::instance().play(
        demo, {PlayStep::wait(300), PlayStep::shot(), PlayStep::mouseMove(hx, hy), PlayStep::wait(200),
               PlayStep::shot(), PlayStep::mouseMove(60, 53), PlayStep::wait(300), PlayStep::click(60, 53),
               PlayStep::wait(1500), PlayStep::shot()});
    ASSERT_EQ(d.shots.size(), 3u);
    EXPECT_TRUE(d.errors.empty()) << d.describe();
    EXPECT_EQ(d.width, 400);
    EXPECT_EQ(d.height, 420);
    for (int slot = 0; slot < 16; ++slot) EXPECT_EQ(cardAt(d.shots[0], 16, slot), -2) << slot;
    int marked = 0, elsewhere = 0;
    for (int y = 0; y < 420; ++y)
        for (int x = 0; x < 400; ++x)
            if (d.shots[1].distance(x, y, d.shots[0].pixel(x, y)) > 30)
                ++(std::abs(x - hx) < 50 && std::abs(y - hy) < 50 ? marked : elsewhere);
    EXPECT_GT(marked, 200);
    EXPECT_LT(elsewhere, 40);  // the time does not run before the first card
    EXPECT_NE(cardAt(d.shots[2], 16, 0), -2);
    EXPECT_TRUE(showsDemoFace(d.shots[2], 16, 0));
    EXPECT_EQ(cardAt(d.shots[2], 16, 2), -2);

    // Six cards: the first card tried with each other one in turn. Cards that differ turn back
    // after a second, the pair stays open.
    Generation g("memorygame");
    std::vector<PlayStep> steps = {PlayStep::wait(300), PlayStep::shot()};
    const auto [x0, y0] = slotCentre(6, 0);
    for (int j = 1; j < 6; ++j) {
        const auto [x, y] = slotCentre(6, j);
        for (PlayStep s : {PlayStep::click(x0, y0), PlayStep::wait(150), PlayStep::click(x, y), PlayStep::wait(700),
                           PlayStep::shot(), PlayStep::wait(2000), PlayStep::shot()})
            steps.push_back(s);
    }
    const PlayResult r = MoviePlayer::instance().play(g.generate(gameOf(g, 3, {{"showtime", "30"}})), steps);
    ASSERT_EQ(r.shots.size(), 11u);
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    int partner = -1;
    for (int j = 1; j < 6; ++j) {
        SCOPED_TRACE(j);
        // Once the pair is found the later clicks pair the other cards among themselves, and the
        // deal may let them find the last pairs and end the game: the pair is checked one turn on.
        if (partner >= 0 && j > partner + 1) break;
        const Image& both = r.shots[static_cast<std::size_t>(2 * j - 1)];
        const Image& after = r.shots[static_cast<std::size_t>(2 * j)];
        if (partner < 0) {
            // Both turned up.
            const int first = cardAt(both, 6, 0), second = cardAt(both, 6, j);
            ASSERT_GE(first, 0);
            ASSERT_GE(second, 0);
            if (first == second) partner = j;
        }
        // A pair found stays open; two different cards are face down again.
        EXPECT_EQ(cardAt(after, 6, 0) >= 0, partner >= 0);
        if (partner >= 0) {
            EXPECT_EQ(cardAt(after, 6, partner), cardAt(after, 6, 0));
        }
    }
    EXPECT_GT(partner, 0);
    // Moves were counted: the line below the cards changed.
    int changed = 0;
    for (int y = 390; y < 420; ++y)
        for (int x = 0; x < 400; ++x) changed += r.shots[0].distance(x, y, r.shots[10].pixel(x, y)) > 60;
    EXPECT_GT(changed, 20);
}

// Four pictures make eight cards in three columns: the last row's two cards stand in the middle.
TEST(MemoryGame, AShortLastRowIsCentred) {
    Generation g("memorygame");
    const PlayResult r = effecttest::playShots(g.generate(gameOf(g, 4)), {400});
    ASSERT_EQ(r.shots.size(), 1u);
    for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(cardAt(r.shots[0], 8, slot), -2) << slot;
    // The backs in the last row's band reach as far left of the middle as right of it.
    const auto [x6, y6] = slotCentre(8, 6);
    int left = r.width, right = -1;
    for (int x = 0; x < r.width; ++x)
        if (r.shots[0].distance(x, y6, kBack) < 30) left = std::min(left, x), right = std::max(right, x);
    EXPECT_NEAR(left + right, r.width, 4) << left << " " << right;
}

// The restart button fits its label: a long one widens it (in the default movie and in a narrow
// one, where the label is made smaller instead), so that the label's ink stays on the button;
// the message fits the movie's width.
TEST(MemoryGame, TheRestartButtonHoldsItsLabel) {
    Generation g("memorygame");
    constexpr uint32_t kButton = 0xF39C12, kLabel = 0xFF00FF, kMessage = 0x00FFFF;
    for (const int width : {400, 220}) {
        SCOPED_TRACE(width);
        const std::string w = std::to_string(width);
        const int ax = width / 2 - 60, bx = width / 2 + 60;
        const PlayResult r = MoviePlayer::instance().play(
            g.generate(gameOf(g, 1,
                              {{"restartlabel", "Noch einmal spielen \x96 \x93jetzt\x94 \xE4\xF6\xFC"},
                               {"buttontextcolor", std::to_string(kLabel)},
                               {"textcolor", std::to_string(kMessage)},
                               {"width", w},
                               {"width@html", w}})),
            {PlayStep::wait(300), PlayStep::click(ax, 193), PlayStep::wait(150), PlayStep::click(bx, 193),
             PlayStep::wait(1000), PlayStep::shot()});
        ASSERT_EQ(r.shots.size(), 1u);
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        const Image& shot = r.shots[0];
        int buttonLeft = shot.width, buttonRight = -1, labelLeft = shot.width, labelRight = -1;
        for (int y = 213; y < 233; ++y)
            for (int x = 0; x < shot.width; ++x) {
                if (shot.distance(x, y, kButton) < 20)
                    buttonLeft = std::min(buttonLeft, x), buttonRight = std::max(buttonRight, x);
                if (shot.distance(x, y, kLabel) < 60)
                    labelLeft = std::min(labelLeft, x), labelRight = std::max(labelRight, x);
            }
        ASSERT_GE(labelRight, 0) << "no label";
        EXPECT_GT(labelRight - labelLeft, 100);
        EXPECT_GT(labelLeft, buttonLeft + 3);
        EXPECT_LT(labelRight, buttonRight - 3);
        EXPECT_GE(buttonLeft, 0);
        EXPECT_LT(buttonRight, shot.width);
        int messageLeft = shot.width, messageRight = -1;
        for (int y = 145; y < 180; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.distance(x, y, kMessage) < 60)
                    messageLeft = std::min(messageLeft, x), messageRight = std::max(messageRight, x);
        EXPECT_GT(messageRight - messageLeft, 100);
        EXPECT_GT(messageLeft, 2);
        EXPECT_LT(messageRight, shot.width - 3);
    }
}

TEST(MemoryGame, EveryParameterChangesWhatIsShown) {
    Generation g("memorygame");
    // One picture: two cards; turning both ends the game, then the restart button deals again.
    const auto [ax, ay] = slotCentre(2, 0);
    const auto [bx, by] = slotCentre(2, 1);
    // Structured bindings reach the lambda through init-captures: clang 14 cannot capture them.
    const auto play = [&, ax = ax, ay = ay, bx = bx, by = by](const std::map<std::string, std::string>& values) {
        const PlayResult r = MoviePlayer::instance().play(
            g.generate(gameOf(g, 1, values)),
            {PlayStep::wait(300), PlayStep::click(ax, ay), PlayStep::wait(150), PlayStep::click(bx, by),
             PlayStep::wait(1000), PlayStep::shot(), PlayStep::click(200, 223), PlayStep::wait(600), PlayStep::shot()});
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        return r;
    };
    const auto countIn = [](const Image& shot, int x0, int y0, int x1, int y1, uint32_t rgb, int tolerance = 40) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += shot.distance(x, y, rgb) < tolerance;
        return n;
    };
    // Where the message, the button's text and the moves and time stand.
    const auto message = [&](const Image& s, uint32_t rgb = 0xFFFFFF) { return countIn(s, 20, 150, 380, 186, rgb); };
    const auto caption = [&](const Image& s, uint32_t rgb = 0x1B2631) { return countIn(s, 130, 205, 270, 241, rgb); };
    const auto status = [&](const Image& s, uint32_t rgb = 0xFFFFFF) { return countIn(s, 0, 390, 400, 420, rgb, 100); };

    const PlayResult base = play({});
    ASSERT_EQ(base.shots.size(), 2u);
    const Image &done = base.shots[0], &again = base.shots[1];
    // The pair is found: the message and the button; after the restart both cards are face down.
    EXPECT_GT(message(done), 150);
    EXPECT_GT(caption(done), 40);
    EXPECT_GT(countIn(done, 130, 205, 270, 241, 0xF39C12, 8), 2000);
    EXPECT_EQ(cardAt(again, 2, 0), -2);
    EXPECT_EQ(cardAt(again, 2, 1), -2);
    EXPECT_EQ(message(again), 0);

    using Case = effecttest::ParameterCase;
    const std::vector<Case> cases = {
        {"message",
         {{"winmessage", "OK"}},
         [&](const PlayResult& r) { EXPECT_LT(message(r.shots[0]), message(done) / 3); }},
        {"restart button",
         {{"restartlabel", "Go"}},
         [&](const PlayResult& r) { EXPECT_LT(caption(r.shots[0]), caption(done) / 2); }},
        {"moves label",
         {{"movestext", "M"}},
         [&](const PlayResult& r) { EXPECT_LT(status(r.shots[0]), status(done) * 4 / 5); }},
        {"time label",
         {{"timetext", "Duration of the game"}},
         [&](const PlayResult& r) { EXPECT_GT(status(r.shots[0]), status(done) * 5 / 4); }},
        {"back colour",
         {{"backcolor", std::to_string(0x00FFFF)}},
         [&](const PlayResult& r) {
             const auto [x, y] = slotCentre(2, 0);
             EXPECT_LT(r.shots[1].distance(x, y, 0x00FFFF), 30);
         }},
        {"card colour",
         {{"cardcolor", std::to_string(0x00FFFF)}},
         [&](const PlayResult& r) { EXPECT_GT(countIn(r.shots[0], 0, 0, 400, 390, 0x00FFFF, 8), 500); }},
        {"text colour",
         {{"textcolor", std::to_string(0x00FFFF)}},
         [&](const PlayResult& r) {
             EXPECT_GT(status(r.shots[0], 0x00FFFF), status(done) / 2);
             EXPECT_GT(message(r.shots[0], 0x00FFFF), message(done) / 2);
         }},
        {"button colour",
         {{"buttoncolor", std::to_string(0x00FF00)}},
         [&](const PlayResult& r) { EXPECT_GT(countIn(r.shots[0], 130, 205, 270, 241, 0x00FF00, 8), 2000); }},
        {"button text colour",
         {{"buttontextcolor", std::to_string(0xFF0000)}},
         [&](const PlayResult& r) { EXPECT_GT(caption(r.shots[0], 0xFF0000), caption(done) / 2); }},
        {"background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@html", "004400"}},
         [&](const PlayResult& r) { EXPECT_EQ(r.shots[1].pixel(1, 1), 0x004400u); }},
        {"size",
         {{"width", "300"}, {"height", "200"}},
         [&](const PlayResult& r) {
             EXPECT_EQ(r.width, 300);
             EXPECT_EQ(r.height, 200);
             // Both cards still fit above the moves and time.
             EXPECT_GT(countIn(r.shots[1], 0, 0, 300, 166, kBack, 8), 2 * 60 * 60);
             EXPECT_EQ(countIn(r.shots[1], 0, 166, 300, 200, kBack, 8), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayResult r = play(c.values);
        ASSERT_EQ(r.shots.size(), 2u);
        c.check(r);
    }

    // A long show time keeps two turned cards open, whether they match or not.
    const auto [cx, cy] = slotCentre(4, 0);
    const auto [dx, dy] = slotCentre(4, 1);
    const PlayResult slow =
        MoviePlayer::instance().play(g.generate(gameOf(g, 2, {{"showtime", "150"}})),
                                     {PlayStep::wait(300), PlayStep::click(cx, cy), PlayStep::wait(150),
                                      PlayStep::click(dx, dy), PlayStep::wait(2500), PlayStep::shot()});
    ASSERT_EQ(slow.shots.size(), 1u);
    EXPECT_GE(cardAt(slow.shots[0], 4, 0), 0);
    EXPECT_GE(cardAt(slow.shots[0], 4, 1), 0);
}
