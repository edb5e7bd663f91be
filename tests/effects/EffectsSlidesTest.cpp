#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>
#include <map>

#include "generator/kveffectdata.h"
#include "generator/kvgenerate.h"
#include "support/MoviePlayer.h"
#include "support/SwfCheck.h"
#include "effects/EffectProject.h"

// The slide shows as the build makes them from effects/<name>: their demos, and movies generated
// from changed projects with pictures of our own, played in the real player. The shows share
// their parameters (effects/README.md, "Slide shows"), so one table of cases runs over each.
namespace {

namespace fs = std::filesystem;

using effecttest::kBuildSystem;
using effecttest::readAll;
using Values = std::map<std::string, std::string>;

// A value that takes the line out of the project.
const std::string kDropLine = "\x01drop";

struct Show {
    const char* effect;
    int width, height;  // the demo's size
    int samples;        // the demo's pictures
    bool covers;        // a picture fills the stage whatever its shape (no background beside it)
};
void PrintTo(const Show& s, std::ostream* os) { *os << s.effect; }
const Show kShows[] = {
    {"simpleslideshow", 480, 320, 4, false}, {"blurshow", 480, 320, 4, false},   {"rippleshow", 480, 320, 4, false},
    {"zoomshow", 480, 320, 4, true},         {"blindsshow", 480, 320, 4, false}, {"tileshow", 480, 320, 4, false},
    {"twistshow", 480, 320, 4, false},
};

// The two pictures of our own: each of two colours side by side (left | right), so a check sees
// that the picture itself is shown, the right way round.
struct Picture {
    const char* file;
    int width, height;
    uint32_t left, right;
};
const Picture kRed{"own1.png", 240, 160, 0xE02020, 0xF0A000};
const Picture kBlue{"own2.png", 240, 160, 0x2040E0, 0x20C0C0};
const Picture kSquare{"square.png", 100, 100, 0xE02020, 0xF0A000};

class SlideShow : public ::testing::TestWithParam<Show> {
protected:
    static void SetUpTestSuite() {
        generation = std::make_unique<effecttest::Generation>("slideshows");
        for (const Picture& p : {kRed, kBlue, kSquare})
            effecttest::savePicture(generation->dataFolder() / p.file, p.width, p.height,
                                    [&p](int x, int) { return x < p.width / 2 ? p.left : p.right; });
    }
    static void TearDownTestSuite() { generation.reset(); }

    // The movie made from the default project with `values` changed; the generation log holds
    // no error or warning line and the movie carries the effect data it was made from (what
    // reopening reads).
    static std::vector<uint8_t> generate(const std::string& effect, const Values& values) {
        return generation->generateCarrying(effecttest::changedProject(effect, values, kDropLine),
                                            effecttest::Generation::LogCheck::noErrorsOrWarnings);
    }

    static std::unique_ptr<effecttest::Generation> generation;
};
std::unique_ptr<effecttest::Generation> SlideShow::generation;

int bitmapCount(std::span<const uint8_t> swf) {
    const SwfCheck::Result checked = SwfCheck::checkMovie(swf);
    EXPECT_TRUE(checked.ok) << checked.error;
    int n = 0;
    for (const std::string& t : SwfCheck::tagTypes(checked.tags())) n += t == "DefineBitmap" ? 1 : 0;
    return n;
}

long long inkIn(const Image& shot, uint32_t rgb, int x0, int y0, int x1, int y1, int tolerance = 40) {
    long long n = 0;
    for (int y = std::max(0, y0); y < std::min(shot.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(shot.width, x1); ++x)
            n += shot.distance(x, y, rgb) < tolerance ? 1 : 0;
    return n;
}

// Whether the shot shows the picture at rest: its two colours left and right of the middle.
bool shows(const Image& shot, const Picture& p) {
    const int w = shot.width, h = shot.height;
    return inkIn(shot, p.left, w / 4 - 10, h / 2 - 30, w / 4 + 10, h / 2 - 10) > 300 &&
           inkIn(shot, p.right, w * 3 / 4 - 10, h / 2 - 30, w * 3 / 4 + 10, h / 2 - 10) > 300;
}

// Our two pictures with captions and links, each resting 2.5 seconds, changes of 0.3.
Values ownShow(Values more = {}) {
    more.emplace("images0", kRed.file);
    more.emplace("images1", kBlue.file);
    for (int i = 2; i < 10; ++i) more.emplace("images" + std::to_string(i), kDropLine);
    more.emplace("captions", "First picture|Second picture|");
    more.emplace("links", "http://example.com/one.html| |");
    more.emplace("target", "_self");
    more.emplace("imagetime", "2.5");
    more.emplace("transitiontime", "0.3");
    return more;
}

// The first picture resting, a click on it, the second picture resting, a click on it: each
// well inside its rest, as a busy machine starts the movie's frames a moment after it loads.
std::vector<PlayStep> ownSteps(const Show& s) {
    return {PlayStep::wait(600),  PlayStep::shot(), PlayStep::click(s.width / 2, s.height / 3),
            PlayStep::wait(3300), PlayStep::shot(), PlayStep::click(s.width / 2, s.height / 3),
            PlayStep::wait(100)};
}

// The caption band: the rows of the stage's bottom that a 16-point caption takes.
constexpr int kBand = 27;

}  // namespace

// The demo plays its samples in turn, holding each picture once however often it is shown.
TEST_P(SlideShow, TheDemoShowsItsSamples) {
    const Show& s = GetParam();
    const auto demo = readAll(kBuildSystem / "templates" / (std::string(s.effect) + ".swf"));
    ASSERT_FALSE(demo.empty());
    EXPECT_EQ(bitmapCount(demo), s.samples);
    EXPECT_LT(demo.size(), 200u * 1024);
    const PlayResult r = MoviePlayer::instance().play(
        demo, {PlayStep::wait(400), PlayStep::shot(), PlayStep::wait(4800), PlayStep::shot()});
    ASSERT_EQ(r.shots.size(), 2u) << r.describe();
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    EXPECT_EQ(r.width, s.width);
    EXPECT_EQ(r.height, s.height);
    // The first sample, then the next one coming or come (every demo changes within 5 seconds).
    EXPECT_GT(r.shots[0].countDifferent(r.shots[1], 40), s.width * s.height / 4);
}

// A user's pictures replace the samples: they appear, once each in the movie; the caption of the
// picture shown stands on its band, and a click opens the picture's own link, if it has one.
TEST_P(SlideShow, OwnPicturesCaptionsAndLinks) {
    const Show& s = GetParam();
    const auto swf = generate(s.effect, ownShow());
    EXPECT_EQ(bitmapCount(swf), 2);
    const PlayResult r = MoviePlayer::instance().play(swf, ownSteps(s));
    ASSERT_EQ(r.shots.size(), 2u) << r.describe();
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    EXPECT_TRUE(shows(r.shots[0], kRed));
    EXPECT_TRUE(shows(r.shots[1], kBlue));
    for (const Image& shot : r.shots) EXPECT_GT(inkIn(shot, 0xFFFFFF, 0, s.height - kBand, s.width, s.height), 40);
    // The second picture has no link: its click opens nothing, though on a busy machine it may
    // still meet the first picture leaving (the table's "link target" case clicks a picture
    // without a link first).
    ASSERT_FALSE(r.opened.empty()) << r.describe();
    for (const OpenedUrl& o : r.opened)
        EXPECT_EQ(o, (OpenedUrl{"http://example.com/one.html", "_self"})) << r.describe();
}

// Every shared parameter changes what the show shows or does. What lib/slides.as alone draws
// (the caption band, the links) is checked on the first show; what each effect's own template
// and transition take part in, on every show.
TEST_P(SlideShow, EveryParameterChangesWhatIsShown) {
    struct Case {
        const char* what;
        bool everyShow;
        Values values;
        std::function<void(const Show&, const PlayResult&, const PlayResult&)> check;  // (show, changed, base)
    };
    const auto band = [](const Show& s, const Image& shot, uint32_t rgb, int rows = kBand) {
        return inkIn(shot, rgb, 0, s.height - rows, s.width, s.height);
    };
    const std::vector<Case> cases = {
        {"image time",
         true,
         {{"imagetime", "8"}},
         [](const Show&, const PlayResult& r, const PlayResult&) { EXPECT_TRUE(shows(r.shots[1], kRed)); }},
        {"transition time",
         true,
         {{"transitiontime", "8"}},
         [](const Show& s, const PlayResult& r, const PlayResult&) {
             // Still changing when the second picture rests otherwise: the top right corner,
             // which every change reaches and none early (tiles and twists start at the top
             // left), is not yet the second picture's.
             EXPECT_GT(r.shots[1].distance(s.width - 5, 4, kBlue.right), 12);
         }},
        {"captions",
         false,
         {{"captions", "A much longer caption for the first picture| |"}},
         [&](const Show& s, const PlayResult& r, const PlayResult& base) {
             EXPECT_GT(band(s, r.shots[0], 0xFFFFFF), band(s, base.shots[0], 0xFFFFFF) * 2);
             // No caption: no band, the picture to the bottom.
             EXPECT_EQ(band(s, r.shots[1], 0xFFFFFF), 0);
             EXPECT_GT(band(s, r.shots[1], kBlue.left), s.width / 2 * (kBand - 2));
         }},
        {"font",
         false,
         {{"font", "_courier"}},
         [&](const Show& s, const PlayResult& r, const PlayResult& base) {
             EXPECT_GT(r.shots[0].countDifferent(base.shots[0], 40), 30);
             EXPECT_GT(band(s, r.shots[0], 0xFFFFFF), 40);
         }},
        {"font size",
         false,
         {{"fontsize", "30"}},
         [&](const Show& s, const PlayResult& r, const PlayResult& base) {
             EXPECT_GT(band(s, r.shots[0], 0xFFFFFF, 52), band(s, base.shots[0], 0xFFFFFF) * 2);
             // The band grows with the letters.
             EXPECT_LT(inkIn(r.shots[0], kRed.left, 0, s.height - 45, s.width / 2, s.height - 40), 10);
         }},
        {"text colour",
         true,
         {{"captioncolor", std::to_string(0x00FF00)}},
         [&](const Show& s, const PlayResult& r, const PlayResult&) { EXPECT_GT(band(s, r.shots[0], 0x00FF00), 40); }},
        {"band colour",
         false,
         {{"bandcolor", std::to_string(0x0000FF)}, {"bandopacity", "100"}},
         [&](const Show& s, const PlayResult& r, const PlayResult&) {
             EXPECT_GT(band(s, r.shots[0], 0x0000FF, kBand - 2), s.width * (kBand - 2) * 3 / 4);
         }},
        {"band opacity",
         false,
         {{"bandopacity", "0"}},
         [&](const Show& s, const PlayResult& r, const PlayResult& base) {
             EXPECT_GT(band(s, r.shots[0], kRed.left), band(s, base.shots[0], kRed.left) + s.width / 3 * (kBand - 4));
         }},
        {"link target",
         false,
         {{"target", "_blank"}, {"links", "| http://example.com/two.html |"}},
         [](const Show&, const PlayResult& r, const PlayResult&) {
             EXPECT_EQ(r.opened, (std::vector<OpenedUrl>{{"http://example.com/two.html", "_blank"}})) << r.describe();
         }},
        {"background",
         true,
         {{"backgroundcolor", std::to_string(0x00FF00)}, {"backgroundcolor@html", "00ff00"}, {"images0", kSquare.file}},
         [](const Show& s, const PlayResult& r, const PlayResult&) {
             // A square picture: the background beside it, unless the show fills the stage.
             EXPECT_EQ(r.shots[0].distance(2, s.height / 2, 0x00FF00) < 30, !s.covers);
             EXPECT_NE(r.shots[0].pixel(s.width / 2 - 2, s.height / 2), 0x00FF00u);
         }},
        {"one picture",
         true,
         {{"images1", kDropLine}},
         [](const Show&, const PlayResult& r, const PlayResult&) {
             EXPECT_TRUE(shows(r.shots[1], kRed));
             EXPECT_EQ(r.opened.size(), 2u) << r.describe();  // its link both times
         }},
        {"size",
         true,
         {{"width", "300"}, {"height", "200"}},
         [](const Show&, const PlayResult& r, const PlayResult&) {
             EXPECT_EQ(r.width, 300);
             EXPECT_EQ(r.height, 200);
             EXPECT_TRUE(shows(r.shots[0], kRed));
             EXPECT_TRUE(shows(r.shots[1], kBlue));
         }},
    };
    const Show& s = GetParam();
    const PlayResult base = MoviePlayer::instance().play(generate(s.effect, ownShow()), ownSteps(s));
    ASSERT_EQ(base.shots.size(), 2u) << base.describe();
    for (const Case& c : cases) {
        if (!c.everyShow && s.effect != std::string(kShows[0].effect)) continue;
        SCOPED_TRACE(c.what);
        Values values = c.values;
        for (const auto& [k, v] : ownShow()) values.emplace(k, v);
        const PlayResult r = MoviePlayer::instance().play(generate(s.effect, values), ownSteps(s));
        ASSERT_EQ(r.shots.size(), 2u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        c.check(s, r, base);
    }
}

// The band behind the captions stays through a change between two captioned pictures: only the
// text fades out and the next one in.
TEST_P(SlideShow, TheCaptionBandStaysThroughAChange) {
    const Show& s = GetParam();
    Values values = ownShow({{"transitiontime", "2"}, {"bandcolor", std::to_string(0x0000FF)}, {"bandopacity", "100"}});
    const PlayResult r = effecttest::playShots(generate(s.effect, values), {3000, 3500, 4000});
    ASSERT_EQ(r.shots.size(), 3u) << r.describe();
    for (const Image& shot : r.shots)
        EXPECT_GT(inkIn(shot, 0x0000FF, 0, s.height - kBand + 2, s.width, s.height), s.width * (kBand - 2) * 3 / 4);
    // The shots fall within the change: each shows something else.
    EXPECT_GT(r.shots[1].countDifferent(r.shots[0], 40), s.width * 10);
    EXPECT_GT(r.shots[2].countDifferent(r.shots[1], 40), s.width * 10);
}

// A caption wider than the movie (100 letters on 480 pixels) is fitted to it as the letter effects
// fit a message: smaller, and on lines under each other, the band as high as they need; none of
// it is cut at the stage's edges, and a short caption after it stands on a one-line band again.
TEST_P(SlideShow, ACaptionWiderThanTheMovieIsFittedToIt) {
    const Show& s = GetParam();
    const std::string wide =
        "Blick \xFC"
        "ber die D\xFCnen bei Sonnenuntergang \x96 \x84Sommerabend am Meer\x93 mit M\xF6wen, Wind und "
        "Wellen f\xFCr 12 \x80";
    ASSERT_EQ(wide.size(), 100u);
    const Values values =
        ownShow({{"captions", wide + "|Kurz|"}, {"bandcolor", "0"}, {"bandopacity", "100"}, {"fontsize", "16"}});
    const PlayResult r = MoviePlayer::instance().play(generate(s.effect, values), ownSteps(s));
    ASSERT_EQ(r.shots.size(), 2u) << r.describe();
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    // The caption's white letters on the black band, row by row and column by column.
    const auto inkRows = [&](const Image& shot, int x0, int x1) {
        std::vector<bool> rows(static_cast<size_t>(s.height));
        for (int y = s.height * 2 / 3; y < s.height; ++y)
            rows[static_cast<size_t>(y)] = inkIn(shot, 0xFFFFFF, x0, y, x1, y + 1, 60) > 0;
        return rows;
    };
    const auto lines = [&](const std::vector<bool>& rows) {
        int n = 0;
        for (size_t y = 1; y < rows.size(); ++y) n += rows[y] && !rows[y - 1] ? 1 : 0;
        return n;
    };
    const auto band = [&](const Image& shot) {
        int top = s.height;
        while (top > 0 && shot.distance(2, top - 1, 0x000000) < 8) --top;
        return s.height - top;
    };
    const Image& fitted = r.shots[0];
    EXPECT_EQ(inkIn(fitted, 0xFFFFFF, 0, s.height / 2, 3, s.height, 60), 0);
    EXPECT_EQ(inkIn(fitted, 0xFFFFFF, s.width - 3, s.height / 2, s.width, s.height, 60), 0);
    EXPECT_GT(inkIn(fitted, 0xFFFFFF, 0, s.height / 2, s.width * 3 / 8, s.height, 60), 20);
    EXPECT_GT(inkIn(fitted, 0xFFFFFF, s.width * 5 / 8, s.height / 2, s.width, s.height, 60), 20);
    EXPECT_EQ(lines(inkRows(fitted, 0, s.width)), 2);
    EXPECT_GT(band(fitted), kBand);
    // Every line's ink lies on the band.
    const std::vector<bool> rows = inkRows(fitted, 0, s.width);
    const auto first = std::find(rows.begin(), rows.end(), true) - rows.begin();
    EXPECT_GE(first, s.height - band(fitted));
    const Image& shortOne = r.shots[1];
    EXPECT_EQ(lines(inkRows(shortOne, 0, s.width)), 1);
    EXPECT_LE(band(shortOne), kBand + 1);
}

namespace {

// Pixels round the middle of the upper half that are like neither what lies 45 pixels left nor
// 45 pixels right of the middle on their row: the edge between the pictures' halves, wider the
// softer the pictures are, however far a change has mixed them.
long long edgeWidth(const Image& shot) {
    long long n = 0;
    for (int y = shot.height / 2 - 30; y < shot.height / 2 - 10; ++y) {
        const uint32_t left = shot.pixel(shot.width / 2 - 45, y), right = shot.pixel(shot.width / 2 + 45, y);
        for (int x = shot.width / 2 - 40; x < shot.width / 2 + 40; ++x)
            n += shot.distance(x, y, left) > 30 && shot.distance(x, y, right) > 30 ? 1 : 0;
    }
    return n;
}

// Bands along the row through the middle, leftwards from it, that are neither the arriving
// picture nor the leaving one (its left colours): the shine of a ripple's waves.
int shineBands(const Image& shot) {
    int bands = 0, run = 0;
    for (int x = shot.width / 2 - 10; x >= 0; --x) {
        const int y = shot.height / 2;
        const bool plain = shot.distance(x, y, kBlue.left) < 8 || shot.distance(x, y, kRed.left) < 8;
        run = plain ? 0 : run + 1;
        bands += run == 2 ? 1 : 0;
    }
    return bands;
}

// Where the picture's left half ends on a row of its upper half.
int halvesEdge(const Image& shot) {
    const int y = shot.height / 2 - 20;
    const uint32_t left = shot.pixel(shot.width / 4, y);
    for (int x = shot.width / 4; x < shot.width; ++x)
        if (shot.distance(x, y, left) > 60) return x;
    return shot.width;
}

}  // namespace

// Each show's own parameters: the show played with two values of them, compared. The first shot
// is the first picture at rest, then a shot every half second from the time its change is due:
// a measure's largest value over them is taken, however late a busy machine shows a change.
TEST_P(SlideShow, ItsOwnParametersChangeWhatIsShown) {
    using Measure = std::function<long long(const Image&)>;
    const auto most = [](const PlayResult& r, const Measure& m) {
        long long best = LLONG_MIN;
        for (std::size_t i = 1; i < r.shots.size(); ++i) best = std::max(best, m(r.shots[i]));
        return best;
    };
    struct Case {
        const char* effect;
        const char* what;
        Values a, b;
        std::function<void(const PlayResult& a, const PlayResult& b)> check;
    };
    const std::vector<Case> cases = {
        // Amid a long change the pictures are soft: their edge is a blur, as wide as the blur
        // chosen.
        {"blurshow",
         "blur",
         {{"blur", "1"}, {"transitiontime", "4"}},
         {{"blur", "10"}, {"transitiontime", "4"}},
         [&](const PlayResult& a, const PlayResult& b) {
             EXPECT_GT(most(b, edgeWidth), most(a, edgeWidth) * 2 + 100);
             EXPECT_LT(edgeWidth(a.shots[0]), 60);  // at rest both are sharp
             EXPECT_LT(edgeWidth(b.shots[0]), 60);
         }},
        // The first ripple starts in the middle: on its way out to the left, a shining band
        // for each wave behind the front.
        {"rippleshow",
         "rings",
         {{"rings", "1"}, {"transitiontime", "4"}},
         {{"rings", "5"}, {"transitiontime", "4"}},
         [&](const PlayResult& a, const PlayResult& b) {
             EXPECT_LE(most(a, shineBands), 2);
             EXPECT_GE(most(b, shineBands), 3);
         }},
        // The second picture zooms out round a point right of the middle: the edge between its
        // halves stands left of the middle, unless the zoom is 0 (the first picture's stands
        // right of it).
        {"zoomshow",
         "zoom",
         {{"zoom", "0"}},
         {{"zoom", "50"}},
         [&](const PlayResult& a, const PlayResult& b) {
             const Measure leftOfMiddle = [](const Image& shot) { return shot.width / 2 - halvesEdge(shot); };
             const Measure offMiddle = [](const Image& shot) { return std::abs(shot.width / 2 - halvesEdge(shot)); };
             EXPECT_LE(most(a, offMiddle), 3);
             EXPECT_GT(most(b, leftOfMiddle), 8);
         }},
    };
    std::vector<PlayStep> steps = {PlayStep::wait(600), PlayStep::shot(), PlayStep::wait(1900)};
    for (int i = 0; i < 6; ++i) steps.insert(steps.end(), {PlayStep::shot(), PlayStep::wait(500)});
    const Show& s = GetParam();
    if (std::none_of(cases.begin(), cases.end(), [&](const Case& c) { return c.effect == std::string(s.effect); }))
        GTEST_SKIP() << "no parameters of its own";
    for (const Case& c : cases) {
        if (c.effect != std::string(s.effect)) continue;
        SCOPED_TRACE(c.what);
        std::vector<PlayResult> played;
        for (const Values& v : {c.a, c.b}) {
            Values values = v;
            for (const auto& [k, x] : ownShow()) values.emplace(k, x);
            played.push_back(MoviePlayer::instance().play(generate(s.effect, values), steps));
            ASSERT_EQ(played.back().shots.size(), 7u) << played.back().describe();
            EXPECT_TRUE(played.back().errors.empty()) << played.back().describe();
        }
        c.check(played[0], played[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(SlideShows, SlideShow, ::testing::ValuesIn(kShows),
                         [](const ::testing::TestParamInfo<Show>& info) { return std::string(info.param.effect); });
