#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "flash/util/CodePage.h"
#include "support/MoviePlayer.h"
#include "effects/EffectProject.h"

// The characters a user types that lie beyond ASCII, in every effect that shows a user's text
// besides the message effects: menu entries, chart titles and labels, slide-show captions, the
// ticker, the scroller's news, the memory game's words and the mosaic's messages.
namespace {

using Values = std::map<std::string, std::string>;

// A value that takes the line out of the project.
const std::string kDropLine = "\x01drop";

// The euro sign, typographic quotes, dashes and the rest of 0x80..0x9F, then umlauts and the sharp s.
std::string codePageCharacters() {
    std::string chars;
    for (int b = 0x80; b <= 0x9F; ++b)
        if (codepage::isAssignedHigh(static_cast<unsigned char>(b))) chars += static_cast<char>(b);
    return chars + "\xE4\xF6\xFC\xDF";
}

// Columns of ink of a colour joined into runs, counted in each band of rows that holds ink (a
// line of text): with a blank between each two characters, every character shows as at least
// one run of its own.
int inkRuns(const Image& shot, uint32_t rgb, int tolerance, int x0, int y0, int x1, int y1) {
    x1 = std::min(x1, shot.width);
    y1 = std::min(y1, shot.height);
    const auto inked = [&](int x, int y) { return shot.distance(x, y, rgb) < tolerance; };
    int runs = 0;
    for (int top = y0; top < y1;) {
        bool any = false;
        for (int x = x0; x < x1 && !any; ++x) any = inked(x, top);
        if (!any) {
            ++top;
            continue;
        }
        int bottom = top;
        for (bool more = true; more && bottom + 1 < y1;) {
            more = false;
            for (int x = x0; x < x1 && !more; ++x) more = inked(x, bottom + 1);
            if (more) ++bottom;
        }
        bool inRun = false;
        for (int x = x0; x < x1; ++x) {
            bool column = false;
            for (int y = top; y <= bottom && !column; ++y) column = inked(x, y);
            if (column && !inRun) ++runs;
            inRun = column;
        }
        top = bottom + 1;
    }
    return runs;
}

struct Row {
    const char* effect;
    const char* what;
    int parts;  // the characters are shared out over this many texts, in turn
    int chunk;  // at most this many characters in one movie (a narrow field or button)
    // The project's values that put the texts in place.
    std::function<Values(const std::vector<std::string>& texts)> values;
    std::vector<PlayStep> steps;  // up to the screenshot
    uint32_t ink;                 // the text's colour
    int tolerance = 60;
    int x0 = 0, y0 = 0, x1 = 1 << 20, y1 = 1 << 20;  // where the text stands
};

// Each of `texts` under a numbered key: key_1, key_2, ...
Values numbered(const std::string& key, const std::vector<std::string>& texts, Values more = {}) {
    for (std::size_t i = 0; i < texts.size(); ++i) more[key + "_" + std::to_string(i + 1)] = texts[i];
    return more;
}
// The texts as one value of a list ("a|b|").
std::string listOf(const std::vector<std::string>& texts) {
    std::string list;
    for (const std::string& t : texts) list += t + "|";
    return list;
}

std::vector<PlayStep> waitFor(int ms) { return {PlayStep::wait(ms)}; }

// Pictures of our own: one colour, and a wide one the scroller's captions fit under.
constexpr uint32_t kPicture = 0x3060C0;

// Every text colour a menu has (normal, under the mouse, pressed, open, chosen, on the back of
// a card...) in one colour, so each entry's caption counts whatever its state.
Values menuColours(uint32_t rgb) {
    Values v;
    for (const char* key : {"textcolor", "hovertextcolor", "pressedtextcolor", "opentextcolor", "chosentextcolor",
                            "subtextcolor", "backtextcolor"})
        v[key] = std::to_string(rgb);
    return v;
}

// The memory game with one picture: both cards turned, so every pair is found and the message
// and the restart button show; the moves and time stand below.
std::vector<PlayStep> winTheGame() {
    return {PlayStep::wait(300), PlayStep::click(104, 193), PlayStep::wait(150), PlayStep::click(296, 193),
            PlayStep::wait(1000)};
}
Values memoryGame(Values more) {
    more["cards0"] = "own.png";
    for (int i = 1; i < 8; ++i) more["cards" + std::to_string(i)] = kDropLine;
    return more;
}

std::vector<Row> rows() {
    constexpr uint32_t kRed = 0xFF0000, kWhite = 0xFFFFFF;
    const auto menu = [](const char* effect, int parts, const char* width) {
        return Row{effect,
                   "captions",
                   parts,
                   31,
                   [=](const std::vector<std::string>& t) {
                       Values v = numbered("caption", t, menuColours(kRed));
                       v["width"] = width;
                       return v;
                   },
                   waitFor(400),
                   kRed};
    };
    const auto slides = [](const char* effect) {
        return Row{effect,
                   "captions",
                   1,
                   31,
                   [](const std::vector<std::string>& t) {
                       Values v{{"captions", listOf(t)}, {"width", "960"}, {"captioncolor", "16777215"}};
                       v["images0"] = "own.png";
                       for (int i = 1; i < 10; ++i) v["images" + std::to_string(i)] = kDropLine;
                       return v;
                   },
                   waitFor(800),
                   kWhite};
    };
    const auto chart = [](const char* effect, const char* what, int parts) {
        return Row{effect,
                   what,
                   parts,
                   31,
                   [=](const std::vector<std::string>& t) {
                       return Values{{what, parts == 1 ? t[0] : listOf(t)},
                                     {"width", "900"},
                                     {"textcolor", std::to_string(kRed)}};
                   },
                   waitFor(2000),
                   kRed};
    };
    return {
        menu("buttonbar", 5, "900"),
        menu("flipmenu", 5, "900"),
        menu("tabmenu", 4, "900"),
        menu("dropdownmenu", 5, "900"),
        // The sub-entries of the first tab, in their own row below the tabs.
        Row{"tabmenu", "sub-entries", 2, 31,
            [](const std::vector<std::string>& t) { return numbered("caption_1", t, menuColours(kRed)); }, waitFor(400),
            kRed, 60, 0, 40},
        // The list that drops down under "Products".
        Row{"dropdownmenu",
            "list",
            3,
            31,
            [](const std::vector<std::string>& t) { return numbered("caption_2", t, menuColours(kRed)); },
            {PlayStep::wait(300), PlayStep::mouseMove(100, 14), PlayStep::wait(400)},
            kRed,
            60,
            0,
            30},
        menu("glowmenu", 5, "400"),
        menu("foldertree", 4, "400"),
        menu("slidetree", 5, "400"),
        menu("plustree", 5, "400"),
        slides("simpleslideshow"),
        slides("blurshow"),
        slides("rippleshow"),
        slides("zoomshow"),
        slides("blindsshow"),
        slides("tileshow"),
        slides("twistshow"),
        Row{"imagescroller", "captions", 1, 31,
            [](const std::vector<std::string>& t) {
                Values v{{"captions", listOf(t)}, {"speed", "0"}, {"width", "960"}, {"captioncolor", "16777215"}};
                v["images0"] = "wide.png";
                for (int i = 1; i < 10; ++i) v["images" + std::to_string(i)] = kDropLine;
                return v;
            },
            waitFor(800), kWhite},
        chart("barchart", "title", 1),
        chart("barchart", "labels", 6),
        chart("piechart", "title", 1),
        chart("piechart", "labels", 5),
        Row{"newsticker", "message", 1, 31,
            [](const std::vector<std::string>& t) {
                return Values{{"message", t[0]}, {"speed", "0"}, {"width", "900"}};
            },
            waitFor(500), kWhite},
        Row{"verticalscroller", "titles", 4, 31,
            [](const std::vector<std::string>& t) {
                return numbered("caption", t, {{"speed", "0"}, {"titlecolor", std::to_string(kRed)}});
            },
            waitFor(500), kRed},
        Row{"verticalscroller", "texts", 1, 31,
            [](const std::vector<std::string>& t) {
                return Values{{"story_1", t[0]}, {"speed", "0"}, {"textcolor", std::to_string(kRed)}};
            },
            waitFor(500), kRed},
        Row{"memorygame", "moves and time", 2, 16,
            [](const std::vector<std::string>& t) {
                return memoryGame({{"movestext", t[0]}, {"timetext", t[1]}});
            },
            winTheGame(), kWhite, 60, 0, 380},
        // Between the cards, which the message's panel covers in part.
        Row{"memorygame", "message", 1, 16,
            [](const std::vector<std::string>& t) {
                return memoryGame({{"winmessage", t[0]}});
            },
            winTheGame(), kWhite, 60, 28, 140, 372, 190},
        Row{"memorygame", "restart button", 1, 8,
            [](const std::vector<std::string>& t) {
                return memoryGame({{"restartlabel", t[0]}, {"buttontextcolor", std::to_string(kRed)}});
            },
            winTheGame(), kRed},
        Row{"mosaictext", "messages", 1, 31,
            [](const std::vector<std::string>& t) {
                // A message of blanks alone is skipped and leaves the tiles lying: an "x" keeps it.
                return Values{{"messages", "x " + listOf(t)},
                              {"image", "own.png"},
                              {"tilecolor", "0"},
                              {"fontsize", "20"},
                              {"width", "1100"},
                              {"speed", "10"},
                              {"pause", "20"}};
            },
            waitFor(3000), kWhite},
    };
}

class CodePageCaptions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        generation = std::make_unique<effecttest::Generation>("codepagecaptions");
        effecttest::savePicture(generation->dataFolder() / "own.png", 200, 150, [](int, int) { return kPicture; });
        effecttest::savePicture(generation->dataFolder() / "wide.png", 900, 150, [](int, int) { return kPicture; });
        generation->addMedia(effecttest::kBuildSystem / "templates/buttonclick.mp3");
    }
    static void TearDownTestSuite() { generation.reset(); }

    static std::vector<uint8_t> generate(const std::string& effect, const Values& values) {
        return generation->generateCarrying(effecttest::changedProject(effect, values, kDropLine),
                                            effecttest::Generation::LogCheck::noErrorsOrWarnings);
    }

    static void checkEveryCharacter(const std::vector<std::string>& effects);

    static std::unique_ptr<effecttest::Generation> generation;
};
std::unique_ptr<effecttest::Generation> CodePageCaptions::generation;

}  // namespace

// Plays each row of the named effects: a movie with the characters, one with blanks in their
// place; the characters' colour marks a run of its own for each character.
void CodePageCaptions::checkEveryCharacter(const std::vector<std::string>& effects) {
    const std::string chars = codePageCharacters();
    ASSERT_EQ(chars.size(), 31u);
    int played = 0;
    for (const Row& row : rows()) {
        if (std::find(effects.begin(), effects.end(), row.effect) == effects.end()) continue;
        ++played;
        SCOPED_TRACE(std::string(row.effect) + ": " + row.what);
        for (std::size_t from = 0; from < chars.size(); from += static_cast<std::size_t>(row.chunk)) {
            const std::string some = chars.substr(from, static_cast<std::size_t>(row.chunk));
            SCOPED_TRACE(some);
            std::vector<std::string> typed(static_cast<std::size_t>(row.parts)), blanks(typed.size());
            for (std::size_t i = 0; i < some.size(); ++i) {
                const std::size_t part = i * typed.size() / some.size();
                typed[part] += std::string(1, some[i]) + " ";
                blanks[part] += "  ";
            }
            std::vector<PlayStep> steps = row.steps;
            steps.push_back(PlayStep::shot());
            const PlayResult shown = MoviePlayer::instance().play(generate(row.effect, row.values(typed)), steps);
            const PlayResult none = MoviePlayer::instance().play(generate(row.effect, row.values(blanks)), steps);
            ASSERT_EQ(shown.shots.size(), 1u) << shown.describe();
            ASSERT_EQ(none.shots.size(), 1u) << none.describe();
            EXPECT_TRUE(shown.errors.empty()) << shown.describe();
            const int with = inkRuns(shown.shots[0], row.ink, row.tolerance, row.x0, row.y0, row.x1, row.y1);
            const int without = inkRuns(none.shots[0], row.ink, row.tolerance, row.x0, row.y0, row.x1, row.y1);
            EXPECT_GE(with - without, static_cast<int>(some.size())) << with << " " << without;
        }
    }
    EXPECT_GE(played, static_cast<int>(effects.size()));
}

TEST_F(CodePageCaptions, MenusShowEveryCodePageCharacter) {
    checkEveryCharacter(
        {"buttonbar", "flipmenu", "tabmenu", "dropdownmenu", "glowmenu", "foldertree", "slidetree", "plustree"});
}

TEST_F(CodePageCaptions, SlideShowCaptionsShowEveryCodePageCharacter) {
    checkEveryCharacter({"simpleslideshow", "blurshow", "rippleshow", "zoomshow", "blindsshow", "tileshow", "twistshow",
                         "imagescroller"});
}

TEST_F(CodePageCaptions, ChartsTickerAndScrollerShowEveryCodePageCharacter) {
    checkEveryCharacter({"barchart", "piechart", "newsticker", "verticalscroller"});
}

TEST_F(CodePageCaptions, TheMemoryGameAndTheMosaicShowEveryCodePageCharacter) {
    checkEveryCharacter({"memorygame", "mosaictext"});
}

// Letters laid out one by one take their advances from the generator's widths, looked up by the
// code the player's charCodeAt gives: a row of em dashes (as wide as the font is high) is wider
// than a row of as many M (narrower than that), and so is a row of per-mille signs.
TEST_F(CodePageCaptions, WideCharactersTakeTheirOwnWidth) {
    const auto inkWidth = [](const std::string& message) {
        const PlayResult r = effecttest::playShots(generate("mosaictext", {{"messages", message + "|"},
                                                                           {"image", "own.png"},
                                                                           {"tilecolor", "0"},
                                                                           {"fontsize", "20"},
                                                                           {"speed", "10"},
                                                                           {"pause", "20"}}),
                                                   {3000});
        int left = r.width, right = -1;
        for (int y = 0; y < r.shots.at(0).height; ++y)
            for (int x = 0; x < r.shots[0].width; ++x)
                if (r.shots[0].distance(x, y, 0xFFFFFF) < 60) left = std::min(left, x), right = std::max(right, x);
        return right - left;
    };
    const int m = inkWidth(std::string(10, 'M'));
    ASSERT_GT(m, 100);
    EXPECT_GT(inkWidth(std::string(10, '\x97')), m);  // em dash
    EXPECT_GT(inkWidth(std::string(10, '\x89')), m);  // per mille
}

// The cursor trail's characters come to rest in a row beside the pointer, drawn by the browser
// from the generated script, which carries them as Unicode escapes.
TEST_F(CodePageCaptions, TheCursorTrailShowsEveryCodePageCharacter) {
    const auto trail = [](const std::string& text) {
        const std::vector<uint8_t> js = generation->generate(
            effecttest::changedProject("cursortrail",
                                       {{"trailtext", text}, {"textcolor", "16711680"}, {"spacing", "12"}}),
            effecttest::Generation::LogCheck::noErrorsOrWarnings);
        const std::string html = "<!DOCTYPE html><html><head><script>" + std::string(js.begin(), js.end()) +
                                 "</script></head><body style='margin:0;background:#ffffff'></body></html>";
        std::string url = "data:text/html;charset=windows-1252,";
        for (const unsigned char c : html) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            url += hex;
        }
        const PlayResult r = MoviePlayer::instance().openPage(
            url, {PlayStep::wait(100), PlayStep::mouseMove(20, 40), PlayStep::wait(2000), PlayStep::shot()}, 1000, 120);
        EXPECT_TRUE(r.errors.empty()) << r.describe();
        return r.shots.empty() ? Image{} : r.shots[0];
    };
    const std::string chars = codePageCharacters();
    std::string typed, blanks;
    for (const char c : chars) {
        typed += std::string(1, c) + " ";
        blanks += "  ";
    }
    // An "x" at the head keeps a trail of blanks alive.
    const int with = inkRuns(trail("x " + typed), 0xFF0000, 60, 0, 0, 1000, 120);
    const int without = inkRuns(trail("x " + blanks), 0xFF0000, 60, 0, 0, 1000, 120);
    EXPECT_GE(with - without, static_cast<int>(chars.size())) << with << " " << without;
}
