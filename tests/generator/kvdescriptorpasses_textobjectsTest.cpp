#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "BuildDir.h"
#include "flash/util/PropertyManager.h"
#include "generator/GenerationFixture.h"
#include "generator/MovieView.h"
#include "generator/kvgenerate.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/SwfCheck.h"

namespace {

using velumo_test::Bytes;
using velumo_test::TagList;

using generatortest::contains;
using generatortest::movieview;
using generatortest::readFile;

class TextObjectsTest : public generatortest::GenerationTest {
protected:
    void writeTemplate(bool marker) const { useTemplate(generatortest::templateMovie({.marker = marker})); }
};

const std::string kFontsAndSizes =
    "f0=_arial\r\nf0_GS=3\r\nf1=_TimesRoman\r\nf1_GS=3\r\nf2= "
    "_courier\r\nf2_GS=3\r\ns=12\r\ns_GS=4\r\nbig=20\r\nbig_GS=4\r\n"
    "a0=0\r\na0_GS=5\r\na1=1\r\na1_GS=5\r\na2=2\r\na2_GS=5\r\n";

// One text in each system font and alignment, the no-line-ending field, and the flags M and A.
TEST_F(TextObjectsTest, TextsInEverySystemFontAlignmentAndFlag) {
    kvgenerate g;
    movieview m(generate(g, kFontsAndSizes +
                                "left=Hello|World\r\nleft_GS=2;f0;s;a0\r\nright=Hello\r\nright_GS=2;f1;s;a1\r\n"
                                "centre=Hi\r\ncentre_GS=2;f2;big;a2\r\njoined=One|Two\r\njoined_GS=2;f0;s;a0;1\r\n"
                                "fit=Fit\r\nfit_GS=2;f0;s;a0;0;m\r\narray=x|y||z\r\narray_GS=2;f0;s;a0;0;a\r\n"
                                "gap=One||Three\r\ngap_GS=2;f0;s;a0\r\n"));
    ASSERT_TRUE(m.result.ok) << m.result.error;
    EXPECT_FALSE(flash::PropertyManager::textMMStyle());

    // The three system fonts in their order.
    std::vector<std::string> systemFonts;
    for (std::size_t at = 0; (at = g.log.find("log : Found system font : ", at)) != std::string::npos;) {
        at += 26;
        systemFonts.push_back(g.log.substr(at, g.log.find('\r', at) - at));
    }
    ASSERT_EQ(systemFonts.size(), 3u) << g.log;

    const Json& left = m.textOf(m.clipIn(m.area(), "left"));
    EXPECT_EQ(m.lines(left), (std::vector<std::string>{"Hello", "World"}));
    EXPECT_EQ(m.fontName(left), systemFonts[0]);
    const Json& first = left["records"][0];
    EXPECT_EQ(first["fontSize"].integer(), 240);
    EXPECT_EQ(first["color"]["a"].integer(), 255);
    EXPECT_EQ(first["color"]["r"].integer() + first["color"]["g"].integer() + first["color"]["b"].integer(), 0);
    EXPECT_EQ(first["offsetX"].integer(), 0);
    // Without M the box only grows: the movie's width stays.
    EXPECT_EQ(left["bounds"]["xMax"].integer(), 11000);

    const Json& right = m.textOf(m.clipIn(m.area(), "right"));
    EXPECT_EQ(m.fontName(right), systemFonts[1]);
    EXPECT_EQ(right["records"][0]["offsetX"].integer() + movieview::width(right["records"][0]), 11000);

    const Json& centre = m.textOf(m.clipIn(m.area(), "centre"));
    EXPECT_EQ(m.fontName(centre), systemFonts[2]);
    EXPECT_EQ(centre["records"][0]["fontSize"].integer(), 400);
    EXPECT_EQ(centre["records"][0]["offsetX"].integer(), (11000 - movieview::width(centre["records"][0])) / 2);

    EXPECT_EQ(m.lines(m.textOf(m.clipIn(m.area(), "joined"))), std::vector<std::string>{"OneTwo"});

    // A double bar leaves a line holding one blank; the box grows to the three lines.
    const Json& gap = m.textOf(m.clipIn(m.area(), "gap"));
    EXPECT_EQ(m.lines(gap), (std::vector<std::string>{"One", " ", "Three"}));
    EXPECT_GE(gap["bounds"]["yMax"].integer(), 3 * 240);

    // M: the box fits the text.
    const Json& fit = m.textOf(m.clipIn(m.area(), "fit"));
    EXPECT_EQ(fit["bounds"]["xMax"].integer(), movieview::width(fit["records"][0]));
    EXPECT_LT(fit["bounds"]["xMax"].integer(), 11000);

    // A: the lines become an array and the clip stays empty.
    const Json& arrayClip = m.clipIn(m.area(), "array");
    EXPECT_EQ(arrayClip["type"].str(), "DefineSprite");
    EXPECT_EQ(movieview::frame(arrayClip["tags"], 0).size(), 0u);
    EXPECT_EQ(m.arrays(),
              (std::vector<std::string>{"array", "Array", "array", "x", "array", "y", "array", " ", "array", "z"}));

    for (const char* line :
         {"log : Found one text : Hello|World", "log : Added text items to left", "log : Replaced double pipes...",
          "log : Found array texts...", "log : Text created correctly...", "log : boundswidth : 11000"})
        EXPECT_TRUE(contains(g.log, line)) << line << g.log;
}

TEST_F(TextObjectsTest, BooksLineClipsTreesPathsWidthsAndCutting) {
    kvgenerate g;
    movieview m(generate(
        g, kFontsAndSizes +
               "book=Hello{World}|Bye\r\nbook_GS=6;pages:1;-;f0;s;a0\r\n"
               "news=Hello{World}|Bye\r\nnews_GS=6;pages;A;f0;s;a0\r\n"
               "row=One|Two|Three\r\nrow_GS=8;f0;s;a0;pages;5;1;M\r\nwide=Wide\r\nwide_GS=8;f0;s;a0;pages;9;0;MA\r\n"
               "menu_1=Find\r\nmenu_1/2=Open\r\nmenu_GS=9;f0;s;a0\r\n"
               "tree_1=Alpha\r\ntree_1/2=Beta\r\ntree_GS=10;f0;s;a0;f\r\n"
               "list_1=Gamma\r\nlist_GS=10;f0;s;a0;A\r\n"
               "at=Top|Bottom\r\nat_GS=20;pages:1;7;1;s;f0;s;a0\r\n"
               "widths_GS=14;f0;s\r\ncut_GS=22\r\n"));
    ASSERT_TRUE(m.result.ok) << m.result.error;
    EXPECT_FALSE(contains(g.log, "log : Had an exception on creation of objects")) << g.log;
    const Json& pages = m.clip("pages");

    // Type 6 in frame 1 of "pages", type 20 there too after it was removed from depth 7.
    const auto frame1 = movieview::frame(pages["tags"], 1);
    std::vector<std::string> placed;
    for (const Json* t : frame1)
        placed.push_back((*t)["type"].str() + ":" + (*t)["name"].str() + ":" + std::to_string((*t)["depth"].integer()));
    // In the table's order: "at" is visited before "book".
    EXPECT_EQ(placed, (std::vector<std::string>{"RemoveObject::7", "PlaceObject:at:7", "PlaceObject:book0:0",
                                                "PlaceObject:book1:0"}));
    EXPECT_EQ(m.lines(m.textOf(m.clipIn(pages, "book0"))), (std::vector<std::string>{"Hello", "World"}));
    EXPECT_EQ(m.lines(m.textOf(m.clipIn(pages, "book1"))), std::vector<std::string>{"Bye"});
    // S: no line endings, so one line.
    EXPECT_EQ(m.lines(m.textOf(m.clipIn(pages, "at"))), std::vector<std::string>{"TopBottom"});

    // Type 8 in frame 0: each line replaces its depth when asked.
    placed.clear();
    for (const Json* t : movieview::frame(pages["tags"], 0))
        placed.push_back((*t)["type"].str() + ":" + (*t)["name"].str() + ":" + std::to_string((*t)["depth"].integer()));
    EXPECT_EQ(placed, (std::vector<std::string>{"RemoveObject::5", "PlaceObject:row0:5", "RemoveObject::6",
                                                "PlaceObject:row1:6", "RemoveObject::7", "PlaceObject:row2:7",
                                                "PlaceObject:wide0:9"}));
    const Json& row = m.textOf(m.clipIn(pages, "row2"));
    EXPECT_EQ(m.lines(row), std::vector<std::string>{"Three"});
    // Only the exact "M" fits the box to the text.
    EXPECT_EQ(row["bounds"]["xMax"].integer(), movieview::width(row["records"][0]));
    EXPECT_EQ(m.textOf(m.clipIn(pages, "wide0"))["bounds"]["xMax"].integer(), 11000);

    // Types 9 and 10 (F drops the character after the prefix).
    EXPECT_EQ(m.lines(m.textOf(m.clipIn(m.area(), "menu_1/2"))), std::vector<std::string>{"Open"});
    EXPECT_EQ(m.lines(m.textOf(m.clipIn(m.area(), "tree1/2"))), std::vector<std::string>{"Beta"});
    EXPECT_EQ(m.lines(m.textOf(m.clipIn(m.area(), "tree1"))), std::vector<std::string>{"Alpha"});

    // Arrays in visiting order; the alphabet widths cover every measured character.
    const std::vector<std::string> arrays = m.arrays();
    const auto has = [&](const std::vector<std::string>& run) {
        return std::search(arrays.begin(), arrays.end(), run.begin(), run.end()) != arrays.end();
    };
    EXPECT_TRUE(has({"news0", "Array", "news0", "Hello", "news0", "World"})) << testing::PrintToString(arrays);
    EXPECT_TRUE(has({"news1", "Array", "news1", "Bye", "news", "news1"}));
    EXPECT_TRUE(has({"list", "Array", "list", "list_1", "list", "Gamma"}));
    EXPECT_TRUE(has({"alphabetwidths", "Array", "alphabetwidths"})) << testing::PrintToString(arrays);

    // Tree texts of type 9 are not measured, so cutting leaves their own letters without an
    // outline: "F" of "Find" is drawn with the space's (empty) outline, "O" keeps its own.
    const Json& menuText = m.textOf(m.clipIn(m.area(), "menu_1"));
    const Json& font = *m.defs.at(menuText["records"][0]["fontId"].integer());
    const auto glyphOf = [&](char ch) -> const Json& {
        const Json& codes = font["codeUnits"];
        for (std::size_t i = 0; i < codes.size(); ++i)
            if (codes[i].integer() == static_cast<unsigned char>(ch)) return font["glyphs"][i];
        static const Json none;
        return none;
    };
    EXPECT_EQ(glyphOf('F')["records"].size(), 0u);
    EXPECT_GT(glyphOf('O')["records"].size(), 0u);

    for (const char* line :
         {"log : Found 2 textbook text...", "log : Adding text item...", "log : Textbook text added correctly...",
          "log : Found multiple text : Two", "log : Found tree texts : Gamma", "log : Found tree texts : Beta",
          "log : Creating alphabet finished...", "log : Cutting font size for f0..."})
        EXPECT_TRUE(contains(g.log, line)) << line << g.log;
}

// An object that cannot be made fails the generation: the log says why, the user gets the
// error and no movie is written.
TEST_F(TextObjectsTest, MissingFontsSizesAndPathsAndCharactersTheFontLacks) {
    const struct {
        const char* title;
        std::string generated;
        const char* logLine;
    } failures[] = {
        {"a font that is not there", "a=Hi\r\na_GS=2;nofont;s;a0\r\nb=x\r\nb_GS=2;f0;nosize;a0\r\n",
         "log : Error! could not find font : nofont"},
        {"a path that names nothing", "a=Hi\r\na_GS=20;nowhere;1;0;-;f0;s;a0\r\n", "nowhere"},
        {"a font file that is not there", "f=nothere.fft\r\nf_GS=3\r\n", "log : Loading font nothere.fft"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.title);
        kvgenerate g;
        EXPECT_THROW(generate(g, kFontsAndSizes + c.generated), std::exception);
        EXPECT_NE(g.log.find(c.logLine), std::string::npos) << g.log;
        EXPECT_NE(g.log.find("log : Had an exception on creation of objects : "), std::string::npos) << g.log;
        EXPECT_FALSE(std::filesystem::exists(system.file("projects/out.swf")));
    }
    {
        // Tree texts without flags log nothing, not even a missing font; their clips stay empty.
        kvgenerate g;
        movieview m(generate(g, kFontsAndSizes + "menu_1=Find\r\nmenu_GS=9;nofont;s;a0\r\n"));
        EXPECT_FALSE(contains(g.log, "could not find font")) << g.log;
        EXPECT_EQ(g.log.find("log : Had an exception on creation of objects"), std::string::npos) << g.log;
        EXPECT_EQ(movieview::frame(m.clipIn(m.area(), "menu_1")["tags"], 0).size(), 0u);
    }
    {
        // Code 7 has no glyph: the written font carries it with the space's outline, and every
        // glyph index stays inside the font's table.
        kvgenerate g;
        movieview m(generate(g, kFontsAndSizes + "a=A\x07"
                                                 "B\r\na_GS=2;f0;s;a0\r\n"));
        EXPECT_EQ(m.lines(m.textOf(m.clipIn(m.area(), "a"))), std::vector<std::string>{"A\x07"
                                                                                       "B"});
    }
}

// In a template, texts of the effect data come out as typed, braces and all.
TEST_F(TextObjectsTest, TemplateProcessingKeepsUserTexts) {
    writeTemplate(true);
    kvgenerate g;
    const std::string data = kFontsAndSizes + "t={x}|a{b\r\nt_GS=2;f0;s;a0\r\nm_1={x}\r\nm_GS=9;f0;s;a0\r\n";
    movieview m(generate(g, data));
    ASSERT_TRUE(m.result.ok);
    EXPECT_EQ(m.lines(m.textOf(m.clipIn(m.area(), "t"))), (std::vector<std::string>{"{x}", "a{b"}));
    EXPECT_EQ(m.lines(m.textOf(m.clipIn(m.area(), "m_1"))), std::vector<std::string>{"{x}"});
}
// Converted fonts from the data folder, the value tables, and the types built elsewhere, which
// are logged and skipped without stopping the others.
TEST_F(TextObjectsTest, DataFolderFontsValuesAndTypesNotBuiltHere) {
    system.write("projects/DejaVuSans.fft", readFile(std::string(VELUMO_BUILD_DIR) + "/system/fonts/DejaVuSans.fft"));
    kvgenerate g;
    movieview m(generate(
        g, kFontsAndSizes +
               "ext= DejaVuSans.fft\r\next_GS=3\r\nq=150\r\nq_GS=12\r\nn=5\r\nn_GS=15\r\n"
               "v=hello\r\nv_GS=16\r\npic=x.jpg\r\npic_GS=7;q\r\nfield=x\r\nfield_GS=13;ext;s;a0\r\n"
               "t=Hi\r\nt_GS=2;ext;s;a0\r\nnone=\r\nnone_GS=2;f0;s;a0\r\nbars=||\r\nbars_GS=20;pages;1;0;-;f0;s;a0\r\n"
               "book={}|x\r\nbook_GS=6;pages;-;f0;s;a0\r\n"));
    ASSERT_TRUE(m.result.ok);
    EXPECT_EQ(m.fontName(m.textOf(m.clipIn(m.area(), "t"))), "DejaVu Sans");
    // Values without lines leave their clips empty and end nothing.
    EXPECT_EQ(g.log.find("log : Had an exception on creation of objects"), std::string::npos) << g.log;
    EXPECT_EQ(movieview::frame(m.clipIn(m.area(), "none")["tags"], 0).size(), 0u);
    EXPECT_EQ(m.lines(m.textOf(m.clipIn(m.clip("pages"), "book1"))), std::vector<std::string>{"x"});
    for (const char* line : {"log : Loading font DejaVuSans.fft", "log : Loading font DejaVuSans.fft successful...",
                             "log : Found compression ratio : 99", "log : Found integer variable : 5",
                             "log : Found string variable : v = hello", "log : Found one image : x.jpg",
                             "log : Text field : x added correctly.", "log : Text created correctly..."})
        EXPECT_TRUE(contains(g.log, line)) << line << g.log;
}

// Two font parameters naming one converted font file give one font: the movie carries it once,
// with the characters of both texts.
TEST_F(TextObjectsTest, TwoFontParametersOfOneFileWriteOneFont) {
    system.write("projects/DejaVuSans.fft", readFile(std::string(VELUMO_BUILD_DIR) + "/system/fonts/DejaVuSans.fft"));
    kvgenerate g;
    movieview m(generate(g, kFontsAndSizes + "one=DejaVuSans.fft\r\none_GS=3\r\ntwo=DejaVuSans.fft\r\ntwo_GS=3\r\n"
                                             "t=ab\r\nt_GS=2;one;s;a0\r\nu=yz\r\nu_GS=2;two;s;a0\r\n"));
    ASSERT_TRUE(m.result.ok);
    int fonts = 0;
    for (const auto& t : m.result.tags().items())
        fonts += t["type"].str() == "DefineFont" && t["fontName"].str() == "DejaVu Sans";
    EXPECT_EQ(fonts, 1) << m.result.json;
    EXPECT_EQ(m.lines(m.textOf(m.clipIn(m.area(), "t"))), std::vector<std::string>{"ab"});
    EXPECT_EQ(m.lines(m.textOf(m.clipIn(m.area(), "u"))), std::vector<std::string>{"yz"});
}

}  // namespace

// Type 10 with O: every entry's text wrapped to the movie's width less the margins, drawn as one
// shape in a clip exported under the entry's name and listed in an array; with a line distance,
// the clip is as high as its lines. The array of A stays as it was; without A there is no array
// of texts and no placed clip.
TEST_F(TextObjectsTest, OutlinedTreeTextsAreExportedShapesOfTheirLines) {
    kvgenerate g;
    movieview m(generate(g, kFontsAndSizes + "width=100\r\n"
                                             "news_1=Alpha beta gamma delta epsilon\r\nnews_2=Omega\r\n"
                                             "news_GS=10;f0;s;a0;AO;10;130\r\n"
                                             "plain_1=Zeta\r\nplain_GS=10;f0;big;a0;o\r\n"));
    ASSERT_TRUE(m.result.ok) << m.result.error;
    std::map<std::string, long long> exported;
    for (const Json& t : m.result.tags().items())
        if (t["type"].str() == "ExportAssets")
            for (const Json& a : t["assets"].items()) exported[a["name"].str()] = a["id"].integer();
    const auto shapeOf = [&](const std::string& name) -> const Json& {
        static const Json none;
        if (!exported.contains(name)) return none;
        const auto placed = m.placedDefs(*m.defs.at(exported.at(name)), 0);
        return placed.size() == 1 ? *placed[0] : none;
    };
    // 12 points at 130 percent: lines 16 pixels apart. "Alpha beta gamma delta epsilon" needs
    // more than one line of 80 pixels.
    for (const auto& [name, lines] : std::map<std::string, int>{{"news_1", 3}, {"news_2", 1}}) {
        const Json& shape = shapeOf(name);
        ASSERT_EQ(shape["type"].str(), "DefineShape") << name;
        EXPECT_EQ(shape["bounds"]["yMax"].integer(), lines * 16 * 20) << name;
        EXPECT_EQ(shape["bounds"]["xMax"].integer(), 80 * 20) << name;
        EXPECT_GT(shape["shape"]["records"].size(), 10u) << name;
    }
    // Without a distance the clip is as high as the text (one line of 20 points).
    const Json& plain = shapeOf("plain_1");
    ASSERT_EQ(plain["type"].str(), "DefineShape");
    EXPECT_GT(plain["bounds"]["yMax"].integer(), 18 * 20);
    EXPECT_LT(plain["bounds"]["yMax"].integer(), 26 * 20);

    const std::vector<std::string> arrays = m.arrays();
    const auto has = [&](const std::vector<std::string>& run) {
        return std::search(arrays.begin(), arrays.end(), run.begin(), run.end()) != arrays.end();
    };
    EXPECT_TRUE(has({"news", "Array", "news", "news_1"})) << testing::PrintToString(arrays);
    EXPECT_TRUE(has({"newsoutlines", "Array", "newsoutlines", "news_1", "newsoutlines", "news_2"}));
    EXPECT_TRUE(has({"plainoutlines", "Array", "plainoutlines", "plain_1"}));
    EXPECT_FALSE(has({"plain", "Array"}));
    EXPECT_EQ(movieview::named(m.area()["tags"], "plain_1"), nullptr);
    EXPECT_TRUE(contains(g.log, "log : Outlined tree text : Alpha beta gamma delta epsilon")) << g.log;
}
