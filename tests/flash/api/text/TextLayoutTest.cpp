#include <gtest/gtest.h>

#include <functional>

#include "FontTestSupport.h"
#include "flash/api/AlphaColor.h"
#include "flash/api/text/Text.h"
#include "flash/util/Context.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/QEException.h"

using namespace flash;

namespace {

std::vector<int> printable() {
    std::vector<int> codes;
    for (int c = 32; c < 127; ++c) codes.push_back(c);
    codes.push_back(0x8C);  // OE of the code page
    codes.push_back(0x96);  // en dash
    return codes;
}

// Every printable ASCII character 100 units wide, ascent 900, descent 200, no kerning: at a
// height of 1024 twips a unit is a twip.
std::shared_ptr<Font> evenFont() {
    auto f = fonttest::makeFont(printable(), true);
    f->advanceTable.assign(f->codeTable.size(), 100);
    f->kernLeftCodes.clear();
    f->kernRightCodes.clear();
    f->kernAdjustment.clear();
    return f;
}

struct RunSpec {
    std::string text;
    int align = 0;
    int indent = 0;
    int marginleft = 0;
    int marginright = 0;
    int linesp = 0;
};

// A line as the layout left it: the pen position of its first style record and its characters.
struct Line {
    int x;
    int y;
    std::string chars;
    bool operator==(const Line&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Line& l) {
    return out << '{' << l.x << ", " << l.y << ", \"" << l.chars << "\"}";
}

std::shared_ptr<Text> makeText(const std::vector<RunSpec>& runs, int width, const std::shared_ptr<Font>& font) {
    auto text = Text::newText();
    for (const RunSpec& r : runs) {
        auto item = std::make_shared<TextItem>(r.text, font, 1024, std::make_shared<AlphaColor>(AlphaColor::black));
        item->align = r.align;
        item->indent = r.indent;
        item->marginleft = r.marginleft;
        item->marginright = r.marginright;
        item->linesp = r.linesp;
        text->addTextItem(item);
    }
    text->setBounds(Rect(0, 0, width, 100));
    return text;
}

// Lines with records only: an empty line leaves nothing in the tag.
std::vector<Line> linesOf(Text& text) {
    text.layout();
    std::vector<Line> out;
    for (const auto& line : text.getLayout()->getLines()) {
        const auto& recs = line->getRecords();
        if (recs.size() == 0) continue;
        auto* first = dynamic_cast<TextStyleChangeRecord*>(recs.elementAt(0).get());
        Line l{first ? first->getX() : -1, first ? first->getY() : -1, ""};
        for (const auto& r : recs) {
            if (auto* g = dynamic_cast<TextRecord*>(r.get())) {
                for (int i = 0; i < g->getSize(); ++i) l.chars.push_back(static_cast<char>(g->getChar(i)));
            }
        }
        out.push_back(l);
    }
    return out;
}

}  // namespace

TEST(TextLayout, BreaksWrapsAlignsAndIndents) {
    struct Case {
        const char* what;
        std::vector<RunSpec> runs;
        int width;
        std::vector<Line> lines;
    };
    const std::vector<Case> cases = {
        {"one line at margin plus indent", {{"ab cd", 0, 30, 50}}, 1000, {{80, 900, "ab cd"}}},
        {"second word moves on, space stays", {{"ab cd"}}, 450, {{0, 900, "ab "}, {0, 2000, "cd"}}},
        {"wrapped line has no indent", {{"ab cd", 0, 30}}, 480, {{30, 900, "ab "}, {0, 2000, "cd"}}},
        {"word wider than a line is broken", {{"abcdefgh"}}, 350, {{0, 900, "abc"}, {0, 2000, "def"}, {0, 3100, "gh"}}},
        {"a code-page letter is part of its word", {{"ab \x8Cuv"}}, 450, {{0, 900, "ab "}, {0, 2000, "\x8Cuv"}}},
        {"a dash is not", {{"ab \x96uv"}}, 450, {{0, 900, "ab \x96"}, {0, 2000, "uv"}}},
        {"space that does not fit starts the line", {{"abc d"}}, 300, {{0, 900, "abc"}, {0, 2000, " d"}}},
        {"CR LF is one break", {{"ab\r\ncd"}}, 1000, {{0, 900, "ab"}, {0, 2000, "cd"}}},
        {"LF CR is one break", {{"ab\n\rcd"}}, 1000, {{0, 900, "ab"}, {0, 2000, "cd"}}},
        {"CR CR gives an empty line", {{"ab\r\rcd"}}, 1000, {{0, 900, "ab"}, {0, 3100, "cd"}}},
        {"break at the end of one run", {{"ab\r\n"}, {"cd"}}, 1000, {{0, 900, "ab"}, {0, 2000, "cd"}}},
        {"right to the margin", {{"ab", 1, 0, 0, 100}}, 1000, {{700, 900, "ab"}}},
        {"centre rounds toward zero", {{"ab", 2}}, 1001, {{400, 900, "ab"}}},
        {"justify lays out as left", {{"ab", 3}}, 1000, {{0, 900, "ab"}}},
        {"wrapped lines aligned right", {{"ab cd", 1}}, 450, {{150, 900, "ab "}, {250, 2000, "cd"}}},
        {"line spacing below each line", {{"a\r\nb", 0, 0, 0, 0, 50}}, 1000, {{0, 900, "a"}, {0, 2050, "b"}}},
        {"runs continue one line", {{"ab "}, {"cd"}}, 1000, {{0, 900, "ab cd"}}},
        // Placing always ends: a character wider than the line, or a line narrower than its
        // margins, stands alone on its line.
        {"character wider than the line", {{"ab"}}, 50, {{0, 900, "a"}, {0, 2000, "b"}}},
        {"box narrower than its margins",
         {{"a b", 0, 0, 600, 600}},
         1000,
         {{600, 900, "a"}, {600, 2000, " "}, {600, 3100, "b"}}},
    };
    auto font = evenFont();
    for (const Case& c : cases) {
        auto text = makeText(c.runs, c.width, font);
        EXPECT_EQ(linesOf(*text), c.lines) << c.what;
    }
}

TEST(TextLayout, ScalesFontUnitsByHeightTruncating) {
    auto font = evenFont();
    font->advanceTable.assign(font->codeTable.size(), 500);
    auto text = Text::newText();
    text->addTextItem(std::make_shared<TextItem>("ab", font, 240, nullptr));
    text->setBounds(Rect(0, 0, 5000, 10));
    auto recs = text->getTextRecords(*font);
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs.elementAt(0)->getAdvance(0), 117);  // 500 * 240 / 1024
    auto* style = dynamic_cast<TextStyleChangeRecord*>(
        text->getLayout()->getLines().elementAt(0)->getRecords().elementAt(0).get());
    ASSERT_TRUE(style);
    EXPECT_EQ(style->getY(), 210);  // 900 * 240 / 1024
}

// Records of at most 127 glyphs, each behind a style record that carries only what changed: a
// run that fills more than one record continues behind a style record that changes nothing.
TEST(TextLayout, RecordsAndStyleRecords) {
    auto font = evenFont();
    auto text = makeText({{std::string(200, 'a')}}, 100000, font);
    text->layout();
    const auto& recs = text->getLayout()->getLines().elementAt(0)->getRecords();
    ASSERT_EQ(recs.size(), 4);
    EXPECT_TRUE(dynamic_cast<TextStyleChangeRecord*>(recs.elementAt(0).get()));
    EXPECT_EQ(dynamic_cast<TextRecord&>(*recs.elementAt(1)).getSize(), 127);
    auto* between = dynamic_cast<TextStyleChangeRecord*>(recs.elementAt(2).get());
    ASSERT_TRUE(between);
    EXPECT_FALSE(between->getFont() || between->getColor());
    EXPECT_EQ(between->getX(), TextStyleChangeRecord::ABSENT);
    EXPECT_EQ(between->getY(), TextStyleChangeRecord::ABSENT);
    EXPECT_EQ(dynamic_cast<TextRecord&>(*recs.elementAt(3)).getSize(), 73);

    auto two = Text::newText();
    two->addTextItem(std::make_shared<TextItem>("ab", font, 1024, std::make_shared<AlphaColor>(AlphaColor::black)));
    // A plain colour in a DefineText2 is written with alpha, opaque.
    two->addTextItem(std::make_shared<TextItem>("cd", font, 1024, std::make_shared<Color>(255, 0, 0)));
    two->addTextItem(std::make_shared<TextItem>("ef", font, 1024, std::make_shared<Color>(255, 0, 0)));
    two->setBounds(Rect(0, 0, 10000, 10));
    two->layout();
    const auto& r2 = two->getLayout()->getLines().elementAt(0)->getRecords();
    ASSERT_EQ(r2.size(), 6);
    auto& first = dynamic_cast<TextStyleChangeRecord&>(*r2.elementAt(0));
    auto& second = dynamic_cast<TextStyleChangeRecord&>(*r2.elementAt(2));
    auto& third = dynamic_cast<TextStyleChangeRecord&>(*r2.elementAt(4));
    EXPECT_TRUE(first.getFont() && first.getColor());
    EXPECT_FALSE(second.getFont());
    ASSERT_TRUE(second.getColor());
    auto* alpha = dynamic_cast<AlphaColor*>(second.getColor().get());
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->getAlpha(), 255);
    EXPECT_EQ(second.getX(), TextStyleChangeRecord::ABSENT);
    EXPECT_FALSE(third.getFont() || third.getColor());
}

// A word that began in a record closed at 127 glyphs cannot be taken back: it is broken where
// it no longer fits, and nothing is lost or repeated.
TEST(TextLayout, WordAcrossAFullRecordIsBrokenNotLost) {
    auto font = evenFont();
    std::string s = std::string(120, 'a') + " " + std::string(20, 'b');
    auto lines = linesOf(*makeText({{s}}, 13000, font));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].chars, std::string(120, 'a') + " " + std::string(9, 'b'));
    EXPECT_EQ(lines[1].chars, std::string(11, 'b'));
}

TEST(TextLayout, BoundsGrowOnlyOrFitByProperty) {
    auto font = evenFont();
    {
        PropertyManager::ScopedFlag mm("com.qe.flash.textBoundsMMStyle", false);
        auto big = makeText({{"ab"}}, 5000, font);
        big->setBounds(Rect(10, 20, 5010, 9020));
        big->layout();
        EXPECT_EQ(big->getRect(), Rect(10, 20, 5010, 9020));
        auto small = makeText({{"abc"}}, 100, font);
        small->layout();  // "a", "b", "c" on three lines of the 100-wide box
        EXPECT_EQ(small->getRect(), Rect(0, 0, 100, 900 + 200 + 900 + 200 + 900 + 200));
    }
    {
        PropertyManager::ScopedFlag mm("com.qe.flash.textBoundsMMStyle", true);
        auto fit = makeText({{"ab", 0, 0, 0, 0, 50}}, 0xFFFFFF, font);
        fit->setBounds(Rect(10, 20, 10 + 0xFFFFFF, 9020));
        fit->layout();
        // Width 200; height the line's ascent and descent without the line spacing.
        EXPECT_EQ(fit->getRect(), Rect(10, 20, 210, 20 + 900 + 200));
    }
}

TEST(TextLayout, SubstitutionThenLayoutOnce) {
    auto font = evenFont();
    auto text = makeText({{"{who}\tthere"}}, 10000, font);
    EXPECT_FALSE(text->isConstant());
    StandardContext ctx;
    ctx.setValue("who", "hi");
    text->apply(ctx);
    EXPECT_EQ(linesOf(*text), (std::vector<Line>{{0, 900, "hi there"}}));
    // Laid out once: a second substitution changes nothing.
    ctx.setValue("who", "bye");
    text->apply(ctx);
    EXPECT_EQ(linesOf(*text), (std::vector<Line>{{0, 900, "hi there"}}));
}

TEST(TextLayout, TextWithoutRunsFails) {
    auto text = Text::newText();
    try {
        text->layout();
        FAIL() << "laid out without runs";
    } catch (const QEException& e) {
        EXPECT_EQ(e.getMessageKey(), "indexOutOfRange");
    }
}

// A run without a font (the generator's tree texts may have none) draws nothing but still takes
// its line; the text is written without glyph records.
TEST(TextLayout, RunWithoutFontDrawsNothing) {
    auto text = Text::newText();
    auto item = std::make_shared<TextItem>(std::string("ab\r\ncd"), nullptr, 240, nullptr);
    item->linesp = 40;
    text->addTextItem(item);
    text->setBounds(Rect(0, 0, 1000, 10));
    text->layout();
    for (const auto& line : text->getLayout()->getLines()) EXPECT_EQ(line->getRecords().size(), 0);
    EXPECT_EQ(text->getRect(), Rect(0, 0, 1000, 40));
}

// Lines broken at blanks keep a word whole with its quotes and stops, which the layout's own wrap
// moves on by letters only; laid out again, the result wraps nowhere else.
TEST(TextLayout, BreakingAtBlanksKeepsWordsWhole) {
    struct Case {
        const char* what;
        RunSpec run;
        int width;
        std::string broken;
        std::vector<std::string> laidOut;
    };
    const std::vector<Case> cases = {
        {"quotes stay with their word", {"ab \"cd\" ef"}, 600, "ab\n\"cd\"\nef", {"ab", "\"cd\"", "ef"}},
        {"a stop stays with its word", {"ab cd. ef"}, 550, "ab\ncd.\nef", {"ab", "cd.", "ef"}},
        {"what fits stays on one line", {"ab cd"}, 500, "ab cd", {"ab cd"}},
        {"blanks at a break go", {"ab   cd"}, 300, "ab\ncd", {"ab", "cd"}},
        {"blanks past the end go", {"abc   "}, 300, "abc", {"abc"}},
        {"blanks that fit stay", {"ab "}, 300, "ab ", {"ab "}},
        {"a word wider than a line has its own",
         {"a abcdefgh b"},
         300,
         "a\nabcdefgh\nb",
         {"a", "abc", "def", "gh", "b"}},
        {"breaks of the text stay", {"ab\r\ncd ef"}, 500, "ab\r\ncd ef", {"ab", "cd ef"}},
        {"margins and indent narrow every line", {"ab cd", 0, 100, 100}, 600, "ab\ncd", {"ab", "cd"}},
    };
    auto font = evenFont();
    for (const Case& c : cases) {
        TextItem item(c.run.text, font, 1024, std::make_shared<AlphaColor>(AlphaColor::black));
        item.indent = c.run.indent;
        item.marginleft = c.run.marginleft;
        EXPECT_EQ(TextLayout::breakAtBlanks(item, c.width), c.broken) << c.what;
        RunSpec broken = c.run;
        broken.text = c.broken;
        auto text = makeText({broken}, c.width, font);
        std::vector<std::string> chars;
        for (const Line& l : linesOf(*text)) chars.push_back(l.chars);
        EXPECT_EQ(chars, c.laidOut) << c.what;
    }
    TextItem fontless(std::string("ab cd"), nullptr, 1024, std::make_shared<AlphaColor>(AlphaColor::black));
    EXPECT_EQ(TextLayout::breakAtBlanks(fontless, 100), "ab cd");
}
