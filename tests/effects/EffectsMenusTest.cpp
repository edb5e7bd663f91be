#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "BuildDir.h"
#include "generator/kvgenerate.h"
#include "generator/kvutil.h"
#include "support/MoviePlayer.h"
#include "support/SwfCheck.h"
#include "effects/EffectProject.h"

// The shipped menu, scroller and page effects, as the build makes them from effects/: their demos
// and movies (or scripts) generated from changed projects, played in the real player (scripts in
// the browser), with the mouse driven over them.
namespace {

namespace fs = std::filesystem;

const fs::path kBuildSystem = fs::path(VELUMO_BUILD_DIR) / "system";

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// "name=value" lines of the effect's default project changed (a line that is not there is added
// to the section the key names with "@SECTION", e.g. "caption_6@GENERATED"; the value kDrop
// removes the line); a colour is decimal in ACTIONSCRIPT and GENERATED, hexadecimal in HTML, so
// "name@HTML" picks the HTML line.
using Values = std::map<std::string, std::string>;
const std::string kDrop = "\x7f";

std::string changedProject(const std::string& effect, const Values& values) {
    const std::string data = readText(kBuildSystem / "templates" / (effect + ".prm"));
    std::string section, out;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find("\r\n", pos);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(pos, end - pos);
        pos = end + 2;
        if (line.starts_with("</")) {
            for (const auto& [key, value] : values)
                if (key.ends_with("@" + section)) out += key.substr(0, key.find('@')) + "=" + value + "\r\n";
        } else if (line.starts_with("<")) {
            section = line.substr(1, line.size() - 2);
        }
        const auto eq = line.find('=');
        if (eq != std::string::npos && !line.starts_with("<")) {
            const std::string name = line.substr(0, eq);
            auto it = values.find(name + "@" + section);
            if (it == values.end() && section != "HTML") it = values.find(name);
            if (it != values.end() && it->second == kDrop) continue;
            if (it != values.end()) line = name + "=" + it->second;
        }
        out += line + "\r\n";
    }
    return out;
}

// The generated file, from one scratch system folder with every template of the build; the
// generation log must hold no error or warning line.
std::string generated(const std::string& data) {
    static const effecttest::Generation generation("effects-menus");
    [[maybe_unused]] static const bool withMedia = [] {
        generation.addMedia(kBuildSystem / "templates/buttonclick.mp3");
        for (const char* font : {"DejaVuSerif.fft", "DejaVuSerif-Bold.fft", "DejaVuSans-Bold.fft"})
            generation.addMedia(kBuildSystem / "fonts" / font);
        return true;
    }();
    const std::vector<uint8_t> file = generation.generate(data, effecttest::Generation::LogCheck::noErrorsOrWarnings);
    return {file.begin(), file.end()};
}

// The effect data block a generated file carries (what reopening it reads).
std::string carriedData(const std::string& file) {
    const auto from = file.find("<APPLETINFO>");
    const auto to = file.find("</GENERATED>");
    if (from == std::string::npos || to == std::string::npos || to < from) return {};
    return file.substr(from, to + 12 - from);
}

// Pixels within a small distance of a colour, in a box.
long long inkIn(const Image& shot, uint32_t rgb, int x0, int y0, int x1, int y1, int tolerance = 24) {
    long long n = 0;
    for (int y = std::max(0, y0); y < std::min(shot.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(shot.width, x1); ++x)
            if (shot.distance(x, y, rgb) <= tolerance) ++n;
    return n;
}
long long ink(const Image& shot, uint32_t rgb, int tolerance = 24) {
    return inkIn(shot, rgb, 0, 0, shot.width, shot.height, tolerance);
}
long long differentIn(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    long long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) ++n;
    return n;
}

// The mouse over a menu: shots with the mouse away, over (x, y), held down there, then released
// (a click), so one play shows every state and the address the click asks to open.
struct Probe {
    int x, y;
    int awayX = 1, awayY = 1;  // off every entry
};
std::vector<PlayStep> probeSteps(const Probe& p) {
    return {PlayStep::mouseMove(p.awayX, p.awayY),
            PlayStep::wait(400),
            PlayStep::shot(),
            PlayStep::mouseMove(p.x, p.y),
            PlayStep::wait(200),
            PlayStep::shot(),
            PlayStep::mouseDown(),
            PlayStep::wait(150),
            PlayStep::shot(),
            PlayStep::mouseUp(),
            PlayStep::wait(300)};
}
enum Shot { kAway, kOver, kDown };

bool opened(const PlayResult& r, const std::string& ending, const std::string& target) {
    for (const OpenedUrl& o : r.opened)
        if (o.url.ends_with(ending) && o.target == target) return true;
    return false;
}

struct Effect {
    const char* name;
    Probe probe;       // over the first entry of the default project
    const char* link;  // what clicking it opens
    const char* target;
    bool pressedLook = true;  // false: a held button looks as under the mouse
};
const std::vector<Effect> kMenus = {
    {"buttonbar", {88, 24}, "/index.html", "_self"},
    {"dropdownmenu", {30, 14, 590, 190}, "/index.html", "_self"},
    {"foldertree", {80, 39, 215, 295}, "/cameras.html", "_self"},
    {"slidetree", {80, 19, 215, 315}, "/index.html", "_self"},
    {"glowmenu", {100, 40}, "/index.html", "_self"},
    // A flip card turns to its back under the mouse and has no look of its own while held.
    {"flipmenu", {76, 24}, "/index.html", "_self", false},
    {"tabmenu", {30, 45, 590, 67}, "/news.html", "_self"},
    {"plustree", {90, 67, 215, 295}, "/compact.html", "_self"},
};

}  // namespace

// Each menu's demo: plays cleanly, lights its entry under the mouse, looks pressed while held
// (where the menu has a pressed look) and opens the entry's link in its window when clicked.
TEST(EffectsMenus, EachDemoReactsToTheMouseAndOpensItsLinks) {
    for (const Effect& e : kMenus) {
        SCOPED_TRACE(e.name);
        const std::string swf = readText(kBuildSystem / "templates" / (std::string(e.name) + ".swf"));
        ASSERT_FALSE(swf.empty());
        const PlayResult r = MoviePlayer::instance().play(bytesOf(swf), probeSteps(e.probe));
        ASSERT_EQ(r.shots.size(), 3u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        const int x0 = e.probe.x - 20, y0 = e.probe.y - 10, x1 = e.probe.x + 20, y1 = e.probe.y + 10;
        EXPECT_GT(differentIn(r.shots[kAway], r.shots[kOver], x0, y0, x1, y1), 100) << "hover";
        if (e.pressedLook) {
            EXPECT_GT(differentIn(r.shots[kOver], r.shots[kDown], x0, y0, x1, y1), 100) << "pressed";
        }
        EXPECT_TRUE(opened(r, e.link, e.target)) << r.describe();
        EXPECT_EQ(r.opened.size(), 1u) << r.describe();
    }
}

// The button bar's click sound lies in the movie's library under the name the bar attaches (the
// demo above clicks with it); without one the movie holds no sound and a click still opens.
TEST(EffectsMenus, ButtonBarClickSound) {
    for (const char* sound : {"buttonclick.mp3", ""}) {
        SCOPED_TRACE(sound);
        const std::string swf = generated(changedProject("buttonbar", {{"clicksound", sound}}));
        const SwfCheck::Result checked = SwfCheck::checkMovie(bytesOf(swf));
        ASSERT_TRUE(checked.ok) << checked.error;
        const auto types = SwfCheck::tagTypes(checked.tags());
        EXPECT_EQ(std::find(types.begin(), types.end(), "DefineSound") != types.end(), *sound != 0);
        if (*sound) {
            EXPECT_NE(checked.json.find("\"clicksound\""), std::string::npos);
        }
        const PlayResult r = MoviePlayer::instance().play(bytesOf(swf), probeSteps(kMenus[0].probe));
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        EXPECT_TRUE(opened(r, kMenus[0].link, kMenus[0].target)) << r.describe();
    }
}

// The menus' projects saved by the earlier release name the caption font changer of the time,
// which set the font of the widest caption field only (tests/data/effects keeps such a project
// file): generated straight from the saved file, every caption shows, just as from a project
// saved today.
TEST(EffectsMenus, ProjectsOfTheEarlierReleaseShowTheirCaptions) {
    const std::string earlier = readText(fs::path(VELUMO_TEST_DATA_DIR) / "effects/buttonbar-earlier.prm");
    const std::string oldChanger = "17;fontsample;0;F;font;fontsize";
    ASSERT_NE(earlier.find("labelfont_GS=" + oldChanger + "\r\n"), std::string::npos);
    for (const Effect& e : kMenus) {
        SCOPED_TRACE(e.name);
        const std::string today = readText(kBuildSystem / "templates" / (std::string(e.name) + ".prm"));
        const std::string saved =
            e.name == std::string("buttonbar") ? earlier : changedProject(e.name, {{"labelfont_GS", oldChanger}});
        ASSERT_NE(saved, today);
        const std::vector<PlayStep> steps = {PlayStep::mouseMove(e.probe.awayX, e.probe.awayY), PlayStep::wait(800),
                                             PlayStep::shot()};
        const PlayResult r = MoviePlayer::instance().play(bytesOf(generated(saved)), steps);
        const PlayResult meant = MoviePlayer::instance().play(bytesOf(generated(today)), steps);
        ASSERT_EQ(r.shots.size(), 1u) << r.describe();
        ASSERT_EQ(meant.shots.size(), 1u) << meant.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        EXPECT_EQ(r.shots[0].countDifferent(meant.shots[0]), 0);
    }
}

namespace {

struct Case {
    const char* effect;
    const char* what;
    Values values;
    std::function<void(const PlayResult& r, const PlayResult& base)> check;
    Probe probe{0, 0};  // 0: the effect's own
};

// One table: effect, changed parameters, and what must change in the movie.
std::vector<Case> parameterCases() {
    const auto differs = [](int atLeast) {
        return [atLeast](const PlayResult& r, const PlayResult& base) {
            EXPECT_GT(r.shots[kAway].countDifferent(base.shots[kAway], 40), atLeast);
        };
    };
    const auto colourShows = [](Shot shot, uint32_t rgb, long long atLeast) {
        return [=](const PlayResult& r, const PlayResult& base) {
            EXPECT_GT(ink(r.shots[shot], rgb), atLeast);
            EXPECT_LT(ink(base.shots[shot], rgb), atLeast / 4);
        };
    };
    const auto opens = [](const char* ending, const char* target) {
        return [=](const PlayResult& r, const PlayResult&) { EXPECT_TRUE(opened(r, ending, target)) << r.describe(); };
    };
    // Under "Products" of the drop-down menu: its list shows in the shot over it.
    const Probe kProducts{100, 14, 590, 190};
    const auto listDiffers = [](const PlayResult& r, const PlayResult& base) {
        EXPECT_GT(differentIn(r.shots[kOver], base.shots[kOver], 0, 30, 600, 200), 300);
    };
    // Over the tab "Products" of the tab menu: its sub-entries show in the strip.
    const Probe kTabProducts{120, 15, 590, 67};
    const auto stripDiffers = [](const PlayResult& r, const PlayResult& base) {
        EXPECT_GT(differentIn(r.shots[kOver], base.shots[kOver], 0, 30, 600, 60), 100);
    };
    Values twelveButtons;
    for (int i = 6; i <= 12; ++i) {
        const std::string n = std::to_string(i);
        twelveButtons["caption_" + n + "@GENERATED"] = "Page " + n;
        twelveButtons["link_" + n + "@GENERATED"] = "page" + n + ".html";
        twelveButtons["target_" + n + "@GENERATED"] = "_self";
    }
    // A user's own entries added after the default project's.
    const auto moreEntries = [](int from, int to, const std::string& caption) {
        Values v;
        for (int i = from; i <= to; ++i) {
            const std::string n = std::to_string(i);
            v["caption_" + n + "@GENERATED"] = caption + " " + n;
            v["link_" + n + "@GENERATED"] = "page" + n + ".html";
            v["target_" + n + "@GENERATED"] = "_self";
        }
        return v;
    };
    const Values nineTops = moreEntries(6, 9, "M\xFCnchen");
    const Values tenGlowing = moreEntries(6, 10, "Seite \x96 M\xFCnchen \x93West\x94 \x80");
    const Values eightCards = moreEntries(6, 8, "Caf\xE9");
    // The probe's click opens the link.
    const auto clickOpens = [&](const char* effect, const char* what, const Values& values, const char* link,
                                Probe probe) {
        return Case{effect, what, values, opens(link, "_self"), probe};
    };
    // Rows of 4 pixels at font size 8: the trees keep their rows at the least height their help
    // pages name (18 pixels, 14 for the plus tree), so the probe lies on the row it names.
    const Values lowRows = {{"rowheight", "4"}, {"fontsize", "8"}};
    // The flip menu's first card under the mouse shows its back: the red card holds the caption.
    const auto backHoldsCaption = [](const PlayResult& r, const PlayResult&) {
        const Image& shot = r.shots[kDown];
        int left = shot.width, right = -1;
        for (int y = 4; y < 44; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.distance(x, y, 0xD0553A) <= 40) left = std::min(left, x), right = std::max(right, x);
        EXPECT_GT(right - left, 200);
        long long outside = 0;
        for (int y = 4; y < 44; ++y)
            for (int x = 0; x < shot.width; ++x)
                outside += (x < left - 2 || x > right + 2) && shot.distance(x, y, 0xFFFFFF) <= 12;
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inkIn(shot, 0xFFFFFF, left, 4, right + 1, 44, 12), 100);
    };
    Values twelveTabs = {
        {"fontsize", "72"}, {"width", "300"}, {"width@HTML", "300"}, {"height", "200"}, {"height@HTML", "200"}};
    for (int i = 5; i <= 12; ++i) {
        const std::string n = std::to_string(i);
        twelveTabs["caption_" + n + "@GENERATED"] = "Page " + n;
        twelveTabs["link_" + n + "@GENERATED"] = "page" + n + ".html";
        twelveTabs["target_" + n + "@GENERATED"] = "_self";
    }
    return {
        {"buttonbar", "caption", {{"caption_1", "Start here"}}, differs(60)},
        {"buttonbar",
         "link",
         {{"link_1", "http://www.example.com/a.html"}},
         opens("http://www.example.com/a.html", "_self")},
        {"buttonbar", "window", {{"target_1", "_blank"}}, opens("/index.html", "_blank")},
        {"buttonbar",
         "one more button",
         {{"caption_6@GENERATED", "Blog"}, {"link_6@GENERATED", "blog.html"}},
         differs(200)},
        {"buttonbar",
         "direction",
         {{"orientation", "vertical"}, {"height", "220"}, {"height@HTML", "220"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.height, 220); },
         {300, 20}},
        // Too many or too long captions for the stage: every button stays on it and opens its link.
        {"buttonbar",
         "a long caption keeps the first button on the stage",
         {{"caption_3", "Our complete catalogue of products and services"}},
         opens("/index.html", "_self"),
         {12, 24}},
        {"buttonbar", "twelve buttons: the first", twelveButtons, opens("/index.html", "_self"), {6, 24}},
        {"buttonbar", "twelve buttons: the last", twelveButtons, opens("/page12.html", "_self"), {594, 24}},
        {"buttonbar", "button width", {{"buttonwidth", "70"}}, differs(300)},
        {"buttonbar",
         "button height",
         {{"buttonheight", "44"}, {"height", "60"}, {"height@HTML", "60"}},
         [](const PlayResult& r, const PlayResult& base) {
             // The first button's column, from its top to its bottom edge.
             const auto tall = [](const Image& shot) {
                 int n = 0;
                 for (int y = 0; y < shot.height; ++y) n += shot.distance(60, y, 0x20324A) > 30;
                 return n;
             };
             EXPECT_GE(tall(r.shots[kAway]), 42);
             EXPECT_LE(tall(base.shots[kAway]), 33);
         }},
        {"buttonbar", "spacing", {{"spacing", "0"}}, differs(300)},
        {"buttonbar", "font", {{"font", "_courier"}}, differs(60)},
        {"buttonbar", "font size", {{"fontsize", "20"}}, differs(200)},
        {"buttonbar", "caption colour", {{"textcolor", std::to_string(0xC00000)}}, colourShows(kAway, 0xC00000, 100)},
        {"buttonbar",
         "caption colour under the mouse",
         {{"hovertextcolor", std::to_string(0xC00000)}},
         colourShows(kOver, 0xC00000, 15)},
        {"buttonbar",
         "caption colour when pressed",
         {{"pressedtextcolor", std::to_string(0xC00000)}},
         colourShows(kDown, 0xC00000, 15)},
        {"buttonbar", "button colour", {{"buttoncolor", std::to_string(0x00C000)}}, colourShows(kAway, 0x00C000, 2000)},
        {"buttonbar",
         "button colour under the mouse",
         {{"hovercolor", std::to_string(0x00C000)}},
         colourShows(kOver, 0x00C000, 400)},
        {"buttonbar",
         "button colour when pressed",
         {{"pressedcolor", std::to_string(0x00C000)}},
         colourShows(kDown, 0x00C000, 400)},
        {"buttonbar",
         "background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@HTML", "004400"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[kAway].pixel(2, 2), 0x004400u); }},
        {"buttonbar",
         "width",
         {{"width", "700"}, {"width@HTML", "700"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.width, 700); }},
        // Nine entries are wider than the movie: the whole menu is made smaller, and the first and
        // the last can be clicked.
        clickOpens("dropdownmenu", "nine entries: the first", nineTops, "/index.html", {4, 10, 300, 190}),
        clickOpens("dropdownmenu", "nine entries: the last", nineTops, "/page9.html", {596, 10, 300, 190}),
        // The drop-down menu, probed over "Products" (its list drops below it) or "Home".
        {"dropdownmenu", "sub-entry caption", {{"caption_2_1", "Film cameras"}}, listDiffers, kProducts},
        {"dropdownmenu",
         "no sub-entries",
         {{"caption_2_1", kDrop}, {"caption_2_2", kDrop}, {"caption_2_3", kDrop}},
         listDiffers,
         kProducts},
        {"dropdownmenu", "link", {{"link_1", "http://www.example.com/"}}, opens("http://www.example.com/", "_self")},
        {"dropdownmenu", "window", {{"target_1", "_top"}}, opens("/index.html", "_top")},
        {"dropdownmenu", "entry height", {{"entryheight", "40"}}, differs(2000)},
        {"dropdownmenu", "list width", {{"listwidth", "260"}}, listDiffers, kProducts},
        {"dropdownmenu", "font", {{"font", "_timesroman"}}, differs(60)},
        {"dropdownmenu", "font size", {{"fontsize", "18"}}, differs(200)},
        {"dropdownmenu",
         "caption colour",
         {{"textcolor", std::to_string(0xC00000)}},
         colourShows(kAway, 0xC00000, 100)},
        {"dropdownmenu",
         "caption colour under the mouse",
         {{"hovertextcolor", std::to_string(0xC00000)}},
         colourShows(kOver, 0xC00000, 15)},
        {"dropdownmenu",
         "caption colour when pressed",
         {{"pressedtextcolor", std::to_string(0xC00000)}},
         colourShows(kDown, 0xC00000, 15)},
        {"dropdownmenu", "bar colour", {{"barcolor", std::to_string(0x00C000)}}, colourShows(kAway, 0x00C000, 5000)},
        {"dropdownmenu",
         "list colour",
         {{"listcolor", std::to_string(0x00C000)}},
         colourShows(kOver, 0x00C000, 2000),
         kProducts},
        {"dropdownmenu",
         "entry colour under the mouse",
         {{"hovercolor", std::to_string(0x00C000)}},
         colourShows(kOver, 0x00C000, 400)},
        {"dropdownmenu",
         "entry colour when pressed",
         {{"pressedcolor", std::to_string(0x00C000)}},
         colourShows(kDown, 0x00C000, 400)},
        {"dropdownmenu",
         "background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@HTML", "004400"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[kAway].pixel(300, 150), 0x004400u); }},
        // The folder tree: rows of 22 pixels from y = 6; Products (open), Cameras, Lenses,
        // Accessories (closed), Services (closed)...
        {"foldertree", "caption", {{"caption_1_1", "Film cameras"}}, differs(60)},
        {"foldertree", "link", {{"link_1_1", "http://www.example.com/c"}}, opens("http://www.example.com/c", "_self")},
        {"foldertree", "window", {{"target_1_1", "_blank"}}, opens("/cameras.html", "_blank")},
        {"foldertree", "open at start", {{"expanded_1_3", "1"}}, differs(300)},
        {"foldertree", "closed at start", {{"expanded_1", "0"}}, differs(300)},
        {"foldertree", "row height", {{"rowheight", "30"}}, differs(300)},
        clickOpens("foldertree", "rows never lower than 18 pixels", lowRows, "/lenses.html", {80, 51, 215, 295}),
        {"foldertree", "indent", {{"indent", "40"}}, differs(100)},
        {"foldertree", "font", {{"font", "_courier"}}, differs(100)},
        {"foldertree", "font size", {{"fontsize", "16"}}, differs(200)},
        {"foldertree", "caption colour", {{"textcolor", std::to_string(0xC00000)}}, colourShows(kAway, 0xC00000, 100)},
        {"foldertree",
         "caption colour under the mouse",
         {{"hovertextcolor", std::to_string(0xC00000)}},
         colourShows(kOver, 0xC00000, 15)},
        {"foldertree",
         "open folder colour",
         {{"opentextcolor", std::to_string(0xC00000)}},
         colourShows(kAway, 0xC00000, 15)},
        {"foldertree",
         "row colour under the mouse",
         {{"hovercolor", std::to_string(0x00C000)}},
         colourShows(kOver, 0x00C000, 400)},
        {"foldertree",
         "row colour when pressed",
         {{"pressedcolor", std::to_string(0x00C000)}},
         colourShows(kDown, 0x00C000, 400)},
        {"foldertree", "folder colour", {{"foldercolor", std::to_string(0x00C000)}}, colourShows(kAway, 0x00C000, 40)},
        {"foldertree",
         "background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@HTML", "004400"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[kAway].pixel(200, 290), 0x004400u); }},
        // The slide tree: bars of 26 pixels from y = 6: Home, Products (open), Cameras...
        {"slidetree", "caption", {{"caption_1", "Start"}}, differs(60)},
        {"slidetree", "link", {{"link_1", "http://www.example.com/s"}}, opens("http://www.example.com/s", "_self")},
        {"slidetree", "window", {{"target_1", "_parent"}}, opens("/index.html", "_parent")},
        {"slidetree", "closed at start", {{"expanded_2", "0"}}, differs(300)},
        {"slidetree", "bar height", {{"rowheight", "34"}}, differs(300)},
        clickOpens("slidetree", "bars never lower than 18 pixels", lowRows, "/lenses.html", {80, 70, 215, 315}),
        {"slidetree", "indent", {{"indent", "40"}}, differs(100)},
        {"slidetree", "font", {{"font", "_timesroman"}}, differs(100)},
        {"slidetree", "font size", {{"fontsize", "16"}}, differs(200)},
        {"slidetree", "caption colour", {{"textcolor", std::to_string(0xFFFF00)}}, colourShows(kAway, 0xFFFF00, 100)},
        {"slidetree",
         "caption colour under the mouse",
         {{"hovertextcolor", std::to_string(0xFFFF00)}},
         colourShows(kOver, 0xFFFF00, 15)},
        {"slidetree",
         "open entry caption colour",
         {{"opentextcolor", std::to_string(0x00FFFF)}},
         colourShows(kAway, 0x00FFFF, 15)},
        {"slidetree", "bar colour", {{"barcolor", std::to_string(0x00C000)}}, colourShows(kAway, 0x00C000, 1000)},
        {"slidetree",
         "sub-entry bar colour",
         {{"subbarcolor", std::to_string(0x00C000)}},
         colourShows(kAway, 0x00C000, 1000)},
        {"slidetree",
         "bar colour under the mouse",
         {{"hovercolor", std::to_string(0x00C000)}},
         colourShows(kOver, 0x00C000, 400)},
        {"slidetree",
         "bar colour when pressed",
         {{"pressedcolor", std::to_string(0x00C000)}},
         colourShows(kDown, 0x00C000, 400)},
        {"slidetree",
         "open entry bar colour",
         {{"opencolor", std::to_string(0x00C000)}},
         colourShows(kAway, 0x00C000, 400)},
        {"slidetree",
         "background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@HTML", "004400"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[kAway].pixel(200, 310), 0x004400u); }},
        // The glow menu: a column of five entries 36 pixels high from y = 22.
        {"glowmenu", "caption", {{"caption_1", "Start"}}, differs(60)},
        {"glowmenu", "link", {{"link_1", "http://www.example.com/g"}}, opens("http://www.example.com/g", "_self")},
        {"glowmenu", "window", {{"target_1", "_blank"}}, opens("/index.html", "_blank")},
        {"glowmenu",
         "direction",
         {{"orientation", "horizontal"}, {"width", "600"}, {"width@HTML", "600"}},
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_EQ(r.width, 600);
             EXPECT_GT(inkIn(r.shots[kAway], 0xB8C6D6, 0, 100, 600, 140, 40), 300);
         },
         {600, 120}},
        // A caption wider than the movie makes the whole menu smaller: no caption reaches an edge,
        // and the first entry, now lower down the middle of the column, opens its link.
        {"glowmenu",
         "a long caption makes the menu smaller",
         {{"caption_1", "A caption that is much too long for this menu: d\xE9j\xE0 vu"}},
         [](const PlayResult& r, const PlayResult&) {
             const Image& shot = r.shots[kAway];
             EXPECT_GT(inkIn(shot, 0xB8C6D6, 0, 0, 200, 240, 60), 100);
             EXPECT_EQ(inkIn(shot, 0xB8C6D6, 0, 0, 3, 240, 60), 0);
             EXPECT_EQ(inkIn(shot, 0xB8C6D6, 197, 0, 200, 240, 60), 0);
             EXPECT_TRUE(opened(r, "/index.html", "_self")) << r.describe();
         },
         {100, 82, 1, 1}},
        // Ten entries are more than the movie's height holds: the menu is made smaller, and the
        // first and the last entries show at its top and foot and open their links.
        clickOpens("glowmenu", "ten entries: the first", tenGlowing, "/index.html", {100, 8, 1, 120}),
        clickOpens("glowmenu", "ten entries: the last", tenGlowing, "/page10.html", {100, 232, 1, 120}),
        {"glowmenu", "entry height", {{"entryheight", "44"}}, differs(300)},
        {"glowmenu", "spacing", {{"spacing", "12"}}, differs(300)},
        {"glowmenu",
         "glow time",
         {{"glowtime", "3000"}},
         [](const PlayResult& r, const PlayResult& base) {
             // Barely begun where the default has nearly grown (six frames of eight): far fewer
             // pixels of the halo stand out blue against the dark ground.
             const auto halo = [](const Image& shot) {
                 long long n = 0;
                 for (int y = 25; y < 55; ++y)
                     for (int x = 50; x < 150; ++x) {
                         const uint32_t p = shot.pixel(x, y);
                         if (static_cast<int>(p & 0xFF) - static_cast<int>(p >> 16) > 30) ++n;
                     }
                 return n;
             };
             EXPECT_GT(halo(base.shots[kOver]), 300);
             EXPECT_LT(halo(r.shots[kOver]), halo(base.shots[kOver]) / 4);
         }},
        {"glowmenu", "font", {{"font", "_timesroman"}}, differs(100)},
        {"glowmenu", "font size", {{"fontsize", "22"}}, differs(200)},
        {"glowmenu", "caption colour", {{"textcolor", std::to_string(0xFFFF00)}}, colourShows(kAway, 0xFFFF00, 100)},
        {"glowmenu",
         "caption colour under the mouse",
         {{"hovertextcolor", std::to_string(0xFF0000)}},
         colourShows(kOver, 0xFF0000, 15)},
        {"glowmenu",
         "caption colour when pressed",
         {{"pressedtextcolor", std::to_string(0xFF0000)}},
         colourShows(kDown, 0xFF0000, 15)},
        // The halo shows at once here: these rows are about its colour, not how fast it grows.
        {"glowmenu",
         "glow colour",
         {{"glowcolor", std::to_string(0x00FF00)}, {"glowtime", "0"}},
         colourShows(kOver, 0x00FF00, 30)},
        {"glowmenu",
         "glow colour when pressed",
         {{"pressedglowcolor", std::to_string(0x00FF00)}, {"glowtime", "0"}},
         colourShows(kDown, 0x00FF00, 30)},
        {"glowmenu",
         "background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@HTML", "004400"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[kAway].pixel(2, 2), 0x004400u); }},
        // The flip menu: five cards in a row; under the mouse the first shows its back.
        {"flipmenu", "front caption", {{"caption_1", "Start"}}, differs(60)},
        {"flipmenu",
         "back caption",
         {{"backcaption_1", "Go"}},
         [](const PlayResult& r, const PlayResult& base) {
             EXPECT_GT(differentIn(r.shots[kDown], base.shots[kDown], 20, 8, 130, 40), 60);
             EXPECT_EQ(differentIn(r.shots[kAway], base.shots[kAway], 0, 0, 600, 48), 0);
         }},
        {"flipmenu",
         "a long back caption widens the card",
         {{"backcaption_1", "See all our opening hours and directions"}},
         backHoldsCaption},
        // Eight cards are wider than the movie: the first and the last stay on it.
        clickOpens("flipmenu", "eight cards: the first", eightCards, "/index.html", {4, 24}),
        clickOpens("flipmenu", "eight cards: the last", eightCards, "/page8.html", {596, 24}),
        {"flipmenu", "link", {{"link_1", "http://www.example.com/f"}}, opens("http://www.example.com/f", "_self")},
        {"flipmenu", "window", {{"target_1", "_top"}}, opens("/index.html", "_top")},
        {"flipmenu",
         "direction",
         {{"orientation", "vertical"}, {"height", "220"}, {"height@HTML", "220"}},
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_EQ(r.height, 220);
             EXPECT_GT(inkIn(r.shots[kAway], 0xE6EDF5, 240, 0, 360, 220, 40), 5 * 60 * 10);
         }},
        {"flipmenu", "card width", {{"cardwidth", "112"}}, differs(300)},
        {"flipmenu", "card height", {{"cardheight", "44"}, {"height", "60"}, {"height@HTML", "60"}}, differs(300)},
        {"flipmenu", "spacing", {{"spacing", "0"}}, differs(300)},
        {"flipmenu",
         "flip time",
         {{"fliptime", "3000"}},
         [](const PlayResult& r, const PlayResult& base) {
             // Still its front after a third of a second, where the default shows its back.
             EXPECT_EQ(inkIn(r.shots[kDown], 0xD0553A, 20, 4, 130, 44, 40), 0);
             EXPECT_GT(inkIn(base.shots[kDown], 0xD0553A, 20, 4, 130, 44, 40), 500);
         }},
        {"flipmenu", "font", {{"font", "_courier"}}, differs(60)},
        {"flipmenu", "font size", {{"fontsize", "18"}}, differs(200)},
        {"flipmenu",
         "front caption colour",
         {{"textcolor", std::to_string(0xC00000)}},
         colourShows(kAway, 0xC00000, 100)},
        {"flipmenu",
         "back caption colour",
         {{"backtextcolor", std::to_string(0x00FF00)}},
         colourShows(kDown, 0x00FF00, 15)},
        {"flipmenu", "front colour", {{"frontcolor", std::to_string(0x00C000)}}, colourShows(kAway, 0x00C000, 2000)},
        {"flipmenu", "back colour", {{"backcolor", std::to_string(0x00C000)}}, colourShows(kDown, 0x00C000, 400)},
        {"flipmenu",
         "background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@HTML", "004400"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[kAway].pixel(2, 2), 0x004400u); }},
        // The tab menu: tabs from x = 4 over a strip from y = 30; Home is chosen at first, its
        // sub-entries News and Offers stand in the strip. The mouse over Products chooses it.
        {"tabmenu", "caption", {{"caption_1_1", "Latest"}}, differs(60)},
        {"tabmenu", "sub-entries of another tab", {{"caption_2_1", "Film cameras"}}, stripDiffers, kTabProducts},
        {"tabmenu", "link", {{"link_1_1", "http://www.example.com/t"}}, opens("http://www.example.com/t", "_self")},
        {"tabmenu", "window", {{"target_1_1", "_blank"}}, opens("/news.html", "_blank")},
        {"tabmenu",
         "tab link",
         {{"link_2", "http://www.example.com/p"}},
         opens("http://www.example.com/p", "_self"),
         kTabProducts},
        {"tabmenu", "tab height", {{"tabheight", "40"}, {"height", "80"}, {"height@HTML", "80"}}, differs(2000)},
        {"tabmenu", "strip height", {{"stripheight", "38"}}, differs(2000)},
        {"tabmenu", "font", {{"font", "_timesroman"}}, differs(100)},
        {"tabmenu", "font size", {{"fontsize", "17"}}, differs(200)},
        // Captions too large for the stage: the menu is made smaller until tabs and strip fit, so
        // the last tab can be clicked and the strip's foot shows; too many tabs even at the
        // smallest captions wrap into rows above the strip.
        {"tabmenu",
         "font size 72: the last tab and the strip on the stage",
         {{"fontsize", "72"}},
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_TRUE(opened(r, "/contact.html", "_blank")) << r.describe();
             EXPECT_LT(r.shots[kAway].distance(300, 66, 0x2E6DA4), 30);
         },
         {350, 15, 590, 67}},
        {"tabmenu",
         "twelve tabs at font size 72 in a small movie: the last one in a second row",
         twelveTabs,
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_TRUE(opened(r, "/page12.html", "_self")) << r.describe();
             EXPECT_GT(ink(r.shots[kAway], 0x2E6DA4), 300 * 12);
         },
         {180, 20, 290, 190}},
        {"tabmenu", "tab caption colour", {{"textcolor", std::to_string(0xC00000)}}, colourShows(kAway, 0xC00000, 100)},
        {"tabmenu",
         "chosen tab caption colour",
         {{"chosentextcolor", std::to_string(0xFFFF00)}},
         colourShows(kAway, 0xFFFF00, 30)},
        {"tabmenu",
         "sub-entry caption colour",
         {{"subtextcolor", std::to_string(0xFFFF00)}},
         colourShows(kAway, 0xFFFF00, 30)},
        {"tabmenu",
         "caption colour under the mouse",
         {{"hovertextcolor", std::to_string(0xC00000)}},
         colourShows(kOver, 0xC00000, 15)},
        {"tabmenu", "tab colour", {{"tabcolor", std::to_string(0x00C000)}}, colourShows(kAway, 0x00C000, 1000)},
        {"tabmenu", "strip colour", {{"stripcolor", std::to_string(0x00C000)}}, colourShows(kAway, 0x00C000, 5000)},
        {"tabmenu",
         "sub-entry colour under the mouse",
         {{"hovercolor", std::to_string(0x00C000)}},
         colourShows(kOver, 0x00C000, 300)},
        {"tabmenu",
         "sub-entry colour when pressed",
         {{"pressedcolor", std::to_string(0x00C000)}},
         colourShows(kDown, 0x00C000, 300)},
        {"tabmenu",
         "background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@HTML", "004400"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[kAway].pixel(590, 67), 0x004400u); }},
        // The plus tree: rows of 18 pixels from y = 4: Home, Products (open), Cameras (open),
        // Compact, Reflex, Lenses, Accessories (closed)...
        {"plustree", "caption", {{"caption_2_1_1", "Pocket"}}, differs(40)},
        {"plustree", "link", {{"link_2_1_1", "http://www.example.com/x"}}, opens("http://www.example.com/x", "_self")},
        {"plustree", "window", {{"target_2_1_1", "_blank"}}, opens("/compact.html", "_blank")},
        {"plustree", "open at start", {{"expanded_2_3", "1"}}, differs(300)},
        {"plustree", "closed at start", {{"expanded_2", "0"}}, differs(300)},
        {"plustree", "row height", {{"rowheight", "24"}}, differs(300)},
        clickOpens("plustree", "rows never lower than 14 pixels", lowRows, "/compact.html", {90, 53, 215, 295}),
        {"plustree", "indent", {{"indent", "30"}}, differs(100)},
        {"plustree", "font", {{"font", "_courier"}}, differs(100)},
        {"plustree", "font size", {{"fontsize", "15"}}, differs(200)},
        {"plustree", "caption colour", {{"textcolor", std::to_string(0xC00000)}}, colourShows(kAway, 0xC00000, 100)},
        {"plustree",
         "caption colour under the mouse",
         {{"hovertextcolor", std::to_string(0xFFFF00)}},
         colourShows(kOver, 0xFFFF00, 15)},
        {"plustree",
         "row colour under the mouse",
         {{"hovercolor", std::to_string(0x00C000)}},
         colourShows(kOver, 0x00C000, 300)},
        {"plustree",
         "row colour when pressed",
         {{"pressedcolor", std::to_string(0x00C000)}},
         colourShows(kDown, 0x00C000, 300)},
        {"plustree", "box colour", {{"boxcolor", std::to_string(0x00C000)}}, colourShows(kAway, 0x00C000, 40)},
        {"plustree", "line colour", {{"linecolor", std::to_string(0x00C000)}}, colourShows(kAway, 0x00C000, 40)},
        {"plustree",
         "background",
         {{"backgroundcolor", std::to_string(0x004400)}, {"backgroundcolor@HTML", "004400"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[kAway].pixel(200, 290), 0x004400u); }},
    };
}

}  // namespace

// The rows of each effect run as a test of their own, so that test runs play them side by side.
class EffectParameters : public ::testing::TestWithParam<std::string> {};

TEST_P(EffectParameters, EveryParameterChangesWhatIsShown) {
    // The default movie of each effect, probed where the case probes.
    std::map<std::string, PlayResult> bases;
    for (const Case& c : parameterCases()) {
        if (GetParam() != c.effect) continue;
        SCOPED_TRACE(std::string(c.effect) + ": " + c.what);
        const Effect& e = *std::find_if(kMenus.begin(), kMenus.end(),
                                        [&](const Effect& m) { return c.effect == std::string(m.name); });
        const Probe probe = c.probe.x ? c.probe : e.probe;
        const std::string baseKey = std::string(c.effect) + std::to_string(probe.x) + "," + std::to_string(probe.y);
        if (!bases.contains(baseKey)) {
            const std::string swf = generated(changedProject(c.effect, {}));
            bases[baseKey] = MoviePlayer::instance().play(bytesOf(swf), probeSteps(probe));
            ASSERT_EQ(bases[baseKey].shots.size(), 3u) << bases[baseKey].describe();
        }
        const std::string data = changedProject(c.effect, c.values);
        const std::string swf = generated(data);
        // Reopening the movie reads back the data it was made from.
        EXPECT_EQ(carriedData(swf), carriedData(data));
        const PlayResult r = MoviePlayer::instance().play(bytesOf(swf), probeSteps(probe));
        ASSERT_EQ(r.shots.size(), 3u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        c.check(r, bases[baseKey]);
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, EffectParameters,
                         ::testing::Values("buttonbar", "dropdownmenu", "foldertree", "slidetree", "plustree",
                                           "glowmenu", "flipmenu", "tabmenu"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

namespace {

// A page of one green colour that loads a generated script the way the HTML page does.
std::string pageWith(const std::string& script) {
    const std::string html = "<!DOCTYPE html><html><head><script>" + script +
                             "</script></head><body style='margin:0;background:#00ff00'>"
                             "<p style='font:40px sans-serif'>The page</p></body></html>";
    std::string url = "data:text/html;charset=iso-8859-1,";
    for (unsigned char c : html) {
        if (std::isalnum(c)) {
            url += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            url += hex;
        }
    }
    return url;
}

std::string generatedScript(const std::string& effect, const Values& values) {
    const std::string data = changedProject(effect, values);
    const std::string js = generated(data);
    // Reopening the script reads back the data it was made from.
    EXPECT_NE(js.find(data.substr(0, data.find("</HTMLGENERATOR>"))), std::string::npos);
    return js;
}

constexpr uint32_t kPage = 0x00FF00;

}  // namespace

// The curtains cover the page when it loads, draw apart from the middle and are gone after the
// opening time; each parameter shows.
TEST(EffectsScripts, PageCurtainOpensThePage) {
    using Case = effecttest::ParameterCase;
    // Shots at load, halfway through the opening and after it (default pause 400 ms, 1600 ms).
    const std::vector<PlayStep> steps = {PlayStep::wait(100), PlayStep::shot(),     PlayStep::wait(1100),
                                         PlayStep::shot(),    PlayStep::wait(1400), PlayStep::shot()};
    const auto covered = [](const Image& shot, uint32_t rgb) { return ink(shot, rgb, 40) > 400 * 300 / 8; };
    const std::vector<Case> cases = {
        {"default",
         {},
         [&](const PlayResult& r) {
             // Closed: no page shows; halfway: the middle shows the page, the sides the cloth;
             // open: the whole page.
             EXPECT_EQ(ink(r.shots[0], kPage, 8), 0);
             EXPECT_TRUE(covered(r.shots[0], 0xA3162B));
             EXPECT_LT(r.shots[1].distance(200, 150, kPage), 8);
             EXPECT_GT(r.shots[1].distance(5, 150, kPage), 60);
             EXPECT_GT(r.shots[1].distance(395, 150, kPage), 60);
             EXPECT_LT(r.shots[2].distance(5, 150, kPage), 8);
             EXPECT_LT(r.shots[2].distance(395, 250, kPage), 8);
         }},
        {"curtain colour",
         {{"curtaincolor", std::to_string(0x2040C0)}},
         [&](const PlayResult& r) { EXPECT_TRUE(covered(r.shots[0], 0x2040C0)); }},
        {"fold colour",
         {{"foldcolor", std::to_string(0xFFFF00)}},
         [&](const PlayResult& r) { EXPECT_GT(ink(r.shots[0], 0xFFFF00, 40), 400); }},
        {"folds",
         {{"folds", "2"}, {"foldcolor", std::to_string(0xFFFF00)}},
         [&](const PlayResult& r) {
             // Two folds on each curtain, 100 pixels wide: shaded at their edges, light between.
             EXPECT_LT(r.shots[0].distance(1, 150, 0xFFFF00), 40);
             EXPECT_GT(r.shots[0].distance(50, 150, 0xFFFF00), 60);
             EXPECT_LT(r.shots[0].distance(100, 150, 0xFFFF00), 40);
         }},
        {"direction",
         {{"direction", "top and bottom"}},
         [&](const PlayResult& r) {
             EXPECT_LT(r.shots[1].distance(200, 150, kPage), 8);
             EXPECT_LT(r.shots[1].distance(5, 150, kPage), 8);
             EXPECT_GT(r.shots[1].distance(200, 3, kPage), 60);
         }},
        {"opening time",
         {{"duration", "5000"}},
         [&](const PlayResult& r) { EXPECT_GT(r.shots[2].distance(5, 150, kPage), 60); }},
        {"pause", {{"delay", "3000"}}, [&](const PlayResult& r) { EXPECT_TRUE(covered(r.shots[1], 0xA3162B)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayResult r =
            MoviePlayer::instance().openPage(pageWith(generatedScript("pagecurtain", c.values)), steps, 400, 300);
        ASSERT_EQ(r.shots.size(), 3u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        c.check(r);
    }
}

// The page is covered by the fade colour when it loads and shows through it more and more until
// the cover is gone; a fade time of 0 and empty values show the page at once, without a script
// error.
TEST(EffectsScripts, PageFaderFadesThePageIn) {
    using Case = effecttest::ParameterCase;
    // Shots at load, halfway through the default fade (1500 ms) and after it.
    const std::vector<PlayStep> steps = {PlayStep::wait(50), PlayStep::shot(),     PlayStep::wait(700),
                                         PlayStep::shot(),   PlayStep::wait(1500), PlayStep::shot()};
    constexpr uint32_t kCover = 0x202080;
    const auto page = [](const Image& shot) { return shot.distance(200, 250, kPage) < 8; };
    const std::vector<Case> cases = {
        {"default",
         {{"fadecolor", std::to_string(kCover)}},
         [&](const PlayResult& r) {
             // At load the cover hides the page (it may have begun to fade on a busy machine).
             EXPECT_LT(r.shots[0].distance(200, 250, kCover), r.shots[0].distance(200, 250, kPage));
             // Halfway: neither the cover nor the page, a mixture.
             EXPECT_GT(r.shots[1].distance(200, 250, kCover), 20);
             EXPECT_FALSE(page(r.shots[1]));
             EXPECT_TRUE(page(r.shots[2]));
         }},
        {"no fade time",
         {{"fadecolor", std::to_string(kCover)}, {"duration", "0"}},
         [&](const PlayResult& r) {
             for (const Image& shot : r.shots) EXPECT_TRUE(page(shot));
         }},
        {"empty values",
         {{"duration", ""}, {"steps", ""}, {"fadecolor", ""}},
         [&](const PlayResult& r) { EXPECT_TRUE(page(r.shots[2])); }},
        {"no steps",
         {{"fadecolor", std::to_string(kCover)}, {"steps", "0"}},
         [&](const PlayResult& r) {
             // One step: the cover stays whole for the fade time and is then gone.
             EXPECT_LT(r.shots[1].distance(200, 250, kCover), 8);
             EXPECT_TRUE(page(r.shots[2]));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayResult r =
            MoviePlayer::instance().openPage(pageWith(generatedScript("pagefader", c.values)), steps, 400, 300);
        ASSERT_EQ(r.shots.size(), 3u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        c.check(r);
    }
}

// The characters appear beside the pointer, trail behind it while it moves and gather beside it
// when it stops; each parameter shows.
TEST(EffectsScripts, CursorTrailFollowsTheMouse) {
    struct Case {
        const char* what;
        Values values;
        std::function<void(const PlayResult&, const PlayResult&)> check;
    };
    constexpr uint32_t kOrange = 0xD35400;
    // Still at (60, 60), then a jump to (300, 220): a shot right after it and one when caught up.
    const std::vector<PlayStep> steps = {PlayStep::wait(100), PlayStep::shot(), PlayStep::mouseMove(60, 60),
                                         PlayStep::wait(800), PlayStep::shot(), PlayStep::mouseMove(300, 220),
                                         PlayStep::wait(60),  PlayStep::shot(), PlayStep::wait(1200),
                                         PlayStep::shot()};
    const auto near = [](const Image& shot, uint32_t rgb, int x, int y) {
        return inkIn(shot, rgb, x, y, x + 110, y + 30, 60);
    };
    const PlayResult base =
        MoviePlayer::instance().openPage(pageWith(generatedScript("cursortrail", {})), steps, 400, 300);
    // Caught up at (60, 60), the letters reach as far right as the demo's do.
    const auto spreadAsTheDemo = [&](const PlayResult& r, const PlayResult& b) {
        EXPECT_GT(inkIn(r.shots[1], kOrange, 110, 60, 200, 100, 60),
                  inkIn(b.shots[1], kOrange, 110, 60, 200, 100, 60) / 2);
    };
    ASSERT_EQ(base.shots.size(), 4u) << base.describe();
    const std::vector<Case> cases = {
        {"default",
         {},
         [&](const PlayResult& r, const PlayResult&) {
             EXPECT_EQ(ink(r.shots[0], kOrange, 60), 0);  // nothing before the mouse moves
             EXPECT_GT(near(r.shots[1], kOrange, 60, 60), 60);
             // Right after the jump the trail still stretches back toward the old place.
             EXPECT_GT(inkIn(r.shots[2], kOrange, 60, 60, 290, 220, 60), 60);
             EXPECT_GT(near(r.shots[3], kOrange, 300, 220), 60);
             EXPECT_EQ(inkIn(r.shots[3], kOrange, 0, 0, 280, 200, 60), 0);
         }},
        {"trail text",
         {{"trailtext", "I"}},
         [&](const PlayResult& r, const PlayResult& b) {
             EXPECT_LT(near(r.shots[1], kOrange, 60, 60), near(b.shots[1], kOrange, 60, 60) / 5);
         }},
        {"spacing",
         {{"spacing", "30"}},
         [&](const PlayResult& r, const PlayResult&) {
             EXPECT_GT(inkIn(r.shots[1], kOrange, 170, 60, 400, 100, 60), 30);
         }},
        // A spacing without a number is the effect's own, not 0, which stacks the letters on one spot.
        {"empty spacing", {{"spacing", ""}}, spreadAsTheDemo},
        {"blank spacing", {{"spacing", "  "}}, spreadAsTheDemo},
        {"follow speed",
         {{"follow", "2"}},
         [&](const PlayResult& r, const PlayResult&) { EXPECT_LT(near(r.shots[3], kOrange, 300, 220), 30); }},
        {"font",
         {{"fontfamily", "monospaced"}},
         [&](const PlayResult& r, const PlayResult& b) { EXPECT_GT(r.shots[1].countDifferent(b.shots[1], 40), 50); }},
        {"font size",
         {{"fontsize", "40"}},
         [&](const PlayResult& r, const PlayResult& b) {
             EXPECT_GT(ink(r.shots[1], kOrange, 60), 3 * ink(b.shots[1], kOrange, 60));
         }},
        {"colour",
         {{"textcolor", std::to_string(0x0000FF)}},
         [&](const PlayResult& r, const PlayResult&) { EXPECT_GT(near(r.shots[1], 0x0000FF, 60, 60), 60); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayResult r =
            c.values.empty()
                ? base
                : MoviePlayer::instance().openPage(pageWith(generatedScript("cursortrail", c.values)), steps, 400, 300);
        ASSERT_EQ(r.shots.size(), 4u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        c.check(r, base);
    }
}

// The tab menu's sub-entries at large captions, many of them, in a small movie: the menu is made
// smaller until the first tab's sub-entries fit, and where they still do not fit in one line at
// the smallest captions they wrap into lines in the strip, which grows to hold them. Every
// sub-entry lies on the stage apart from the others, and the last one opens its link.
TEST(EffectsMenus, TabMenuSubEntriesFitTheStage) {
    struct Row {
        const char* what;
        int width, height, subEntries;
        bool wraps;
    };
    const std::vector<Row> rows = {
        {"eight sub-entries at font size 72", 600, 70, 8, false},
        {"sixteen sub-entries at font size 72 in a small movie", 300, 200, 16, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Values values = {{"fontsize", "72"},
                         {"width", std::to_string(row.width)},
                         {"width@HTML", std::to_string(row.width)},
                         {"height", std::to_string(row.height)},
                         {"height@HTML", std::to_string(row.height)}};
        for (int i = 3; i <= row.subEntries; ++i) {
            const std::string n = "1_" + std::to_string(i);
            values["caption_" + n + "@GENERATED"] = "Actualit\xE9s " + std::to_string(i);
            values["link_" + n + "@GENERATED"] = "sub" + std::to_string(i) + ".html";
            values["target_" + n + "@GENERATED"] = "_self";
        }
        const std::string probe =
            "var row = _root.menu.row;\n"
            "for (var k = 0; k < " +
            std::to_string(row.subEntries) +
            "; k++) {\n"
            "    var b = row[\"entry\" + (10 + k)].face.getBounds(_root);\n"
            "    trace(Math.round(b.xMin) + \" \" + Math.round(b.yMin) + \" \" + "
            "Math.round(b.xMax) + \" \" + Math.round(b.yMax));\n"
            "}\n";
        const std::vector<uint8_t> swf =
            effecttest::withProbe(bytesOf(generated(changedProject("tabmenu", values))), probe);
        const PlayResult r = MoviePlayer::instance().play(
            swf, {PlayStep::traces(row.subEntries, 2000), PlayStep::wait(300), PlayStep::shot()});
        ASSERT_EQ(r.trace.size(), static_cast<size_t>(row.subEntries)) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        struct Box {
            int x0, y0, x1, y1;
        };
        std::vector<Box> boxes;
        for (const std::string& line : r.trace) {
            Box b{};
            ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d %d", &b.x0, &b.y0, &b.x1, &b.y1), 4) << line;
            EXPECT_GE(b.x0, 0) << line;
            EXPECT_GE(b.y0, 0) << line;
            EXPECT_LE(b.x1, row.width) << line;
            EXPECT_LE(b.y1, row.height) << line;
            for (const Box& o : boxes)
                EXPECT_TRUE(b.x0 >= o.x1 || o.x0 >= b.x1 || b.y0 >= o.y1 || o.y0 >= b.y1) << line;
            boxes.push_back(b);
        }
        EXPECT_EQ(boxes.front().y0 != boxes.back().y0, row.wraps);
        // The strip holds the last line.
        const Box& last = boxes.back();
        EXPECT_LT(r.shots.at(0).distance(row.width - 2, (last.y0 + last.y1) / 2, 0x2E6DA4), 30);
        const PlayResult clicked = MoviePlayer::instance().play(
            swf, {PlayStep::wait(300), PlayStep::click((last.x0 + last.x1) / 2, (last.y0 + last.y1) / 2),
                  PlayStep::wait(300)});
        EXPECT_TRUE(opened(clicked, "/sub" + std::to_string(row.subEntries) + ".html", "_self")) << clicked.describe();
    }
}

// Over "Products" its list drops down; a click on a sub-entry opens its link, and the list closes
// once the mouse has left it.
TEST(EffectsMenus, DropDownListOpensItsSubEntries) {
    const std::string swf = readText(kBuildSystem / "templates/dropdownmenu.swf");
    const PlayResult r = MoviePlayer::instance().play(
        bytesOf(swf), {PlayStep::wait(500), PlayStep::shot(), PlayStep::mouseMove(100, 14), PlayStep::wait(400),
                       PlayStep::shot(), PlayStep::mouseMove(100, 40), PlayStep::mouseMove(100, 70),
                       PlayStep::wait(300), PlayStep::shot(), PlayStep::click(100, 70), PlayStep::wait(300),
                       PlayStep::mouseMove(500, 180), PlayStep::wait(900), PlayStep::shot()});
    ASSERT_EQ(r.shots.size(), 4u) << r.describe();
    EXPECT_TRUE(r.errors.empty()) << r.describe();
    // The list covers the area under the bar: three entries, 28 pixels each.
    EXPECT_GT(differentIn(r.shots[0], r.shots[1], 70, 30, 200, 110), 4000);
    // In the list, the entry under the mouse lights up and the bar entry shows it is open.
    EXPECT_GT(differentIn(r.shots[1], r.shots[2], 70, 58, 200, 82), 500);
    EXPECT_GT(differentIn(r.shots[1], r.shots[2], 70, 0, 130, 28), 200);
    EXPECT_EQ(r.opened.size(), 1u) << r.describe();
    EXPECT_TRUE(opened(r, "/lenses.html", "_self")) << r.describe();
    // Closed again.
    EXPECT_EQ(differentIn(r.shots[0], r.shots[3], 0, 30, 600, 200), 0);

    // Nine entries make the menu smaller: the last entry's list lies on the stage at its right
    // edge, stays open while the mouse moves into it, and its entries open their links.
    Values nine = {{"caption_9_1@GENERATED", "Anfahrt und Zeiten f\xFCr M\xFCnchen"},
                   {"link_9_1@GENERATED", "hours.html"},
                   {"target_9_1@GENERATED", "_self"},
                   {"caption_9_2@GENERATED", "\x93Preise\x94 in \x80"},
                   {"link_9_2@GENERATED", "prices.html"},
                   {"target_9_2@GENERATED", "_self"},
                   {"listcolor", std::to_string(0x00C000)}};
    for (int i = 6; i <= 9; ++i) {
        const std::string n = std::to_string(i);
        nine["caption_" + n + "@GENERATED"] = "M\xFCnchen " + n;
        nine["link_" + n + "@GENERATED"] = "page" + n + ".html";
        nine["target_" + n + "@GENERATED"] = "_self";
    }
    const PlayResult small = MoviePlayer::instance().play(
        bytesOf(generated(changedProject("dropdownmenu", nine))),
        {PlayStep::mouseMove(590, 10), PlayStep::wait(400), PlayStep::mouseMove(560, 30), PlayStep::mouseMove(560, 53),
         PlayStep::wait(300), PlayStep::shot(), PlayStep::click(560, 53), PlayStep::wait(300)});
    ASSERT_EQ(small.shots.size(), 1u) << small.describe();
    EXPECT_TRUE(small.errors.empty()) << small.describe();
    EXPECT_GT(inkIn(small.shots[0], 0x00C000, 440, 18, 600, 70), 1200);
    EXPECT_TRUE(opened(small, "/prices.html", "_self")) << small.describe();
    EXPECT_EQ(small.opened.size(), 1u) << small.describe();
}

// A click on a closed folder opens it (its contents push the rows below down), a second click
// closes it again; the slide tree's rows glide there (a shot in the middle of the glide differs
// from the end).
TEST(EffectsMenus, TreesOpenAndCloseFolders) {
    struct Tree {
        const char* name;
        int row, folderTop, folderBottom, awayX, awayY;  // the closed folder Services
        bool glides;
    };
    for (const Tree& t :
         {Tree{"foldertree", 22, 94, 116, 215, 295, false}, Tree{"slidetree", 26, 136, 162, 215, 315, true},
          Tree{"plustree", 18, 130, 148, 215, 295, false}}) {
        SCOPED_TRACE(t.name);
        const std::string swf = readText(kBuildSystem / "templates" / (std::string(t.name) + ".swf"));
        const int y = (t.folderTop + t.folderBottom) / 2;
        const PlayResult r = MoviePlayer::instance().play(
            bytesOf(swf), {PlayStep::mouseMove(t.awayX, t.awayY), PlayStep::wait(400), PlayStep::shot(),
                           PlayStep::click(60, y), PlayStep::mouseMove(t.awayX, t.awayY), PlayStep::wait(600),
                           PlayStep::shot(), PlayStep::click(60, y), PlayStep::mouseMove(t.awayX, t.awayY),
                           PlayStep::wait(30), PlayStep::shot(), PlayStep::wait(600), PlayStep::shot()});
        ASSERT_EQ(r.shots.size(), 4u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        EXPECT_TRUE(r.opened.empty()) << r.describe();
        const int width = r.shots[0].width;
        // Open: two more rows under Services, the rows below moved down by two rows.
        EXPECT_GT(differentIn(r.shots[0], r.shots[1], 0, t.folderBottom, width, t.folderBottom + 3 * t.row), 300);
        EXPECT_EQ(differentIn(r.shots[0], r.shots[1], 0, 0, width, t.folderTop), 0);
        // Its icon changed.
        EXPECT_GT(differentIn(r.shots[0], r.shots[1], 6, t.folderTop, 30, t.folderBottom), 10);
        // Closing: gliding or at once; then as at the start.
        EXPECT_EQ(r.shots[0].countDifferent(r.shots[2]) > 0, t.glides);
        EXPECT_EQ(r.shots[0].countDifferent(r.shots[3]), 0);
    }
}

// Clips that ask players to draw them once as pictures (the scroller's items, the trees' icons and
// captions) look as they look drawn outright, at the movie's size and scaled up as a
// saver shows it: the same movie with every such request turned into "do not cache" (its
// PlaceObject3 keeps its length, its flag byte becomes 0) is the reference.
TEST(EffectsMenus, ClipsDrawnOnceAsPicturesLookAsDrawnOutright) {
    const auto uncached = [](std::string swf) {
        // Tag 70, 5 bytes: modifies a depth, has the cache flag, the depth, the flag.
        int found = 0;
        for (std::size_t i = 0; i + 7 <= swf.size(); ++i) {
            if (swf.compare(i, 4, "\x85\x11\x01\x04") == 0 && swf[i + 6] == '\x01') {
                swf[i + 6] = '\0';
                ++found;
            }
        }
        EXPECT_GT(found, 0);
        return swf;
    };
    // stray: pixels that may differ, at three times the size, where a glyph's edge falls so near a
    // sample of the player's anti-aliasing that the picture's placement, a fraction of a twip
    // away, flips that sample (two pixels of a caption, a quarter of the ink's contrast each); a
    // clip moved by half a pixel changes hundreds.
    struct Movie {
        const char* name;
        std::string swf;
        int width, height;
        long long stray;
    };
    const std::vector<Movie> movies = {
        {"verticalscroller", generated(changedProject("verticalscroller", {{"speed", "0"}})), 240, 300, 0},
        {"foldertree", readText(kBuildSystem / "templates/foldertree.swf"), 220, 300, 0},
        {"plustree", readText(kBuildSystem / "templates/plustree.swf"), 220, 300, 4},
        {"slidetree", readText(kBuildSystem / "templates/slidetree.swf"), 220, 320, 4}};
    const std::vector<PlayStep> steps = {PlayStep::mouseMove(0, 0), PlayStep::wait(400), PlayStep::shot()};
    for (const Movie& m : movies) {
        SCOPED_TRACE(m.name);
        for (const int scale : {1, 3}) {
            SCOPED_TRACE(scale);
            const int width = m.width * scale, height = m.height * scale;
            const PlayResult outright = MoviePlayer::instance().play(bytesOf(uncached(m.swf)), steps, width, height);
            const PlayResult cached = MoviePlayer::instance().play(bytesOf(m.swf), steps, width, height);
            ASSERT_EQ(outright.shots.size(), 1u) << outright.describe();
            ASSERT_EQ(cached.shots.size(), 1u) << cached.describe();
            EXPECT_TRUE(cached.errors.empty()) << cached.describe();
            EXPECT_LE(cached.shots[0].countDifferent(outright.shots[0], 8), scale == 1 ? 0 : m.stray);
        }
    }
}

// A tree with more entries than the movie has room for: its help page says how many whole rows a
// movie of a given height shows, (Applet Height - margin) / Row Height rounded down, and gives the
// demo's count by that rule; a movie exactly that many rows high (and the margin) shows that many
// rows and no part of the next one. Forty more entries, every row 24 pixels high.
TEST(EffectsMenus, TreeHelpPagesSayHowManyRowsAMovieShows) {
    for (const char* tree : {"foldertree", "plustree", "slidetree"}) {
        SCOPED_TRACE(tree);
        std::string help = readText(kBuildSystem / "documentation/applets" / (std::string(tree) + "help.html"));
        std::replace(help.begin(), help.end(), '\n', ' ');
        std::smatch m;
        ASSERT_TRUE(std::regex_search(help, m,
                                      std::regex(R"(\(Applet Height - (\d+)\) / (Row|Bar) Height, rounded down: the )"
                                                 R"(demo's (\d+) pixels show (\d+) (rows|bars) of (\d+) pixels)")));
        const int margin = std::stoi(m[1]), demoHeight = std::stoi(m[3]), demoRows = std::stoi(m[4]),
                  demoRow = std::stoi(m[6]);
        EXPECT_EQ((demoHeight - margin) / demoRow, demoRows);
        const std::string prm = readText(kBuildSystem / "templates" / (std::string(tree) + ".prm"));
        EXPECT_NE(prm.find("\r\nheight=" + std::to_string(demoHeight) + "\r\n"), std::string::npos);
        EXPECT_NE(prm.find("\r\nrowheight=" + std::to_string(demoRow) + "\r\n"), std::string::npos);

        constexpr int kRows = 8, kRow = 24;
        const std::string height = std::to_string(margin + kRows * kRow);
        Values values = {{"rowheight", std::to_string(kRow)}, {"height", height}, {"height@HTML", height}};
        for (int i = 20; i < 60; ++i) {
            const std::string n = std::to_string(i);
            values["caption_" + n + "@GENERATED"] = "Entry number " + n + " with a long caption";
            values["link_" + n + "@GENERATED"] = "page" + n + ".html";
            values["target_" + n + "@GENERATED"] = "_self";
        }
        const PlayResult r =
            MoviePlayer::instance().play(bytesOf(generated(changedProject(tree, values))),
                                         {PlayStep::mouseMove(1, 1), PlayStep::wait(500), PlayStep::shot()});
        ASSERT_EQ(r.shots.size(), 1u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        // The rows: bands of rows of pixels unlike the background, right of the icons and lines.
        const Image& shot = r.shots[0];
        const uint32_t background = shot.pixel(shot.width - 1, shot.height - 1);
        int bands = 0;
        bool last = false;
        for (int y = 0; y < shot.height; ++y) {
            bool any = false;
            for (int x = 70; x < 200 && !any; ++x) any = shot.distance(x, y, background) > 40;
            bands += any && !last;
            last = any;
        }
        EXPECT_EQ(bands, kRows);
    }
}

// The generator lays the scroller's outlined texts out by the descriptor's margin and line
// distance, the script by its own margin and the line factor of the menu scripts: the two must
// agree, or outlined items and the items the script wraps itself stand apart.
TEST(EffectsMenus, ScrollerOutlinesUseTheScriptsMarginAndLineFactor) {
    const fs::path effects = fs::path(VELUMO_SOURCE_DIR) / "effects";
    const std::string script = readText(effects / "verticalscroller/scroller.as");
    const std::string lib = readText(effects / "lib/menutree.as");
    std::smatch margin, factor;
    ASSERT_TRUE(std::regex_search(script, margin, std::regex(R"(\nmargin = (\d+);)")));
    ASSERT_TRUE(std::regex_search(lib, factor, std::regex(R"(\nmenuLineFactor = ([0-9.]+);)")));
    const std::string peq = readText(effects / "verticalscroller/verticalscroller.peq");
    const std::regex outlined(R"(;AO;(\d+);(\d+)\})");
    int descriptors = 0;
    for (auto it = std::sregex_iterator(peq.begin(), peq.end(), outlined); it != std::sregex_iterator(); ++it) {
        ++descriptors;
        EXPECT_EQ(std::stoi((*it)[1]), std::stoi(margin[1]));
        EXPECT_EQ(std::stoi((*it)[2]), std::lround(std::stod(factor[1]) * 100));
    }
    EXPECT_EQ(descriptors, 2);
}

// Where the news come round, the first follows the last at the gap, also where the column is
// less than one item taller than the movie (the demo, and a user's own news at the foot of a
// 280 pixels high movie): a whole cycle shows no band of background taller than the space
// between two items.
TEST(EffectsMenus, VerticalScrollerFirstFollowsTheLastAtTheGap) {
    struct Case {
        const char* what;
        Values values;
        int height, step;  // the movie's height; ms between shots, a whole cycle of them
    };
    const Case cases[] = {
        {"demo", {}, 300, 1000},
        {"a user's own news",
         {{"caption_1", "Zeiten f\xFCr Dezember"},
          {"story_1",
           "Vom 24. bis 26. Dezember bleibt der Laden zu. Gutscheine gibt es weiterhin online f\xFCr 10 \x80 "
           "bis 500 \x80."},
          {"caption_2", "\x84Stadtspaziergang\x93 mit Kamera"},
          {"story_2", "Treffpunkt ist der Marktbrunnen um 10 Uhr; bitte bringen Sie eine Kamera mit."},
          {"caption_3", "Reparaturen in drei Tagen"},
          {"story_3", "Die meisten Kameras sind nach drei Werktagen wieder da \x96 versprochen."},
          {"caption_4", "Neu: Objektive zum Ausleihen"},
          {"story_4", "Ab sofort verleihen wir Objektive f\xFCr das Wochenende."},
          {"speed", "2"},
          {"height", "280"},
          {"height@HTML", "280"}},
         280,
         500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PlayStep> steps = {PlayStep::mouseMove(239, c.height - 1)};
        for (int i = 0; i < 24; ++i) {
            steps.push_back(PlayStep::wait(c.step));
            steps.push_back(PlayStep::shot());
        }
        const PlayResult r =
            MoviePlayer::instance().play(bytesOf(generated(changedProject("verticalscroller", c.values))), steps);
        ASSERT_EQ(r.shots.size(), 24u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        int tallest = 0;
        for (const Image& shot : r.shots) {
            int blank = 0;
            for (int y = 0; y < shot.height; ++y) {
                bool any = false;
                for (int x = 0; x < shot.width && !any; ++x) any = shot.distance(x, y, 0xFFFFFF) > 40;
                blank = any ? 0 : blank + 1;
                tallest = std::max(tallest, blank);
            }
        }
        EXPECT_LE(tallest, 18);
    }
}

// The news scroll up, stop under the mouse (whose item's title takes the link colour) and open
// the item's link on a click; one table of parameters with the scroll held still (speed 0).
TEST(EffectsMenus, VerticalScrollerMovesStopsAndOpens) {
    constexpr uint32_t kHoverTitle = 0xC0392B;
    const std::vector<PlayStep> steps = {
        PlayStep::mouseMove(239, 299), PlayStep::wait(300), PlayStep::shot(), PlayStep::wait(300), PlayStep::shot(),
        PlayStep::mouseMove(120, 30),  PlayStep::wait(200), PlayStep::shot(), PlayStep::wait(300), PlayStep::shot(),
        PlayStep::click(120, 30),      PlayStep::wait(250)};
    {
        const std::string swf = readText(kBuildSystem / "templates/verticalscroller.swf");
        const PlayResult r = MoviePlayer::instance().play(bytesOf(swf), steps);
        ASSERT_EQ(r.shots.size(), 4u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        EXPECT_GT(r.shots[0].countDifferent(r.shots[1], 40), 500);
        EXPECT_EQ(r.shots[2].countDifferent(r.shots[3]), 0);
        EXPECT_EQ(r.opened.size(), 1u) << r.describe();
    }
    struct Case {
        const char* what;
        Values values;
        std::function<void(const PlayResult& r, const PlayResult& base)> check;
    };
    const auto differs = [](int atLeast) {
        return [atLeast](const PlayResult& r, const PlayResult& base) {
            EXPECT_GT(r.shots[0].countDifferent(base.shots[0], 40), atLeast);
        };
    };
    const auto colourShows = [](int shot, uint32_t rgb, long long atLeast) {
        return [=](const PlayResult& r, const PlayResult& base) {
            EXPECT_GT(ink(r.shots[shot], rgb), atLeast);
            EXPECT_LT(ink(base.shots[shot], rgb), atLeast / 4);
        };
    };
    const std::vector<Case> cases = {
        {"default",
         {},
         [&](const PlayResult& r, const PlayResult&) {
             EXPECT_EQ(r.shots[0].countDifferent(r.shots[1]), 0);
             EXPECT_EQ(ink(r.shots[1], kHoverTitle), 0);
             EXPECT_GT(ink(r.shots[2], kHoverTitle), 40);
             EXPECT_TRUE(opened(r, "/sale.html", "_self")) << r.describe();
         }},
        {"title", {{"caption_1", "Sale"}}, differs(100)},
        {"text", {{"story_1", "Ten percent off."}}, differs(300)},
        {"link",
         {{"link_1", "http://www.example.com/news"}},
         [](const PlayResult& r, const PlayResult&) {
             EXPECT_TRUE(opened(r, "http://www.example.com/news", "_self"));
         }},
        {"window",
         {{"target_1", "_blank"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_TRUE(opened(r, "/sale.html", "_blank")); }},
        {"speed",
         {{"speed", "3"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_GT(r.shots[0].countDifferent(r.shots[1], 40), 500); }},
        {"gap", {{"gap", "60"}}, differs(300)},
        {"font", {{"font", "_courier"}}, differs(300)},
        {"title size", {{"titlesize", "22"}}, differs(300)},
        {"text size", {{"fontsize", "16"}}, differs(300)},
        {"title colour", {{"titlecolor", std::to_string(0x00A000)}}, colourShows(0, 0x00A000, 100)},
        {"title colour under the mouse", {{"hovertitlecolor", std::to_string(0x00A000)}}, colourShows(2, 0x00A000, 40)},
        {"text colour", {{"textcolor", std::to_string(0x00A000)}}, colourShows(0, 0x00A000, 200)},
        {"line colour", {{"rulecolor", std::to_string(0x00A000)}}, colourShows(0, 0x00A000, 200)},
        {"background",
         {{"backgroundcolor", std::to_string(0x202020)}, {"backgroundcolor@HTML", "202020"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.shots[0].pixel(1, 298), 0x202020u); }},
        {"height",
         {{"height", "150"}, {"height@HTML", "150"}},
         [](const PlayResult& r, const PlayResult&) { EXPECT_EQ(r.height, 150); }},
    };
    PlayResult base;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Values values = c.values;
        values.emplace("speed", "0");
        const std::string data = changedProject("verticalscroller", values);
        const std::string swf = generated(data);
        EXPECT_EQ(carriedData(swf), carriedData(data));
        const PlayResult r = MoviePlayer::instance().play(bytesOf(swf), steps);
        ASSERT_EQ(r.shots.size(), 4u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        if (c.values.empty()) base = r;
        c.check(r, base);
    }
    // Every title and text comes as one shape of outlines, the column's letters drawn at once
    // rather than glyph by glyph (the whole cost of the scroll was its letters), and no text
    // field remains in use. An item's lines lie in a clip that players may draw once as a
    // picture and move (the hover colour above shows it drawn again when it changes).
    {
        const std::string swf = generated(changedProject("verticalscroller", {{"speed", "0"}}));
        const SwfCheck::Result checked = SwfCheck::checkMovie(bytesOf(swf));
        ASSERT_TRUE(checked.ok) << checked.error;
        for (const char* name : {"\"caption_1\"", "\"story_1\"", "\"caption_4\"", "\"story_4\""})
            EXPECT_NE(checked.json.find(name), std::string::npos) << name;
        EXPECT_NE(checked.json.find(R"({"type":"PlaceObject","isUpdate":true,"depth":1,"bitmapCache":true})"),
                  std::string::npos);
    }
    // A long list scrolled fast: items come onto the stage and leave it all the time (only those
    // on the stage have clips), and the one under the mouse stops the scroll and opens its link.
    // Without gaps the mouse is always over an item.
    {
        Values values = {{"speed", "100"}, {"gap", "0"}};
        for (int i = 1; i <= 40; ++i) {
            const std::string n = std::to_string(i);
            values["caption_" + n + "@GENERATED"] = "News " + n + " \x80 \xe4\xf6\xfc";
            values["story_" + n + "@GENERATED"] = "The story of news " + n + ", long enough to wrap over two lines.";
            values["link_" + n + "@GENERATED"] = "news" + n + ".html";
            values["target_" + n + "@GENERATED"] = "_self";
        }
        const PlayResult r =
            MoviePlayer::instance().play(bytesOf(generated(changedProject("verticalscroller", values))), steps);
        ASSERT_EQ(r.shots.size(), 4u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        EXPECT_GT(r.shots[0].countDifferent(r.shots[1], 40), 500);
        EXPECT_GT(ink(r.shots[1], 0x333333), 200);
        EXPECT_EQ(r.shots[2].countDifferent(r.shots[3]), 0);
        ASSERT_EQ(r.opened.size(), 1u) << r.describe();
        EXPECT_TRUE(std::regex_search(r.opened[0].url, std::regex(R"(/news\d+\.html$)"))) << r.describe();
    }
    // A project saved before the outlines names the descriptors of the time, which give the texts
    // only: they show in fields line by line, as they did, and look as they look today.
    {
        const std::string data = changedProject(
            "verticalscroller",
            {{"speed", "0"}, {"caption_GS", "10;font;fontsize;align;A"}, {"story_GS", "10;font;fontsize;align;A"}});
        const std::string swf = generated(data);
        const SwfCheck::Result checked = SwfCheck::checkMovie(bytesOf(swf));
        ASSERT_TRUE(checked.ok) << checked.error;
        EXPECT_EQ(checked.json.find("\"caption_1\""), std::string::npos);
        const PlayResult r = MoviePlayer::instance().play(bytesOf(swf), steps);
        ASSERT_EQ(r.shots.size(), 4u) << r.describe();
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        EXPECT_GT(ink(r.shots[0], 0x333333), 200);
        EXPECT_LT(r.shots[0].countDifferent(base.shots[0], 100), 240 * 300 / 100);
        EXPECT_GT(ink(r.shots[2], kHoverTitle), 40);
        EXPECT_TRUE(opened(r, "/sale.html", "_self")) << r.describe();
    }
}

// A user's own long German caption in DejaVu fonts, whose letters are wider against the fonts'
// height than the built-in fonts' are: a button or card is made as wide as the caption is as the
// player lays it out, so its ink stays inside its own face, clear of the edges and of the next
// one; the ticker's line has wholly left the stage before it comes round again, its tail going
// off the left edge a step at a time instead of vanishing in mid-stage.
TEST(EffectsMenus, LongCaptionsInDejaVuFontsStayInsideWhatHoldsThem) {
    const std::string caption =
        "Sch\xF6ner Gr\xFC\xDF aus K\xF6ln \x96 \x84Tr\xE4ume\x93 und M\xF6rser f\xFCr 9,99 \x80";
    constexpr uint32_t kBackground = 0x20324A, kText = 0xC00000;
    // Every caption's ink lies over a face (the runs of a row of the faces above the text), at
    // least 2 pixels inside it, and none over the background.
    const auto inkInsideFaces = [](const Image& shot) {
        int top = -1;
        for (int y = 0; y < shot.height && top < 0; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.distance(x, y, kBackground) > 8) top = y;
        ASSERT_GE(top, 0);
        std::vector<std::pair<int, int>> faces;
        for (int x = 0; x < shot.width; ++x) {
            if (shot.distance(x, top + 3, kBackground) <= 8) continue;
            if (faces.empty() || faces.back().second != x - 1) faces.push_back({x, x});
            faces.back().second = x;
        }
        ASSERT_GE(faces.size(), 2u);
        long long inked = 0, outside = 0;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x) {
                if (shot.distance(x, y, kText) > 40) continue;
                ++inked;
                outside += std::none_of(faces.begin(), faces.end(),
                                        [x](const auto& f) { return x >= f.first + 2 && x <= f.second - 2; });
            }
        EXPECT_GT(inked, 1000);
        EXPECT_EQ(outside, 0);
    };
    // Shots every 3 frames (15 pixels of the line's way) while the line leaves and comes round: in
    // the last shot that shows its tail in the stage's left half, the tail is about a shot's way
    // from the left edge at most.
    constexpr int kTickerShots = 40;
    const auto tailLeavesByMoving = [](const std::vector<Image>& shots) {
        const auto tailRight = [](const Image& shot) {
            int right = -1;
            for (int y = 0; y < shot.height; ++y)
                for (int x = 0; x < shot.width / 2; ++x)
                    if (shot.distance(x, y, kText) <= 40) right = std::max(right, x);
            return right;
        };
        int departures = 0;
        for (size_t i = 0; i + 1 < shots.size(); ++i) {
            if (tailRight(shots[i]) < 0 || tailRight(shots[i + 1]) >= 0) continue;
            ++departures;
            EXPECT_LT(tailRight(shots[i]), 22) << "shot " << i;
        }
        EXPECT_EQ(departures, 1);
    };
    struct Row {
        const char* effect;
        Values values;
        std::vector<PlayStep> steps;
        std::function<void(const std::vector<Image>&)> check;
    };
    std::vector<PlayStep> leaving = {PlayStep::wait(13000)};
    for (int i = 0; i < kTickerShots; ++i) leaving.insert(leaving.end(), {PlayStep::shot(), PlayStep::wait(100)});
    const std::string textColour = std::to_string(kText);
    // A row of buttons or cards, the first holding the caption, 30 pixels apart, at rest.
    const auto menu = [&](const char* effect, const char* font) {
        return Row{effect,
                   {{"font", font},
                    {"fontsize", "16"},
                    {"width", "1000"},
                    {"width@HTML", "1000"},
                    {"caption_1", caption},
                    {"spacing", "30"},
                    {"textcolor", textColour}},
                   {PlayStep::mouseMove(1, 1), PlayStep::wait(400), PlayStep::shot()},
                   [&](const std::vector<Image>& shots) { inkInsideFaces(shots.at(0)); }};
    };
    const std::vector<Row> rows = {
        menu("buttonbar", "DejaVuSerif-Bold.fft"),
        menu("flipmenu", "DejaVuSans-Bold.fft"),
        {"newsticker",
         {{"font", "DejaVuSerif.fft"},
          {"fontsize", "20"},
          {"speed", "5"},
          {"width", "500"},
          {"width@HTML", "500"},
          {"message", caption + " \x96 " + caption + " \x96 " + caption},
          {"textcolor", textColour}},
         leaving,
         tailLeavesByMoving},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.effect);
        const PlayResult r =
            MoviePlayer::instance().play(bytesOf(generated(changedProject(row.effect, row.values))), row.steps);
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        row.check(r.shots);
    }
}
