#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "FontTestSupport.h"
#include "flash/api/AlphaColor.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Script.h"
#include "flash/api/text/LazyText.h"
#include "flash/api/text/Text.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "support/ErrorKey.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/MovieIO.h"
#include "support/SwfCheck.h"

using namespace flash;
using namespace velumo_test;

namespace {

// A movie of one frame placing each definition.
Bytes movieOf(const std::vector<std::shared_ptr<FlashDef>>& defs) {
    FlashFile file;
    file.setVersion(6);
    file.setFrameSize(Rect(0, 0, 11000, 8000));
    file.setFrameRate(12 << 8);
    auto main = std::make_shared<Script>(1);
    auto frame = main->newFrame();
    for (size_t i = 0; i < defs.size(); ++i)
        frame->addInstance(defs[i], static_cast<int>(i) + 1, Matrix(), std::nullopt);
    file.setMainScript(main);
    return file.generate()->toBytes();
}

const Json& firstOfType(const Json& tags, const std::string& type) {
    for (const auto& t : tags.items()) {
        if (t["type"].str() == type) return t;
    }
    throw std::runtime_error("no " + type);
}

// The characters a decoded text draws, through the decoded font's code table.
std::string decodedChars(const Json& text, const Json& font) {
    std::string s;
    for (const auto& rec : text["records"].items()) {
        for (const auto& e : rec["entries"].items())
            s.push_back(static_cast<char>(font["codeUnits"][static_cast<size_t>(e["index"].integer())].integer()));
    }
    return s;
}

class TextTagTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("bin/messages.txt", "unknownGenText, 0, unknownGenText &0\nunmappedGenText, 0, unmappedGenText &0\n");
        dir.init();
        log = dir.collectLog();
    }
    InstallDir dir;
    std::shared_ptr<CollectingLogger> log;
};

}  // namespace

// Every run of characters becomes one item with the attributes set before it; attributes between
// runs start a new item that inherits the others.
TEST_F(TextTagTest, GeneratorTextRuns) {
    const Bytes font = cat({{0x81}, u16(1)});
    const Bytes height = cat({{0x82}, u16(300)});
    const Bytes red = {0x83, 0xFF, 0, 0, 0xFF};
    const Bytes blue = {0x83, 0, 0, 0xFF, 0x80};
    const Bytes runAB = cat({u8(2), u16('A'), u16('B')});
    const Bytes runA = cat({u8(1), u16('A')});
    struct Case {
        const char* what;
        Bytes entries;
        std::vector<std::optional<std::string>> texts;
    };
    const std::vector<Case> cases = {
        {"colour between runs", cat({font, height, red, runAB, blue, runA}), {"AB", "A"}},
        {"runs in a row join", cat({font, runAB, runA}), {"ABA"}},
        {"attributes without a run", cat({font, height, red}), {std::nullopt}},
        {"unknown attribute skipped", cat({font, {0x86, 0x55}, {0x88, 2}, runA}), {"A"}},
    };
    for (const Case& c : cases) {
        Bytes swf = TagList()
                        .templateMarker()
                        .font2(1)
                        .text(2, 1)
                        .tag(42, cat({u16(2), rect20(), c.entries, u8(0)}))
                        .end()
                        .movie(0);
        auto text = std::dynamic_pointer_cast<Text>(readMovie(swf)->getDefsByID().get(2));
        ASSERT_TRUE(text) << c.what;
        ASSERT_EQ(text->getTextItems().size(), static_cast<int>(c.texts.size())) << c.what;
        for (int i = 0; i < text->getTextItems().size(); ++i) {
            EXPECT_EQ(text->getTextItems().elementAt(i)->text, c.texts[static_cast<size_t>(i)]) << c.what;
        }
        EXPECT_EQ(text->getGenBounds(), Rect(0, 0, 20, 20)) << c.what;
    }
    Bytes swf = TagList()
                    .templateMarker()
                    .font2(1)
                    .text(2, 1)
                    .tag(42, cat({u16(2), rect20(), cases[0].entries, u8(0)}))
                    .end()
                    .movie(0);
    auto text = std::dynamic_pointer_cast<Text>(readMovie(swf)->getDefsByID().get(2));
    const auto& first = *text->getTextItems().elementAt(0);
    const auto& second = *text->getTextItems().elementAt(1);
    EXPECT_TRUE(first.color->equals(AlphaColor(255, 0, 0, 255)));
    EXPECT_TRUE(second.color->equals(AlphaColor(0, 0, 255, 0x80)));
    EXPECT_EQ(second.font, first.font);
    EXPECT_EQ(second.height, 300);
    EXPECT_NE(first.color, second.color);
    ASSERT_EQ(log->lines.size(), 1u);
    EXPECT_EQ(log->lines[0], "unknownGenText 06");
}

// A template's text is kept in the movies' code page: Unicode characters of that code page take
// their byte there, codes up to 0xFF stay their own byte, and only a character the code page
// lacks becomes "?", which the log names.
TEST_F(TextTagTest, GeneratorTextCharactersTakeTheirCodePageBytes) {
    const Bytes run =
        cat({u8(8), u16(0x20AC), u16(0x201C), u16('x'), u16(0x201D), u16(0x80), u16(0xE9), u16(0x2713), u16(0x0178)});
    Bytes swf = TagList()
                    .templateMarker()
                    .font2(1)
                    .text(2, 1)
                    .tag(42, cat({u16(2), rect20(), {0x81}, u16(1), run, u8(0)}))
                    .end()
                    .movie(0);
    auto text = std::dynamic_pointer_cast<Text>(readMovie(swf)->getDefsByID().get(2));
    ASSERT_TRUE(text);
    ASSERT_EQ(text->getTextItems().size(), 1);
    EXPECT_EQ(text->getTextItems().elementAt(0)->text, std::string("\x80\x93x\x94\x80\xE9?\x9F"));
    EXPECT_EQ(log->lines, std::vector<std::string>{"unmappedGenText 2713"});
}

// The writer beside the reader: a template's GeneratorText read and written again gives the
// same bytes. Each run states all its attributes, and a run longer than 127 characters goes as
// runs in a row, which the reader joins.
TEST_F(TextTagTest, GeneratorTextIsWrittenAsItWasRead) {
    auto attributes = [](const Bytes& rgba) {
        return cat({{0x81}, u16(1), {0x82}, u16(300), {0x83}, rgba, {0x88, 2}, {0x8C}, u16(20)});
    };
    Bytes longRun = {127};
    for (int i = 0; i < 127; ++i) longRun = cat({longRun, u16('a' + i % 26)});
    const Bytes body = cat({u16(2), rect20(), attributes({0xFF, 0, 0, 0x80}), u8(3), u16(0x80), u16(0xE9), u16(' '),
                            attributes({0, 0, 0xFF, 0xFF}), longRun, u8(3), u16('x'), u16('y'), u16('z'), u8(0)});
    auto file = readMovie(TagList().templateMarker().font2(1).text(2, 1).tag(42, body).end().movie(0));
    auto text = std::dynamic_pointer_cast<Text>(file->getDefsByID().get(2));
    ASSERT_TRUE(text);
    ASSERT_EQ(text->getTextItems().size(), 2);
    EXPECT_EQ(text->getTextItems().elementAt(0)->text, std::string("\x80\xE9 "));
    EXPECT_EQ(text->getTextItems().elementAt(1)->text->size(), 130u);

    FlashOutput out(64);
    text->writeGenText(out);  // the font is named first, so it is id 1 and the text id 2
    FlashBuffer header(8);
    header.writeTag(TAG_GENERATOR_TEXT, static_cast<int>(body.size()));
    EXPECT_EQ(out.toBytes(), cat({header.toBytes(), body}));
}

TEST_F(TextTagTest, GeneratorTextFailures) {
    auto withGenText = [](const Bytes& body) {
        return TagList().templateMarker().font2(1).shape(3).text(2, 1).tag(42, body).end().movie(0);
    };
    EXPECT_EQ(errorKey([&] {
                  readMovie(withGenText(cat({u16(2), rect20(), {0x81}, u16(3), u8(0)})));
              }),
              "wrongCharacter");
    EXPECT_EQ(errorKey([&] { readMovie(withGenText(cat({u16(3), rect20(), u8(0)}))); }), "wrongCharacter");
    EXPECT_EQ(errorKey([&] { readMovie(withGenText(cat({u16(2), rect20(), u8(3), u16('A')}))); }), "readPastEnd");
    // A template text whose GeneratorText never comes has no runs, and cannot be written.
    auto file = readMovie(TagList().templateMarker().font2(1).text(2, 1).place(2, 1).showFrame().end().movie(1));
    auto text = std::dynamic_pointer_cast<Text>(file->getDefsByID().get(2));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getTextItems().size(), 0);
    EXPECT_EQ(errorKey([&] { file->generate(); }), "indexOutOfRange");
}

// An ordinary movie's DefineText keeps its tag and records; only ids and glyph indexes change.
TEST_F(TextTagTest, DefineTextOfAMovieIsWrittenBackAsDefineText) {
    auto file = readMovie(TagList().font2(7).text(9, 7).place(9, 1).showFrame().end().movie(1));
    auto lazy = std::dynamic_pointer_cast<LazyText>(file->getDefsByID().get(9));
    ASSERT_TRUE(lazy);
    EXPECT_EQ(lazy->getTag(), 11);
    Font other;
    EXPECT_EQ(lazy->getTextRecords(other).size(), 0);
    auto r = SwfCheck::checkMovie(file->generate()->toBytes());
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(SwfCheck::tagTypes(r.tags()),
              (std::vector<std::string>{"DefineFont", "DefineText", "PlaceObject", "ShowFrame"}));
    const Json& text = firstOfType(r.tags(), "DefineText");
    EXPECT_EQ(text["records"][0]["fontId"].integer(), 1);
    EXPECT_EQ(decodedChars(text, firstOfType(r.tags(), "DefineFont")), "A");

    EXPECT_EQ(errorKey([&] { readMovie(TagList().shape(7).text(9, 7).end().movie(0)); }), "wrongCharacter");
    // Glyph index 1 of a one-glyph font.
    EXPECT_EQ(errorKey([&] {
                  readMovie(TagList()
                                .font2(7)
                                .tag(11, cat({u16(9),
                                              rect20(),
                                              identityMatrix(),
                                              {0x01, 0x08},
                                              {0x88},
                                              u16(7),
                                              u16(240),
                                              {0x01, 0x80, 0x00},
                                              {0x00}}))
                                .end()
                                .movie(0));
              }),
              "indexOutOfRange");
    // Glyphs before any font.
    EXPECT_EQ(
        errorKey([&] {
            readMovie(TagList()
                          .font2(7)
                          .tag(11, cat({u16(9), rect20(), identityMatrix(), {0x01, 0x08}, {0x01, 0x00, 0x00}, {0x00}}))
                          .end()
                          .movie(0));
        }),
        "missingDefinition");
}

// Movies of earlier releases let a glyph record follow another one directly, which readers take
// for a style record; written again, each glyph record has a style record before it.
TEST_F(TextTagTest, GlyphRecordsOneAfterTheOtherAreWrittenEachBehindAStyleRecord) {
    const Bytes glyphA = {0x01, 0x00, 0x00};  // one glyph: index 0 in 1 bit, advance 0 in 8 bits
    auto file = readMovie(TagList()
                              .font2(7)
                              .tag(11, cat({u16(9),
                                            rect20(),
                                            identityMatrix(),
                                            {0x01, 0x08},
                                            {0x8C},
                                            u16(7),
                                            {0x00, 0x00, 0x00},
                                            u16(240),
                                            glyphA,
                                            glyphA,
                                            {0x00}}))
                              .place(9, 1)
                              .showFrame()
                              .end()
                              .movie(1));
    const Bytes out = file->generate()->toBytes();
    auto r = SwfCheck::checkMovie(out);
    ASSERT_TRUE(r.ok) << r.error;
    const Json& text = firstOfType(r.tags(), "DefineText");
    ASSERT_EQ(text["records"].size(), 2u);
    EXPECT_EQ(decodedChars(text, firstOfType(r.tags(), "DefineFont")), "AA");
    // Read and written again, nothing changes.
    EXPECT_EQ(rewriteMovie(out), out);
}

// A character the font lacks is drawn with the space outline under its own code; a font with no
// space to stand in is an error with its own message, never a bad glyph index.
TEST_F(TextTagTest, MissingCharacters) {
    auto font = fonttest::makeFont({32, 65, 66}, true);
    auto text = Text::newText();
    text->addTextItem(std::make_shared<TextItem>(std::string("A\xE9"
                                                             "B"),
                                                 font, 240, nullptr));
    text->setBounds(Rect(0, 0, 5000, 240));
    auto r = SwfCheck::checkMovie(movieOf({text}));
    ASSERT_TRUE(r.ok) << r.error;
    const Json& f = firstOfType(r.tags(), "DefineFont");
    const Json& t = firstOfType(r.tags(), "DefineText");
    EXPECT_EQ(decodedChars(t, f),
              "A\xE9"
              "B");
    const Json& e9 = f["glyphs"][static_cast<size_t>(t["records"][0]["entries"][1]["index"].integer())]["records"];
    ASSERT_EQ(e9.size(), 2u) << r.json;
    EXPECT_EQ(e9[0]["moveTo"]["x"].integer(), 32) << "the space outline stands in";

    auto noSpace = fonttest::makeFont({65, 66}, true);
    auto text2 = Text::newText();
    text2->addTextItem(std::make_shared<TextItem>(std::string("AC"), noSpace, 240, nullptr));
    text2->setBounds(Rect(0, 0, 5000, 240));
    EXPECT_EQ(errorKey([&] { movieOf({text2}); }), "fontWithoutSpace");
}
