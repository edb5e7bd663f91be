/*
 * Checks how edit-text tags (tag 37) are read, written back, kept in step by setters, framed with
 * short or long headers, filled in from a template context, and rejected when malformed. Each
 * movie is built byte by byte with TagList, read with readMovie and written with writeMovie.
 * SwfCheck then decodes the written bytes on its own, and its JSON tags are compared with what
 * went in. EditText builds the tag body, and fontWithLayout supplies font 1 as a DefineFont2 (tag
 * 48). The fixture sets up a fresh InstallDir before every test.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/TextField.h"
#include "flash/util/Context.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "support/ErrorKey.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/MovieIO.h"
#include "support/SwfCheck.h"

using namespace velumo_test;
using flash::TextField;

namespace {

// Body fields of an edit-text tag with their defaults; a field reaches the bytes only when its
// flag bit is set in `flags`, so "no font, no text" below writes none of them.
struct EditText {
    int flags = 0;
    int fontId = 1;
    int height = 240;
    Bytes color = {1, 2, 3, 200};
    int maxLength = 50;
    int align = 2, left = 10, right = 20, indent = 30, leading = 40;
    std::string var = "myvar";
    std::string text = "Hello";

    // Parts follow in tag order: id, bounds, flags, then the optional font id and height, colour,
    // max length and layout, then the zero-terminated variable name, which is always present, and
    // finally the text. With flags 0 the body is just id, bounds, flags and name.
    Bytes body(int id) const {
        Bytes b = cat({u16(id), rect20(), u16(flags)});
        if (flags & TextField::HAS_FONT) b = cat({b, u16(fontId), u16(height)});
        if (flags & TextField::HAS_COLOR) b = cat({b, color});
        if (flags & TextField::HAS_MAX_LENGTH) b = cat({b, u16(maxLength)});
        if (flags & TextField::HAS_LAYOUT) b = cat({b, u8(align), u16(left), u16(right), u16(indent), u16(leading)});
        b = cat({b, strz(var)});
        if (flags & TextField::HAS_TEXT) b = cat({b, strz(text)});
        return b;
    }
};

// DefineFont2 "Lay" with glyphs "A" and "B" and layout tables (ascent 800, descent 200,
// leading 10, advances 500 and 600, no kerning).
Bytes fontWithLayout(int id) {
    // The offsets 6 and 8 point past the three-entry, six-byte offset table to the two two-byte
    // glyph shapes, and 10 points to the code table that follows them.
    return cat({u16(id), u8(0x80), u8(0), u8(3), Bytes{'L', 'a', 'y'}, u16(2), u16(6), u16(8), u16(10),
                Bytes{0x10, 0x00, 0x10, 0x00}, Bytes{'A', 'B'}, u16(800), u16(200), u16(10), u16(500), u16(600),
                rect20(), rect20(), u16(0)});
}

// Returns the first tag of the given type, or nullptr; the pointer stays valid only as long as
// `tags` does.
const Json* findTag(const Json& tags, const std::string& type) {
    for (const Json& t : tags.items())
        if (t["type"].str() == type) return &t;
    return nullptr;
}

}  // namespace

class TextFieldTest : public ::testing::Test {
protected:
    // Every test starts from an initialised install directory.
    void SetUp() override { dir.init(); }
    InstallDir dir;
};

// What we read comes back out as the independent parser decodes it, and writing it again gives
// the same bytes.
TEST_F(TextFieldTest, FieldsDecodeAsMeantAndRoundTrip) {
    using F = TextField;
    // Aggregate order of EditText: flags, fontId, height, color, maxLength, align, left, right,
    // indent, leading, var, text.
    struct Case {
        const char* what;
        EditText field;
    } cases[] = {
        {"every part",
         {F::HAS_FONT | F::HAS_COLOR | F::HAS_MAX_LENGTH | F::HAS_LAYOUT | F::HAS_TEXT | F::MULTILINE | F::WORD_WRAP |
          F::BORDER | F::READ_ONLY}},
        {"no font, no text", {0, 1, 0, {}, 0, 0, 0, 0, 0, 0, "v", ""}},
        {"html password",
         {F::HAS_TEXT | F::HTML | F::PASSWORD | F::NO_SELECT | F::AUTO_SIZE | F::USE_OUTLINES | F::HAS_FONT,
          1,
          400,
          {},
          0,
          0,
          0,
          0,
          0,
          0,
          "a.b",
          "<b>long enough to need the long header</b>"}},
    };
    // Written movies are gathered so the checker decodes them all in one call; its results line up
    // with `cases` by index.
    std::vector<Bytes> outputs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Font 1 first, then field 7 naming it, placed and shown in one frame.
        Bytes swf =
            TagList().tag(48, fontWithLayout(1)).tag(37, c.field.body(7)).place(7, 1).showFrame().end().movie(1);
        auto file = readMovie(swf);
        auto field = std::dynamic_pointer_cast<TextField>(file->getDefsByID().get(7));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->getVarName(), c.field.var);
        // The second write is compared with the first output, not with the input bytes, so the
        // test holds even if the writer lays the tag out differently from how it was built.
        Bytes out = writeMovie(*file);
        auto again = readMovie(out);
        EXPECT_EQ(writeMovie(*again), out);
        outputs.push_back(out);
    }
    // One result per written movie, in the same order as `outputs`.
    auto results = SwfCheck::checkMovies(outputs);
    for (size_t i = 0; i < results.size(); ++i) {
        const EditText& e = cases[i].field;
        SCOPED_TRACE(cases[i].what);
        ASSERT_TRUE(results[i].ok) << results[i].error;
        const Json* t = findTag(results[i].tags(), "DefineDynamicText");
        ASSERT_TRUE(t) << results[i].json;
        const Json& tag = *t;
        EXPECT_EQ(tag["variableName"].str(), e.var);
        // Without HAS_TEXT no text is written, and the checker reports an empty string.
        EXPECT_EQ(tag["text"].str(), (e.flags & F::HAS_TEXT) ? e.text : "");
        EXPECT_EQ(tag["readonly"].boolean(), (e.flags & F::READ_ONLY) != 0);
        EXPECT_EQ(tag["password"].boolean(), (e.flags & F::PASSWORD) != 0);
        EXPECT_EQ(tag["multiline"].boolean(), (e.flags & F::MULTILINE) != 0);
        EXPECT_EQ(tag["wordWrap"].boolean(), (e.flags & F::WORD_WRAP) != 0);
        EXPECT_EQ(tag["html"].boolean(), (e.flags & F::HTML) != 0);
        EXPECT_EQ(tag["border"].boolean(), (e.flags & F::BORDER) != 0);
        EXPECT_EQ(tag["noSelect"].boolean(), (e.flags & F::NO_SELECT) != 0);
        EXPECT_EQ(tag["autoSize"].boolean(), (e.flags & F::AUTO_SIZE) != 0);
        EXPECT_EQ(tag["useGlyphFont"].boolean(), (e.flags & F::USE_OUTLINES) != 0);
        // Bounds come from rect20() in every case.
        EXPECT_EQ(tag["bounds"]["xMax"].integer(), 20);
        if (e.flags & F::HAS_FONT) {
            const Json* font = findTag(results[i].tags(), "DefineFont");
            ASSERT_TRUE(font);
            // Compared with the written font's id rather than 1, so the field must name whatever
            // id the font was given on output.
            EXPECT_EQ(tag["fontId"].integer(), (*font)["id"].integer());
            EXPECT_EQ(tag["fontSize"].integer(), e.height);
        } else {
            EXPECT_FALSE(tag.has("fontId"));
        }
        if (e.flags & F::HAS_COLOR) {
            EXPECT_EQ(tag["color"]["r"].integer(), 1);
            EXPECT_EQ(tag["color"]["a"].integer(), 200);
        }
        if (e.flags & F::HAS_MAX_LENGTH) {
            EXPECT_EQ(tag["maxLength"].integer(), 50);
        }
        if (e.flags & F::HAS_LAYOUT) {
            EXPECT_EQ(tag["align"].integer(), 2);  // centre
            EXPECT_EQ(tag["marginLeft"].integer(), 10);
            EXPECT_EQ(tag["marginRight"].integer(), 20);
            EXPECT_EQ(tag["indent"].integer(), 30);
            EXPECT_EQ(tag["leading"].integer(), 40);
        }
    }
}

// Only a field drawn with outlines needs its whole font with the layout tables; otherwise the
// font carries just what static texts draw, here nothing.
TEST_F(TextFieldTest, OutlinesBringTheWholeFont) {
    // Two otherwise identical movies, without and with USE_OUTLINES.
    std::vector<Bytes> outputs;
    for (int outlines : {0, TextField::USE_OUTLINES}) {
        EditText e;
        e.flags = TextField::HAS_FONT | TextField::HAS_TEXT | outlines;
        outputs.push_back(writeMovie(*readMovie(
            TagList().tag(48, fontWithLayout(1)).tag(37, e.body(2)).place(2, 1).showFrame().end().movie(1))));
    }
    auto results = SwfCheck::checkMovies(outputs);
    ASSERT_TRUE(results[0].ok && results[1].ok) << results[0].error << results[1].error;
    const Json* plain = findTag(results[0].tags(), "DefineFont");
    const Json* whole = findTag(results[1].tags(), "DefineFont");
    ASSERT_TRUE(plain && whole);
    // No static text uses the font, so without outlines it is written with no glyphs and no layout
    // block.
    EXPECT_EQ((*plain)["glyphs"].size(), 0u);
    EXPECT_FALSE(plain->has("layout"));
    EXPECT_EQ((*whole)["glyphs"].size(), 2u);
    EXPECT_EQ((*whole)["layout"]["ascent"].integer(), 800);
    // Index 1 is the advance of "B", 600 in fontWithLayout.
    EXPECT_EQ((*whole)["layout"]["advances"][1].integer(), 600);
}

TEST_F(TextFieldTest, SettersKeepTheFlagsInStep) {
    auto font = std::make_shared<flash::Font>();
    // Constructor order is initial text, variable name, font, height, colour; with no text and no
    // colour only HAS_FONT is set.
    TextField field(std::nullopt, "v", font, 240, std::nullopt);
    EXPECT_EQ(field.getFlags(), TextField::HAS_FONT);
    field.setColor(flash::AlphaColor(1, 2, 3));
    EXPECT_EQ(field.getFlags(), TextField::HAS_FONT | TextField::HAS_COLOR);
    // Clearing the colour drops HAS_COLOR again, so the next check sees only text and layout
    // added.
    field.setColor(std::nullopt);
    field.setInitText("x");
    field.setLayout(1, 0, 0, 0, 0);
    EXPECT_EQ(field.getFlags(), TextField::HAS_FONT | TextField::HAS_TEXT | TextField::HAS_LAYOUT);
    // A null font clears HAS_FONT, and clearing the text clears HAS_TEXT, leaving only the layout
    // flag.
    field.setFont(nullptr, 0);
    field.setInitText(std::nullopt);
    EXPECT_EQ(field.getFlags(), TextField::HAS_LAYOUT);
    EXPECT_EQ(TextField("t", "v", font, 1, flash::AlphaColor::black).getFlags(),
              TextField::HAS_FONT | TextField::HAS_COLOR | TextField::HAS_TEXT);
}

// Up to 22 characters of name and text the short header is enough; beyond, or when every part
// makes the body 63 bytes or more, the long one.
TEST_F(TextFieldTest, HeaderFormFollowsTheLength) {
    // Name plus text of 10 + 12 = 22 characters gives a short header, and 11 + 12 = 23 gives a
    // long one. The third case keeps 22 characters but uses huge bounds, so the longer rect pushes
    // the body past the short form's limit.
    struct Case {
        std::string var, text;
        flash::Rect bounds;
        bool longForm;
    } cases[] = {
        {"abcdefghij", "abcdefghijkl", {0, 0, 20, 20}, false},
        {"abcdefghijk", "abcdefghijkl", {0, 0, 20, 20}, true},
        {"abcdefghij", "abcdefghijkl", {-0x3FFFFFFF, -0x3FFFFFFF, 0x3FFFFFFF, 0x3FFFFFFF}, true},
    };
    auto font = std::make_shared<flash::Font>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.var + "/" + c.text);
        TextField field(c.text, c.var, font, 240, flash::AlphaColor(1, 2, 3));
        field.setLayout(0, 1, 2, 3, 4);
        field.setMaxLength(5);
        field.setBounds(c.bounds);
        flash::FlashOutput out(16);
        field.write(out);
        const Bytes bytes = out.toBytes();
        // The first two bytes form a little-endian word: the tag code in the top ten bits and the
        // length in the low six, where 0x3F marks the long form.
        const int word = bytes[0] | (bytes[1] << 8);
        EXPECT_EQ(word >> 6, 37);
        EXPECT_EQ((word & 0x3F) == 0x3F, c.longForm);
        const int header = c.longForm ? 6 : 2;
        // In the long form only the low 16 bits of the 32-bit length are read, which is enough for
        // bodies this small.
        const int len = c.longForm ? bytes[2] | (bytes[3] << 8) : word & 0x3F;
        EXPECT_EQ(len, static_cast<int>(bytes.size()) - header);
    }
}

// A template field substitutes its variable name and text.
TEST_F(TextFieldTest, TemplateVariablesAreSubstituted) {
    EditText e;
    e.flags = TextField::HAS_TEXT;
    e.var = "{target}.text";
    e.text = "Hi {who}";
    // The template marker makes the movie a template, so the field is not constant and can be
    // substituted.
    auto file = readMovie(TagList().templateMarker().tag(37, e.body(3)).place(3, 1).showFrame().end().movie(1));
    auto field = std::dynamic_pointer_cast<TextField>(file->getDefsByID().get(3));
    ASSERT_TRUE(field);
    EXPECT_FALSE(field->isConstant());
    flash::StandardContext ctx;
    ctx.setValue("target", "menu");
    ctx.setValue("who", "you");
    // Processing the file with the context replaces each {name} in the field's variable name and
    // text.
    file->processFile(&ctx);
    EXPECT_EQ(field->getVarName(), "menu.text");
    EXPECT_EQ(field->getInitText(), "Hi you");
}

TEST_F(TextFieldTest, HostileBytesGiveTheLibraryError) {
    EditText withFont;
    withFont.flags = TextField::HAS_FONT | TextField::HAS_TEXT;
    Bytes cut = withFont.body(2);
    // "Hello" plus its zero is six bytes; cutting three leaves "Hel" with no terminator before the
    // tag ends.
    cut.resize(cut.size() - 3);  // the text loses its end
    struct Case {
        const char* what;
        Bytes swf;
        const char* key;
    } cases[] = {
        {"font id undefined", TagList().tag(37, withFont.body(2)).end().movie(1), "undefinedCharacter"},
        {"font id names a shape", TagList().shape(1).tag(37, withFont.body(2)).end().movie(1), "wrongCharacter"},
        {"text without its end", TagList().tag(48, fontWithLayout(1)).tag(37, cut).end().movie(1), "readPastEnd"},
    };
    // errorKey runs the rewrite and returns the message key of the exception it throws, so each
    // case names the library's own error.
    for (const Case& c : cases) EXPECT_EQ(errorKey([&] { rewriteMovie(c.swf); }), c.key) << c.what;
}
