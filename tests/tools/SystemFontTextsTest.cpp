/*
 * Checks the library's text handling against the fonts the build converts into the system folder.
 * findFont and readFft locate and load a converted font and its TrueType source. FreeTypeLayout is
 * a reference line breaker built only from FreeType metrics, and ourLines reduces the library's
 * own layout to the same comparable lines. The other tests build movies from those fonts and
 * decode them with SwfCheck, or play them with MoviePlayer and compare pixels. Every test calls
 * InstallDir::init before it reads a font.
 */
#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string_view>

#include "BuildDir.h"
#include "flash/api/AlphaColor.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Script.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/TextField.h"
#include "flash/api/text/Text.h"
#include "flash/api/text/TextOutline.h"
#include "flash/api/shape/Shape.h"
#include "flash/util/CodePage.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/PropertyManager.h"
#include "support/InstallDir.h"
#include "support/MoviePlayer.h"
#include "support/SwfCheck.h"

namespace fs = std::filesystem;
using namespace flash;

namespace {

// The converted .fft fonts live here under the build folder; the TrueType sources come from
// VELUMO_TTF_DIRS instead.
const fs::path kSystemFonts = fs::path(VELUMO_BUILD_DIR) / "system/fonts";

// The converted font and its TrueType source, for the first family installed.
struct FontPair {
    fs::path ttf;
    fs::path fft;
};
// The folders the build takes its fonts from (VELUMO_TTF_DIRS, ":"-separated).
std::optional<FontPair> findFont(std::initializer_list<const char*> names) {
    // Names are tried in the order given, and each name in every folder, so the first family
    // listed that has both files wins; nullopt when none has both.
    for (const char* name : names) {
        const std::string_view dirs = VELUMO_TTF_DIRS;
        // Example with "a:b": the first pass takes "a" (at 0, end 1), the second takes "b" (at 2,
        // end 3), and then at becomes 4 and the loop stops.
        for (std::size_t at = 0; at <= dirs.size();) {
            // find returns npos after the last ':', so min clamps the segment's end to the
            // string's end.
            const std::size_t end = std::min(dirs.find(':', at), dirs.size());
            fs::path ttf = fs::path(dirs.substr(at, end - at)) / (std::string(name) + ".ttf");
            fs::path fft = kSystemFonts / (std::string(name) + ".fft");
            if (fs::exists(ttf) && fs::exists(fft)) return FontPair{ttf, fft};
            at = end + 1;
        }
    }
    return std::nullopt;
}

// Returns the Font of the first FontDef among the file's definitions, or nullptr if the file
// defines none.
std::shared_ptr<Font> readFft(const fs::path& p) {
    auto file = FlashFile::parse(p.string());
    for (const auto& d : file->definitions()) {
        if (auto fd = std::dynamic_pointer_cast<FontDef>(d)) return fd->getFont();
    }
    return nullptr;
}

// Lays out a text the plain way, from FreeType's own advances and kerning in the 1024-unit em:
// words move whole to the next line, a word longer than a line breaks where it no longer fits,
// any other character that does not fit starts the next line.
struct FreeTypeLayout {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // Throws if FreeType cannot start or cannot open the face, so the other methods can assume
    // that face is set.
    explicit FreeTypeLayout(const fs::path& ttf) {
        if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, ttf.c_str(), 0, &face) != 0)
            throw std::runtime_error("FreeType");
    }
    ~FreeTypeLayout() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
    // Rescales font units to the library's 1024-unit em and rounds to the nearest value, halves
    // away from zero. Example: an advance of 1401 in a 2048-unit em gives 700.5, which rounds to
    // 701.
    int em(long v) const {
        return static_cast<int>(std::llround(static_cast<double>(v) * 1024.0 / face->units_per_EM));
    }
    // FT_LOAD_NO_SCALE keeps the metrics in font units, so em() is the only scaling applied.
    int advance(unsigned char c) const {
        FT_Load_Char(face, c, FT_LOAD_NO_SCALE);
        return em(face->glyph->metrics.horiAdvance);
    }
    // k starts at zero. Unscaled kerning is in font units and goes through the same em() rounding
    // as the advances.
    int kerning(unsigned char l, unsigned char r) const {
        FT_Vector k{};
        FT_Get_Kerning(face, FT_Get_Char_Index(face, l), FT_Get_Char_Index(face, r), FT_KERNING_UNSCALED, &k);
        return em(k.x);
    }

    // One laid-out line: the pen position of its first glyph (x, and y at the baseline) in the
    // units of height and window, plus its characters. The defaulted == lets EXPECT_EQ compare
    // whole vectors of lines.
    struct Line {
        int x;
        int y;
        std::string chars;
        bool operator==(const Line&) const = default;
    };

    // height is the font size and window the line width, both in the same units. align 1 is right,
    // 2 is centre, and any other value is left.
    std::vector<Line> layout(const std::string& s, int height, int window, int align) const {
        std::vector<int> adv(s.size());
        for (size_t i = 0; i < s.size(); ++i) {
            // Kerning with the following character is folded into this character's advance before
            // scaling; the last character gets none.
            int a = advance(s[i]) + (i + 1 < s.size() ? kerning(s[i], s[i + 1]) : 0);
            // Each advance is scaled and truncated on its own, e.g. 701 * 240 / 1024 = 164. Line
            // widths are sums of these truncated values, not a scaled sum.
            adv[i] = a * height / 1024;
        }
        // Layout starts with one empty line of width 0. Each entry holds the line's characters and
        // its width so far.
        std::vector<std::pair<std::string, int>> lines{{"", 0}};
        // A character also fits when the line is empty, so a character wider than the window is
        // placed alone rather than opening empty lines forever.
        auto fits = [&](size_t k) { return lines.back().second + adv[k] <= window || lines.back().first.empty(); };
        auto put = [&](size_t k) {
            lines.back().first.push_back(s[k]);
            lines.back().second += adv[k];
        };
        // isalnum takes an unsigned char here. In the default C locale only ASCII letters and
        // digits count, so bytes at 0x80 and above are handled like spaces and punctuation.
        auto isWordChar = [](unsigned char c) { return std::isalnum(c) != 0; };
        for (size_t i = 0; i < s.size();) {
            // A character that is not part of a word is placed by itself. A space that overflows
            // starts the next line and stays at that line's start.
            if (!isWordChar(s[i])) {
                if (!fits(i)) lines.push_back({"", 0});
                put(i++);
                continue;
            }
            // end stops one past the word's last character.
            size_t end = i;
            while (end < s.size() && isWordChar(s[end])) ++end;
            // The word so far still fits a line of its own: it moves there whole; once it no
            // longer would, it breaks where it overflows.
            int sofar = 0;
            // placed counts the word's characters already on the current line, so they can be
            // taken back off when the word moves.
            size_t placed = 0;
            for (size_t k = i; k < end; ++k) {
                sofar += adv[k];
                // On the first overflow inside a word, the word so far (sofar, which includes k)
                // either fits a line of its own or it does not. Once sofar exceeds window it only
                // grows, so every later overflow in the same word takes the break branch.
                if (!fits(k)) {
                    if (sofar <= window) {
                        auto& line = lines.back();
                        // Takes the word's earlier characters back off the current line, by width
                        // and by characters, and starts a new line with them.
                        for (size_t j = i; j < k; ++j) line.second -= adv[j];
                        line.first.resize(line.first.size() - placed);
                        lines.push_back({s.substr(i, k - i), 0});
                        for (size_t j = i; j < k; ++j) lines.back().second += adv[j];
                    } else {
                        // A word wider than the window keeps what it has placed and continues on a
                        // fresh line.
                        lines.push_back({"", 0});
                    }
                }
                put(k);
                ++placed;
            }
            i = end;
        }
        // FreeType's descender is negative, hence the negation. Both metrics are truncated to the
        // text height as the advances are.
        int ascent = em(face->ascender) * height / 1024;
        int descent = em(-face->descender) * height / 1024;
        std::vector<Line> out;
        int y = 0;
        for (const auto& [chars, width] : lines) {
            // Centring truncates toward zero: with a window of 2400 and a width of 2000, right
            // alignment gives x 400 and centring gives 200.
            int x = align == 1 ? window - width : align == 2 ? (window - width) / 2 : 0;
            // y is the baseline. The first line sits at ascent, and each later line is ascent +
            // descent lower, with no extra leading.
            out.push_back({x, y + ascent, chars});
            y += ascent + descent;
        }
        return out;
    }
};

// Lays out s with the library in a box width wide and height high, then reduces each line to a
// FreeTypeLayout::Line so the two layouts compare directly.
std::vector<FreeTypeLayout::Line> ourLines(const std::shared_ptr<Font>& font, const std::string& s, int height,
                                           int width, int align) {
    auto text = Text::newText();
    auto item = std::make_shared<TextItem>(s, font, height, nullptr);
    item->align = align;
    text->addTextItem(item);
    text->setBounds(Rect(0, 0, width, height));
    text->layout();
    std::vector<FreeTypeLayout::Line> out;
    for (const auto& line : text->getLayout()->getLines()) {
        const auto& recs = line->getRecords();
        // Lines without records are skipped, so they produce no entry and cannot cause a mismatch.
        if (recs.size() == 0) continue;
        // A line's first record must be a style change carrying the pen position; the reference
        // cast throws std::bad_cast otherwise.
        auto& first = dynamic_cast<TextStyleChangeRecord&>(*recs.elementAt(0));
        FreeTypeLayout::Line l{first.getX(), first.getY(), ""};
        for (const auto& r : recs) {
            if (auto* g = dynamic_cast<TextRecord*>(r.get())) {
                // Glyph codes are narrowed to char so they compare byte for byte with the input
                // string.
                for (int i = 0; i < g->getSize(); ++i) l.chars.push_back(static_cast<char>(g->getChar(i)));
            }
        }
        out.push_back(l);
    }
    return out;
}

// Lets gtest print lines readably when EXPECT_EQ fails.
std::ostream& operator<<(std::ostream& o, const FreeTypeLayout::Line& l) {
    return o << '{' << l.x << ", " << l.y << ", \"" << l.chars << "\"}";
}

// Returns the first decoded tag of the given type with the given id, and throws if none matches.
const Json& tagWithId(const Json& tags, const std::string& type, long long id) {
    for (const auto& t : tags.items()) {
        if (t["type"].str() == type && t["id"].integer() == id) return t;
    }
    throw std::runtime_error("no " + type);
}

// A movie of one frame, `width` by `height` pixels, that places the definition at `at`.
std::vector<uint8_t> oneFrameMovie(int version, int width, int height, const std::shared_ptr<FlashDef>& def,
                                   const Matrix& at) {
    // The frame size is in twips (20 per pixel). The frame rate is 8.8 fixed point, so 12 << 8 is
    // 12 frames a second. The definition is placed at depth 1.
    auto file = std::make_shared<FlashFile>();
    file->setVersion(version);
    file->setFrameSize(Rect(0, 0, width * 20, height * 20));
    file->setFrameRate(12 << 8);
    auto main = std::make_shared<Script>(1);
    main->newFrame()->addInstance(def, 1, at, std::nullopt);
    file->setMainScript(main);
    return file->generate()->toBytes();
}

}  // namespace

// The converted fonts laid out by the library give the same line breaks and pen positions as a
// plain layout of the TrueType fonts' own advances and kerning.
TEST(SystemFontTexts, LineBreaksAndPositionsMatchFreeType) {
    velumo_test::InstallDir dir;
    dir.init();
    const std::string text =
        "AVATAR Toy Wave: the quick brown fox jumps over the lazy dog, then WAVES at 1234567 people "
        "in Tallinn and Valletta. Supercalifragilisticexpialidocious words break too.";
    // Counts the families found, so a silently skipped family still fails the final check.
    int fonts = 0;
    for (auto names : {std::initializer_list<const char*>{"LiberationSans-Regular", "DejaVuSans"},
                       {"LiberationSerif-Regular", "DejaVuSerif"},
                       {"LiberationMono-Regular", "DejaVuSansMono"}}) {
        auto pair = findFont(names);
        if (!pair) continue;
        ++fonts;
        auto font = readFft(pair->fft);
        ASSERT_TRUE(font) << pair->fft;
        FreeTypeLayout ft(pair->ttf);
        // Two heights times two widths times three alignments give twelve comparisons per family.
        for (int height : {240, 333}) {
            for (int width : {2400, 5000}) {
                for (int align : {0, 1, 2}) {
                    EXPECT_EQ(ourLines(font, text, height, width, align), ft.layout(text, height, width, align))
                        << pair->fft << " height " << height << " width " << width << " align " << align;
                }
            }
        }
    }
    EXPECT_EQ(fonts, 3) << "converted system fonts missing in " << kSystemFonts;
}

// Texts in each system font (and a bold one), each alignment and both bounds styles, read back
// by the independent parser: fonts, characters, sizes, colours, pen positions and bounds are
// the ones meant.
TEST(SystemFontTexts, MovieDecodesToTheValuesMeant) {
    velumo_test::InstallDir dir;
    dir.init();
    std::vector<std::shared_ptr<Font>> fonts;
    for (auto names : {std::initializer_list<const char*>{"LiberationSans-Regular", "DejaVuSans"},
                       {"LiberationSerif-Regular", "DejaVuSerif"},
                       {"LiberationMono-Regular", "DejaVuSansMono"},
                       {"DejaVuSans-Bold"}}) {
        // Fonts are pushed in list order, and the size check below requires every family, the bold
        // one included.
        if (auto pair = findFont(names)) fonts.push_back(readFft(pair->fft));
    }
    ASSERT_EQ(fonts.size(), 4u) << "converted system fonts missing in " << kSystemFonts;

    const std::string line =
        "Gr\xFC\xDF"
        "e, Welt! \xC0 bient\xF4t";
    const int height = 240;
    const int width = 6000;
    // What each text was built with. Its index plus 1 is its depth, and it is matched in that
    // order against the decoded DefineText tags.
    struct Meant {
        std::shared_ptr<Text> text;
        const Font* font;
        int align;
        bool fit;
    };
    std::vector<Meant> meant;
    auto file = std::make_shared<FlashFile>();
    file->setVersion(6);
    file->setFrameSize(Rect(0, 0, 11000, 8000));
    file->setFrameRate(12 << 8);
    auto main = std::make_shared<Script>(1);
    auto frame = main->newFrame();
    for (const auto& font : fonts) {
        for (int align : {0, 1, 2, 3}) {
            for (bool fit : {false, true}) {
                auto text = Text::newText();
                // The line ends in "\r\n", yet the decoded characters must equal line alone, in a
                // single record.
                auto item = std::make_shared<TextItem>(line + "\r\n", font, height,
                                                       std::make_shared<AlphaColor>(10, 20, 30, 200));
                item->align = align;
                text->addTextItem(item);
                text->setBounds(Rect(0, 0, width, height));
                // The flag holds only for this iteration, and text->layout() runs while it is set
                // to fit.
                PropertyManager::ScopedFlag mm("com.qe.flash.textBoundsMMStyle", fit);
                text->layout();
                // Depth is the index into meant plus 1, so every instance has its own depth.
                frame->addInstance(text, static_cast<int>(meant.size()) + 1, Matrix(), std::nullopt);
                meant.push_back({text, font.get(), align, fit});
            }
        }
    }
    file->setMainScript(main);
    auto r = SwfCheck::checkMovie(file->generate()->toBytes());
    ASSERT_TRUE(r.ok) << r.error;

    size_t n = 0;
    for (const auto& tag : r.tags().items()) {
        if (tag["type"].str() != "DefineText") continue;
        // This assumes the DefineText tags come out in the order the texts were added; an extra
        // tag stops the test here.
        ASSERT_LT(n, meant.size());
        const Meant& m = meant[n++];
        std::string what = m.font->fontName + " align " + std::to_string(m.align) + (m.fit ? " fit" : "");
        ASSERT_EQ(tag["records"].size(), 1u) << what;
        const Json& rec = tag["records"][0];
        const Json& font = tagWithId(r.tags(), "DefineFont", rec["fontId"].integer());
        EXPECT_EQ(font["fontName"].str(), m.font->fontName) << what;
        EXPECT_EQ(font["isBold"].boolean(), m.font->isBold()) << what;
        // A font written for the texts carries no layout block, unlike the converted file.
        EXPECT_TRUE(font["layout"].isNull()) << what;
        EXPECT_EQ(rec["fontSize"].integer(), height) << what;
        EXPECT_EQ(rec["color"]["r"].integer(), 10);
        EXPECT_EQ(rec["color"]["a"].integer(), 200);
        std::string chars;
        int sum = 0;
        for (const auto& e : rec["entries"].items()) {
            // Each entry's index points into the font's codeUnits, which turns the glyph back into
            // a character.
            chars.push_back(static_cast<char>(font["codeUnits"][static_cast<size_t>(e["index"].integer())].integer()));
            sum += static_cast<int>(e["advance"].integer());
        }
        for (size_t i = 0; i < chars.size() && i < line.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(chars[i]);
            // The expected advance follows the same rule as FreeTypeLayout: the font's advance
            // plus kerning with the next character of line, scaled by height / 1024 and truncated.
            int a = m.font->getAdvanceValue(m.font->getIndex(c));
            if (i + 1 < line.size()) a += m.font->getKerning(c, static_cast<unsigned char>(line[i + 1]));
            EXPECT_EQ(rec["entries"][i]["advance"].integer(), a * height / 1024) << what << " '" << chars[i] << "'";
        }
        EXPECT_EQ(chars, line) << what;
        // The summed decoded advances give the line width, and the expected offset is placed just
        // as FreeTypeLayout places it.
        int x = m.align == 1 ? width - sum : m.align == 2 ? (width - sum) / 2 : 0;
        EXPECT_EQ(rec["offsetX"].integer(), x) << what;
        const int ascent = m.font->ascent * height / 1024;
        const int descent = m.font->descent * height / 1024;
        EXPECT_EQ(rec["offsetY"].integer(), ascent) << what;
        const int right = x + sum;
        const Json& b = tag["bounds"];
        // With the fit style, bounds end at the text's right edge and its ascent + descent.
        // Otherwise they keep the set width and the larger of height and one line's height.
        EXPECT_EQ(b["xMax"].integer(), m.fit ? right : width) << what;
        EXPECT_EQ(b["yMax"].integer(), m.fit ? ascent + descent : std::max(height, ascent + descent)) << what;
    }
    EXPECT_EQ(n, meant.size());
}

// Every character of the movies' code page beyond ASCII that users type (the 27 of 0x80..0x9F
// and umlauts) is drawn by the player from the converted fonts, in a static text and in a field
// that draws with the font's outlines: each cell of a grid of them shows ink where the same
// grid of blanks shows none.
TEST(SystemFontTexts, EveryCodePageCharacterShowsInThePlayer) {
    velumo_test::InstallDir dir;
    dir.init();
    std::string chars;
    // Keeps only the assigned bytes of 0x80..0x9F; the size check below expects 27 of them plus
    // the 4 bytes appended.
    for (int b = 0x80; b <= 0x9F; ++b)
        if (codepage::isAssignedHigh(static_cast<unsigned char>(b))) chars += static_cast<char>(b);
    chars += "\xE4\xF6\xFC\xDF";
    ASSERT_EQ(chars.size(), 31u);
    // 16 columns by 2 rows give 32 cells for the 31 characters. The field grid starts rows * cell
    // pixels below the text grid.
    constexpr int cell = 36, columns = 16, rows = 2;  // pixels; a grid of static texts above one of fields
    for (const char* name : {"DejaVuSans", "LiberationSerif-Regular", "DejaVuSansMono"}) {
        SCOPED_TRACE(name);
        const fs::path fft = kSystemFonts / (std::string(name) + ".fft");
        // A font that was not converted is skipped without failing.
        if (!fs::exists(fft)) continue;
        // Both movies share every position, size and bound. The blank one draws a space in each
        // cell, so any difference between them is glyph ink.
        const auto movie = [&](bool blank) {
            auto font = readFft(fft);
            auto file = std::make_shared<FlashFile>();
            file->setVersion(5);
            file->setFrameSize(Rect(0, 0, columns * cell * 20, 2 * rows * cell * 20));
            file->setFrameRate(12 << 8);
            auto main = std::make_shared<Script>(1);
            auto frame = main->newFrame();
            for (size_t i = 0; i < chars.size(); ++i) {
                const std::string c(1, blank ? ' ' : chars[i]);
                // Positions are in twips: cell * 20 per cell, plus a margin of 100 (5 px) and 60
                // (3 px).
                const int x = static_cast<int>(i % columns) * cell * 20 + 100;
                const int y = static_cast<int>(i / columns) * cell * 20 + 60;
                auto text = Text::newText();
                text->addTextItem(std::make_shared<TextItem>(c, font, 480, std::make_shared<AlphaColor>(0, 0, 0, 255)));
                text->setBounds(Rect(0, 0, (cell - 10) * 20, (cell - 6) * 20));
                Matrix at;
                at.setTranslateX(x);
                at.setTranslateY(y);
                // Static texts take odd depths and fields even ones, giving all 62 instances
                // distinct depths.
                frame->addInstance(text, static_cast<int>(2 * i + 1), at, std::nullopt);
                auto field =
                    std::make_shared<TextField>(c, "v" + std::to_string(i), font, 480, AlphaColor(0, 0, 0, 255));
                field->setFlags(field->getFlags() | TextField::USE_OUTLINES | TextField::READ_ONLY |
                                TextField::NO_SELECT);
                field->setBounds(Rect(0, 0, (cell - 10) * 20, (cell - 6) * 20));
                at.setTranslateY(y + rows * cell * 20);
                frame->addInstance(field, static_cast<int>(2 * i + 2), at, std::nullopt);
            }
            file->setMainScript(main);
            return file->generate()->toBytes();
        };
        const std::vector<uint8_t> shown = movie(false), blanks = movie(true);
        const std::vector<PlayStep> steps = {PlayStep::wait(200), PlayStep::shot()};
        const PlayResult a = MoviePlayer::instance().play(shown, steps);
        const PlayResult b = MoviePlayer::instance().play(blanks, steps);
        ASSERT_EQ(a.shots.size(), 1u) << a.describe();
        ASSERT_EQ(b.shots.size(), 1u) << b.describe();
        EXPECT_TRUE(a.errors.empty()) << a.describe();
        for (int grid = 0; grid < 2; ++grid) {
            for (size_t i = 0; i < chars.size(); ++i) {
                // Cell origin in pixels; grid 1 adds rows so it reads the field grid. Example: i =
                // 20 gives x0 = 144, with y0 = 36 for the texts and 108 for the fields.
                const int x0 = static_cast<int>(i % columns) * cell;
                const int y0 = (static_cast<int>(i / columns) + grid * rows) * cell;
                int differing = 0;
                for (int y = y0; y < y0 + cell; ++y)
                    for (int x = x0; x < x0 + cell; ++x)
                        differing += a.shots[0].distance(x, y, b.shots[0].pixel(x, y)) > 60;
                EXPECT_GE(differing, 4) << (grid == 0 ? "static text" : "field") << ": character 0x" << std::hex
                                        << static_cast<int>(static_cast<unsigned char>(chars[i]));
            }
        }
    }
}

// A line of 300 letters fills three glyph records, each behind a style record: the independent
// parser reads every letter in order, and the player draws the line to its end without an error.
TEST(SystemFontTexts, ALineOfThreeHundredLettersIsReadAndDrawnWhole) {
    velumo_test::InstallDir dir;
    dir.init();
    const auto pair = findFont({"DejaVuSans", "LiberationSans-Regular"});
    ASSERT_TRUE(pair) << "converted system fonts missing in " << kSystemFonts;
    const auto font = readFft(pair->fft);
    std::string line;
    // The 300 letters repeat a to z, so every record holds a known run of letters.
    for (int i = 0; i < 300; ++i) line += static_cast<char>('a' + i % 26);
    constexpr int kWidth = 1200, kHeight = 40;  // pixels
    auto text = Text::newText();
    text->addTextItem(std::make_shared<TextItem>(line, font, 100, std::make_shared<AlphaColor>(0, 0, 0, 255)));
    // The bounds are as wide as the movie (1200 px in twips) and 400 twips high; the text is drawn
    // at size 100, which is 5 px.
    text->setBounds(Rect(0, 0, kWidth * 20, 400));
    Matrix at;
    at.setTranslateY(200);
    const std::vector<uint8_t> swf = oneFrameMovie(6, kWidth, kHeight, text, at);

    const auto r = SwfCheck::checkMovie(swf);
    ASSERT_TRUE(r.ok) << r.error;
    const Json* decoded = nullptr;
    for (const auto& tag : r.tags().items())
        if (tag["type"].str() == "DefineText") decoded = &tag;
    ASSERT_TRUE(decoded);
    const Json& records = (*decoded)["records"];
    // The letters split as 127 + 127 + 46 = 300 across the three records; the first and last
    // counts are checked below.
    ASSERT_EQ(records.size(), 3u);
    const Json& codes = tagWithId(r.tags(), "DefineFont", records[0]["fontId"].integer())["codeUnits"];
    std::string chars;
    for (const auto& rec : records.items())
        for (const auto& e : rec["entries"].items())
            chars.push_back(static_cast<char>(codes[static_cast<size_t>(e["index"].integer())].integer()));
    EXPECT_EQ(chars, line);
    EXPECT_EQ(records[0]["entries"].size(), 127u);
    EXPECT_EQ(records[2]["entries"].size(), 46u);

    const PlayResult played = MoviePlayer::instance().play(swf, {PlayStep::wait(200), PlayStep::shot()});
    ASSERT_EQ(played.shots.size(), 1u) << played.describe();
    EXPECT_TRUE(played.errors.empty()) << played.describe();
    // Ink (small letters are mostly grey) from the line's start to its last letters, in each third.
    const Image& shot = played.shots[0];
    // A pixel counts as ink when its colour is more than 60 away from white.
    const auto inked = [&](int x, int y) { return shot.distance(x, y, 0xFFFFFF) > 60; };
    // The rightmost inked column anywhere in the shot marks where the line ends.
    int right = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (inked(x, y)) right = std::max(right, x);
    int thirds[3] = {};
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < right; ++x)
            if (inked(x, y)) ++thirds[std::min(2, 3 * x / std::max(1, right))];
    EXPECT_GT(right, kWidth / 2);
    // Each third needs more than 300 inked pixels, so a line cut short leaves its last third
    // nearly empty.
    for (int t : thirds) EXPECT_GT(t, 300) << right;
}

// A paragraph as outlines draws what the same paragraph draws as a text: the same letters in the
// same places. The player smooths a shape's edges a little differently from a text's (its curves
// are flattened in pixels, a glyph's in the font's units), so every pixel is compared with the
// pixels around its place.
TEST(SystemFontTexts, TextAsOutlinesLooksAsTheText) {
    velumo_test::InstallDir dir;
    dir.init();
    const auto pair = findFont({"LiberationSans-Regular", "DejaVuSans"});
    ASSERT_TRUE(pair) << "converted system fonts missing in " << kSystemFonts;
    const auto font = readFft(pair->fft);
    constexpr int kWidth = 240, kHeight = 120;  // pixels
    const auto movie = [&](bool outlined) {
        auto text = Text::newText();
        auto run = std::make_shared<TextItem>(
            "Every camera and lens, AVA Tower \x80 \xe4\xf6\xfc \x93quoted\x94: ten percent off "
            "for the whole week. Come early!",
            font, 12 * 20, std::make_shared<AlphaColor>(0x33, 0x33, 0x66, 255));
        // Both movies use the same line spacing, so the shape reproduces the text's line
        // positions.
        run->linesp = 80;
        text->addTextItem(run);
        // The text is 20 px narrower than the movie, which makes the paragraph wrap onto several
        // lines.
        text->setBounds(Rect(0, 0, (kWidth - 20) * 20, 400));
        Matrix at;
        at.setTranslateX(150);
        at.setTranslateY(210);
        // The text is laid out and drawn either as itself or as the shape outlineText builds from
        // it; both go in the same place.
        const std::shared_ptr<FlashDef> drawn = outlined ? std::shared_ptr<FlashDef>(outlineText(*text)) : text;
        return oneFrameMovie(5, kWidth, kHeight, drawn, at);
    };
    const std::vector<uint8_t> asText = movie(false), asShape = movie(true);
    const auto checked = SwfCheck::checkMovie(asShape);
    ASSERT_TRUE(checked.ok) << checked.error;
    // The outlined movie must contain exactly one shape and no text or font tags.
    int shapes = 0;
    for (const auto& tag : checked.tags().items()) {
        EXPECT_NE(tag["type"].str(), "DefineText");
        EXPECT_NE(tag["type"].str(), "DefineFont");
        shapes += tag["type"].str() == "DefineShape";
    }
    EXPECT_EQ(shapes, 1);

    const PlayResult a = MoviePlayer::instance().play(asText, {PlayStep::wait(200), PlayStep::shot()});
    const PlayResult b = MoviePlayer::instance().play(asShape, {PlayStep::wait(200), PlayStep::shot()});
    ASSERT_EQ(a.shots.size(), 1u) << a.describe();
    ASSERT_EQ(b.shots.size(), 1u) << b.describe();
    EXPECT_TRUE(a.errors.empty() && b.errors.empty()) << a.describe() << b.describe();
    int inked = 0, differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            inked += a.shots[0].distance(x, y, 0xFFFFFF) > 60;
            bool near = false;
            // Searches the 3 by 3 pixels around each place in the shape shot for a colour within
            // 60 of the text shot's pixel.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = a.shots[0].distance(x, y, b.shots[0].pixel(x + dx, y + dy)) <= 60;
            differing += !near;
        }
    EXPECT_GT(inked, 1500);  // three lines of letters
    // Fewer than one pixel in 50 of the inked count may lack such a match.
    EXPECT_LT(differing, inked / 50) << "of " << inked << " inked pixels";
}
