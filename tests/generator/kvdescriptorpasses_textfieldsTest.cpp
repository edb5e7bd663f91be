/*
 * Checks that generator descriptors of types 13, 17, 18, 11 and 19 create or change text fields
 * and static texts in a template movie, and write the structure dump. SetUp installs the movie
 * from templateMovie, so every descriptor can resolve paths such as "designed" against its clips.
 * Each test calls the fixture's generate with the shared kTables lines in front of its own
 * descriptor lines. It then looks up placed objects through movieview (placedIn, placedDefs) and
 * searches the generator log for expected lines.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Script.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/Text.h"
#include "flash/api/text/TextField.h"
#include "flash/api/text/TextItem.h"
#include "generator/GenerationFixture.h"
#include "generator/MovieView.h"
#include "generator/kvgenerate.h"
#include "generator/kvstructuredump.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/SwfCheck.h"

namespace {

using namespace velumo_test;
using generatortest::contains;
using generatortest::movieview;

// DefineEditText: font 10 at 240 twips, layout (margins 5 and 6, indent 7, leading 8), text.
Bytes editText(int id, const std::string& var, const std::string& text) {
    // cat joins the fields in this order, so the reader sees id, bounds, flag word, font id,
    // height, one zero byte, the four layout values and two NUL-ended strings. Moving any field
    // shifts all later ones. ChangersOfFieldsAndTexts relies on marginLeft 5 and leading 8
    // surviving a change.
    return cat({u16(id), rect20(), u16(0x2081), u16(10), u16(240), u8(0), u16(5), u16(6), u16(7), u16(8), strz(var),
                strz(text)});
}

// A template: "moviearea" and "variableholder", and "designed" (two frames): frame 0 holds the
// texts t0, a shape, t1, t2 and the field "first"; frame 1 the field "second".
Bytes templateMovie() {
    // "one" is a one-frame body shared by the "moviearea" and "variableholder" sprites; "designed"
    // gets two frames from its two showFrame calls.
    TagList one, designed;
    one.showFrame().end();
    // Depths 1 to 5 fix the order that ChangersOfFieldsAndTexts indexes: frame0[0] is t0, [1] the
    // shape, [2] and [3] the unnamed texts 12 and 13, and [4] the field "first".
    designed.place2(11, 1, "t0").place(14, 2).place(12, 3).place(13, 4).place2(15, 5, "first").showFrame();
    // Field 16 sits alone in frame 1, so only a changer that reaches frame 1 can rename its
    // variable.
    designed.place2(16, 6, "second").showFrame().end();
    TagList tags;
    // Font 10 is defined ahead of the texts and fields that reference it by id.
    tags.templateMarker().font2(10);
    // Texts 11, 12 and 13 carry one, two and three characters; the dump test finds "A" and "AA"
    // again.
    tags.text(11, 10).genText(11, 10, "A").text(12, 10).genText(12, 10, "AA").text(13, 10).genText(13, 10, "AAA");
    // Tag 37 carries the raw editText bytes, so fields 15 and 16 start with the variables oldvar
    // and var2.
    tags.shape(14).tag(37, editText(15, "oldvar", "old")).tag(37, editText(16, "var2", "two"));
    tags.sprite(1, 1, one).sprite(2, 1, one).sprite(3, 2, designed);
    tags.place2(1, 1, "moviearea").place2(2, 2, "variableholder").place2(3, 3, "designed");
    return tags.showFrame().end().movie(1, 5);
}

// Each name=value line is followed by name_GS giving its kind. Descriptors then refer to these
// values by name: s=12 becomes a height of 240 twips and big=20 becomes 400. The integer "red" is
// used as a colour, which ChangersOfFieldsAndTexts reads back as a red part of 255.
const std::string kTables =
    "f0=_arial\r\nf0_GS=3\r\nf1=_courier\r\nf1_GS=3\r\ns=12\r\ns_GS=4\r\nbig=20\r\nbig_GS=4\r\na0=0\r\na0_GS=5\r\n"
    "a1=1\r\na1_GS=5\r\na2=2\r\na2_GS=5\r\nred=16711680\r\nred_GS=15\r\nnewvar=myvar\r\nnewvar_GS=16\r\n"
    "hello=Hi there\r\nhello_GS=16\r\n";

class TextFieldsTest : public generatortest::GenerationTest {
protected:
    void SetUp() override {
        GenerationTest::SetUp();
        // Runs after the base SetUp, so each test starts from this template.
        useTemplate(templateMovie());
    }

    // The generation after the tables of kTables.
    SwfCheck::Result generate(kvgenerate& g, const std::string& generated) const {
        // kTables goes first so that descriptor lines can name f0, s, a2 and the others.
        SwfCheck::Result result = GenerationTest::generate(g, kTables + generated);
        // Checked even when the caller only asserts result.ok, so a creation exception that was
        // caught and logged still fails the test.
        EXPECT_EQ(g.log.find("log : Had an exception on creation of objects"), std::string::npos) << g.log;
        return result;
    }
};

}  // namespace

// Type 13: a field with the value's lines as its text, its box 1.25 font heights per line, and
// the flag word of field 7.
TEST_F(TextFieldsTest, NewTextFields) {
    kvgenerate g;
    // "field" names no clip and so lands in "moviearea"; "ro" and "rw" go into "designed" at
    // depths 9 and 8. empty_GS has no value line and only logs the empty-field message.
    movieview m(generate(g,
                         "field=Line1|Line2\r\nfield_GS=13;f0;s;a2\r\n"
                         "ro=x{y}\r\nro_GS=13;f0;s;a0;designed;9;0;w\r\n"
                         "rw=z\r\nrw_GS=13;f0;s;a0;designed;8;1;RMSPOV;name\r\nempty_GS=13;f0;s;a0\r\n"));
    ASSERT_TRUE(m.result.ok);
    const Json& area = m.placedIn(m.result.tags(), "moviearea");
    // The first definition placed in frame 0 of the field's own clip is the text field itself.
    const Json& field = *m.placedDefs(m.placedIn(area["tags"], "field"), 0).at(0);
    ASSERT_EQ(field["type"].str(), "DefineDynamicText") << m.result.json;
    // Each "|" piece becomes a line ending in "\r\n".
    EXPECT_EQ(field["text"].str(), "Line1\r\nLine2\r\n");
    // With no name argument, the variable is "text".
    EXPECT_EQ(field["variableName"].str(), "text");
    EXPECT_EQ(field["bounds"]["xMax"].integer(), 11000);
    // Two lines at 1.25 times 240 twips give 2 × 300 = 600.
    EXPECT_EQ(field["bounds"]["yMax"].integer(), 600);
    EXPECT_EQ(field["fontSize"].integer(), 240);
    // Descriptor a2 refers to the value 2.
    EXPECT_EQ(field["align"].integer(), 2);
    EXPECT_EQ(field["color"]["a"].integer(), 255);
    EXPECT_FALSE(field["readonly"].boolean());
    EXPECT_FALSE(field["noSelect"].boolean());

    const Json& designed = m.placedIn(m.result.tags(), "designed");
    const Json& ro = *m.placedDefs(m.placedIn(designed["tags"], "ro"), 0).at(0);
    // Braces in a field's value are kept as they are.
    EXPECT_EQ(ro["text"].str(), "x{y}\r\n");
    EXPECT_TRUE(ro["readonly"].boolean());
    EXPECT_TRUE(ro["noSelect"].boolean());
    EXPECT_TRUE(ro["wordWrap"].boolean());
    EXPECT_FALSE(ro["multiline"].boolean());

    const Json& rw = *m.placedDefs(m.placedIn(designed["tags"], "rw"), 0).at(0);
    EXPECT_EQ(rw["variableName"].str(), "name");
    EXPECT_FALSE(rw["readonly"].boolean());
    EXPECT_FALSE(rw["noSelect"].boolean());
    EXPECT_TRUE(rw["multiline"].boolean());
    EXPECT_TRUE(rw["password"].boolean());
    EXPECT_TRUE(rw["useGlyphFont"].boolean());
    // Outlines bring the whole font.
    EXPECT_GT((*m.defs.at(rw["fontId"].integer()))["glyphs"].size(), 26u);

    for (const char* line :
         {"log : Found one text field : Line1|Line2", "log : Text field : Line1|Line2 added correctly.",
          "log : Found one text field, but it was empty..."})
        EXPECT_TRUE(contains(g.log, line)) << line << g.log;
}

// Types 17 and 18 change the template's fields; 11 the second static text only.
TEST_F(TextFieldsTest, ChangersOfFieldsAndTexts) {
    kvgenerate g;
    // FCVAT takes its arguments in order: f1, big, red, newvar, a1, hello. Line tc changes only
    // text number 1 among designed's texts (t0 is 0), with SC taking big and red.
    movieview m(generate(g,
                         "fc_GS=17;designed;0;FCVAT;f1;big;red;newvar;a1;hello\r\n"
                         "tc_GS=11;designed;1;SC;big;red\r\n"
                         "other=second\r\nother_GS=16\r\nmf_GS=18;designed:1;-1;IOV;other\r\n"));
    ASSERT_TRUE(m.result.ok);
    const Json& designed = m.placedIn(m.result.tags(), "designed");
    const auto frame0 = m.placedDefs(designed, 0);
    // Changes replace definitions in place, so frame 0 still holds five.
    ASSERT_EQ(frame0.size(), 5u);
    const Json& first = *frame0[4];
    ASSERT_EQ(first["type"].str(), "DefineDynamicText");
    EXPECT_EQ(first["text"].str(), "Hi there");
    EXPECT_EQ(first["variableName"].str(), "myvar");
    // big = 20, and 20 × 20 = 400 twips.
    EXPECT_EQ(first["fontSize"].integer(), 400);
    EXPECT_EQ(first["color"]["r"].integer(), 255);
    EXPECT_EQ(first["color"]["a"].integer(), 255);
    EXPECT_EQ(first["align"].integer(), 1);
    EXPECT_EQ(first["marginLeft"].integer(), 5);
    EXPECT_EQ(first["leading"].integer(), 8);
    EXPECT_EQ(first["bounds"]["yMin"].integer(), 0);
    // yMax above 400 shows the box grew to fit the new height.
    EXPECT_GT(first["bounds"]["yMax"].integer(), 400);
    // f1 yields a font id different from font 10, which t0 uses.
    EXPECT_NE(first["fontId"].integer(), (*frame0[0])["records"][0]["fontId"].integer());

    // Only t1 takes the new size and colour.
    std::vector<long long> sizes;
    // Indexes 0, 2 and 3 skip the shape at 1 and the field at 4.
    for (int i : {0, 2, 3}) sizes.push_back((*frame0[static_cast<size_t>(i)])["records"][0]["fontSize"].integer());
    EXPECT_EQ(sizes, (std::vector<long long>{240, 400, 240}));
    EXPECT_EQ((*frame0[2])["records"][0]["color"]["r"].integer(), 255);

    // Type 18 with I (fields) and O (texts, which take no change from V) on every frame.
    const auto frame1 = m.placedDefs(designed, 1);
    ASSERT_EQ(frame1.size(), 1u);
    // V took the string "second" from the "other" line.
    EXPECT_EQ((*frame1[0])["variableName"].str(), "second");
    for (const char* line :
         {"log : Found a changer for a dynamic text field object...", "log : Found path to Text Field...",
          "log : Text Field changed properly...", "log : Found a changer for a text object...",
          "log : Found path to Text Object...", "log : Text changed properly...",
          "log : Found a multiple frames dynamic text field or text object changer...",
          "log : Found path to Text Field or Text...", "log : Found 2 frames for modification..."})
        EXPECT_TRUE(contains(g.log, line)) << line << g.log;
}

// A key without its entry: the letter is logged and the next letter reads the same field.
// Paths that name nothing and frames without texts are warnings only.
TEST_F(TextFieldsTest, ChangerErrorsAndMisses) {
    kvgenerate g;
    // C finds "hello", which is not a colour, and logs the error. T then reads the same "hello"
    // and sets the text. Lines none, miss, clip and t each produce only a warning.
    movieview m(generate(g,
                         "fc_GS=17;designed;0;CT;hello\r\nnone_GS=17;nowhere;0;T;hello\r\n"
                         "miss_GS=17;designed:1;3;T;hello\r\nclip_GS=18;nowhere;0;IO\r\nt_GS=11;nowhere;0;S;big\r\n"));
    ASSERT_TRUE(m.result.ok);
    const Json& first = *m.placedDefs(m.placedIn(m.result.tags(), "designed"), 0).at(4);
    EXPECT_EQ(first["text"].str(), "Hi there");
    // The failed C leaves no colour key on the field.
    EXPECT_FALSE(first.has("color"));
    for (const char* line :
         {"log : Error when parsing generator string for dynamic text field changer at : C",
          "log : Warning, did not find path to Text Field...", "log : Warning, did not find Text field...",
          "log : Warning, did not find path to Text Field or Text...",
          "log : Warning, did not find path to Text Object..."})
        EXPECT_TRUE(contains(g.log, line)) << line << g.log;
}

// Type 19: one dump per generator, whatever the number of descriptors. Shapes read from the
// template give no line.
TEST_F(TextFieldsTest, StructureDumpIsWrittenOnce) {
    kvgenerate g;
    movieview m(generate(g, "dump_GS=19\r\nagain_GS=19\r\n"));
    ASSERT_TRUE(m.result.ok);
    size_t pairs = 0;
    // Starting the next search one past each match counts every occurrence of the two-line pair.
    for (size_t at = 0;
         (at = g.log.find("log : Creating structure file at personal folder...\r\nlog : Structure file created...\r\n",
                          at)) != std::string::npos;
         ++at)
        ++pairs;
    EXPECT_EQ(pairs, 2u) << g.log;
    const std::string dump = system.read("projects/demo_struct.txt");
    // rfind from position 0 returns 0 only when the dump starts with this text.
    EXPECT_EQ(
        dump.rfind(
            "**** FLASH FILE STRUCTURE FOR demo****\r\nMain Scene : Frame 0\r\n Instance \"moviearea\" of MovieClip "
            "numberofframes=1 inframe=0 frameposition=0\r\n",
            0),
        0u)
        << dump;
    for (const char* line :
         {" Instance \"designed\" of MovieClip numberofframes=2 inframe=0 frameposition=2\r\n"
          "  Instance \"t0\" of Text value=\"A\" font=\"Arial\" height=\"240\"\r\n"
          "  Instance of Text value=\"AA\" font=\"Arial\" height=\"240\"\r\n",
          "  Instance \"first\" of TextField value=\"old\" varname=\"oldvar\" font=\"Arial\" height=\"240\"\r\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << dump;
    // The end line plus its leading CR LF is 2 + 34 = 36 characters.
    EXPECT_EQ(dump.substr(dump.size() - 36), "\r\n**** FLASH FILE STRUCTURE END ****");
}
