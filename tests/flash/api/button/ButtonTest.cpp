/*
 * Builds small movies byte by byte around buttons, reads them into the library, writes them back
 * and checks the result by byte offsets and through SwfCheck's separate parser. The helpers in the
 * anonymous namespace build action bytes, button records and whole button bodies, and TagList
 * chains them into a movie. Tests cover a button with its colour-transform and sound tags, the
 * chained condition sizes, template substitution in actions, buttons kept as raw bytes, error keys
 * for malformed input, and the order in which a button's dependencies are written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "flash/api/FlashFile.h"
#include "flash/api/button/Button.h"
#include "flash/api/button/ButtonCXForm.h"
#include "flash/api/button/ButtonSound.h"
#include "flash/parser/KeptDef.h"
#include "flash/util/Context.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "support/ErrorKey.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/MovieIO.h"
#include "support/SwfCheck.h"

using namespace velumo_test;
using flash::Button;
using flash::Button2;

namespace {

// push "<s>", End: one condition's actions.
Bytes pushAndEnd(const std::string& s) {
    // The size word counts the leading 0 byte, the string and its terminator. For "a" it is 3, and
    // the whole result is 7 bytes: opcode, two size bytes, 0, 'a', terminator, End.
    return cat({u8(0x96), u16(static_cast<int>(s.size()) + 2), u8(0), strz(s), u8(0)});
}

// State flags, character id and depth as 16-bit words, an identity matrix, then a trailing 0 byte.
// With flags 0x0F the checker reports stateHitTest.
Bytes record2(int states, int id, int depth) { return cat({u8(states), u16(id), u16(depth), identityMatrix(), u8(0)}); }

// DefineButton2 `id` showing character `charId` with the given condition records (each its
// flags and actions), sizes and action offset as the format chains them.
Bytes button2(int id, int charId, const std::vector<std::pair<int, Bytes>>& conditions) {
    // One record at depth 1, then the 0 byte that ends the record list.
    Bytes records = cat({record2(0x0F, charId, 1), u8(0)});
    Bytes actions;
    for (size_t i = 0; i < conditions.size(); ++i) {
        const Bytes& a = conditions[i].second;
        // Each size except the last covers the actions plus this record's two 16-bit header words,
        // so it leads to the next record; the last is 0. With pushAndEnd("a"), which is 7 bytes, a
        // first size is 11.
        int size = i + 1 == conditions.size() ? 0 : static_cast<int>(a.size()) + 4;
        actions = cat({actions, u16(size), u16(conditions[i].first), a});
    }
    // The offset counts from its own field, so its 2 bytes are added to the records.
    // ConditionRecordsAreChained reads it at index 3 and finds the first condition at 3 + offset.
    // With no conditions it stays 0.
    int offset = conditions.empty() ? 0 : static_cast<int>(records.size()) + 2;
    // The byte 1 after the id is the flag the checker reports as trackAsMenu.
    return cat({u16(id), u8(1), u16(offset), records, actions});
}

// DefineSound: 8-bit mono 5.5 kHz, two samples.
Bytes sound(int id) { return cat({u16(id), u8(0x00), u32(2), Bytes{1, 2}}); }

// Returns the first tag with that checker type name. If none matches, it returns a reference to
// one shared default-constructed Json, so the result never dangles.
const Json& tagOf(const Json& tags, const std::string& type) {
    for (const Json& t : tags.items())
        if (t["type"].str() == type) return t;
    static const Json none;
    return none;
}

}  // namespace

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override { dir.init(); }
    InstallDir dir;
};

// A DefineButton2 with two conditions, its colour transform and a sound on the second
// transition: read and written, the independent parser finds every part where we meant it, the
// tags that complete the button follow it, and a second round gives the same bytes.
TEST_F(ButtonTest, Button2WithItsTagsDecodesAndRoundTrips) {
    // Shape 1, sound 3, button 2 showing shape 1, then the colour transform and the sound tag that
    // name button 2. In the sound tag the per-transition sound ids come after the button id: 0 for
    // the first transition, which the checker leaves out, and 3 with its info for the second.
    Bytes swf = TagList()
                    .shape(1)
                    .tag(14, sound(3))
                    .tag(34, button2(2, 1, {{0x0001, pushAndEnd("a")}, {0x0008, pushAndEnd("bb")}}))
                    .tag(23, cat({u16(2), redAddCXForm()}))
                    .tag(17, cat({u16(2), u16(0), u16(3), u8(0x04), u16(5), u16(0), u16(0)}))
                    .place(2, 1)
                    .showFrame()
                    .end()
                    .movie(1);
    auto file = readMovie(swf);
    // The lookup uses the ids from the input, so 2 finds the button.
    auto button = std::dynamic_pointer_cast<Button2>(file->getDefsByID().get(2));
    ASSERT_TRUE(button);
    ASSERT_EQ(button->getActionConditions().size(), 2);
    EXPECT_EQ(button->getActionConditions().elementAt(1)->getCondition(), 0x0008);
    Bytes out = writeMovie(*file);
    // Writing the reread output must repeat it exactly, so the first write is already stable.
    EXPECT_EQ(writeMovie(*readMovie(out)), out);

    auto result = SwfCheck::checkMovie(out);
    ASSERT_TRUE(result.ok) << result.error;
    const Json& tags = result.tags();
    auto types = SwfCheck::tagTypes(tags);
    // The checker names both button variants DefineButton, and the two tags that complete it must
    // come right after it.
    auto at = std::find(types.begin(), types.end(), "DefineButton");
    ASSERT_NE(at, types.end()) << result.json;
    ASSERT_GE(types.end() - at, 3);
    EXPECT_EQ(at[1], "DefineButtonColorTransform");
    EXPECT_EQ(at[2], "DefineButtonSound");
    // The sound the button uses has to be written before the button.
    EXPECT_LT(std::find(types.begin(), types.end(), "DefineSound"), at);

    const Json& b = tagOf(tags, "DefineButton");
    // Ids may be renewed on writing, so the later checks compare against the written id, not 2.
    const int id = static_cast<int>(b["id"].integer());
    EXPECT_TRUE(b["trackAsMenu"].boolean());
    EXPECT_EQ(b["records"][0]["characterId"].integer(), tagOf(tags, "DefineShape")["id"].integer());
    EXPECT_TRUE(b["records"][0]["stateHitTest"].boolean());
    ASSERT_EQ(b["actions"].size(), 2u) << result.json;
    // The flags 0x0001 and 0x0008 given to button2 come back under these checker names.
    EXPECT_TRUE(b["actions"][0]["conditions"]["idleToOverUp"].boolean());
    EXPECT_TRUE(b["actions"][1]["conditions"]["overDownToOverUp"].boolean());
    // These are the bytes pushAndEnd("bb") builds: 0x96, size 4 as a little-endian word (2 + 2),
    // 0, "bb" with its terminator, then End.
    EXPECT_EQ(b["actions"][1]["actions"].str(),
              "96040000626200"
              "00");
    EXPECT_EQ(tagOf(tags, "DefineButtonColorTransform")["buttonId"].integer(), id);
    const Json& s = tagOf(tags, "DefineButtonSound");
    EXPECT_EQ(s["buttonId"].integer(), id);
    EXPECT_FALSE(s.has("overUpToIdle"));
    EXPECT_EQ(s["idleToOverUp"]["soundId"].integer(), tagOf(tags, "DefineSound")["id"].integer());
    EXPECT_FALSE(s.has("overUpToOverDown"));
}

// The chain of sizes: the action offset points at the first condition record, its size at the
// second, the last size is 0; without actions the offset is 0 and the records end the tag.
TEST_F(ButtonTest, ConditionRecordsAreChained) {
    const Bytes first = pushAndEnd("a"), second = pushAndEnd("bb");
    struct Case {
        const char* what;
        std::vector<std::pair<int, Bytes>> conditions;
    } cases[] = {
        {"two conditions", {{1, first}, {2, second}}},
        {"none", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes swf = TagList().shape(1).tag(34, button2(2, 1, c.conditions)).place(2, 1).showFrame().end().movie(1);
        Bytes out = writeMovie(*readMovie(swf));
        // The written button must use the long header: the tag code shifted by six, with 0x3F in
        // the low bits.
        const Bytes header = u16(34 << 6 | 0x3F);
        auto tag = std::search(out.begin(), out.end(), header.begin(), header.end());
        ASSERT_NE(tag, out.end());
        // The body starts after the 2-byte header and the 4-byte length. Only the two low length
        // bytes are read, which is enough for these small tags.
        const Bytes body(tag + 6, tag + 6 + (tag[2] | tag[3] << 8));
        // Returns -1 past the end, so a short body fails the comparison instead of being read
        // outside its bounds.
        auto word = [&](size_t at) { return at + 1 < body.size() ? body[at] | body[at + 1] << 8 : -1; };
        const int offset = word(3);
        if (c.conditions.empty()) {
            EXPECT_EQ(offset, 0);
            // Without actions, the 0 that ends the record list is the tag's last byte.
            EXPECT_EQ(body.back(), 0);
            continue;
        }
        const size_t at = 3 + static_cast<size_t>(offset);
        EXPECT_EQ(word(at), static_cast<int>(first.size()) + 4);
        EXPECT_EQ(word(at + 2), 1);
        // The next record starts after the first one's 4 header bytes and its actions. For "a"
        // that is 11 bytes on, equal to the first size.
        const size_t next = at + first.size() + 4;
        EXPECT_EQ(word(next), 0);
        EXPECT_EQ(word(next + 2), 2);
        // The last record holds exactly the second condition's actions, with nothing after them.
        EXPECT_EQ(Bytes(body.begin() + static_cast<long>(next) + 4, body.end()), second);
    }
}

// A DefineButton whose up state shows a template text: the text's font and the text come first,
// and the action strings are substituted.
TEST_F(ButtonTest, TemplateButtonBringsItsTextAndSubstitutesItsActions) {
    // Button 4's body holds one record showing text 2 at depth 1, the end byte, then actions that
    // push "{v}". The template marker and genText make the text a template.
    Bytes swf = TagList()
                    .templateMarker()
                    .font2(1)
                    .text(2, 1)
                    .genText(2, 1, "A")
                    .tag(7, cat({u16(4), u8(0x01), u16(2), u16(1), identityMatrix(), u8(0), pushAndEnd("{v}")}))
                    .place(4, 1)
                    .showFrame()
                    .end()
                    .movie(1);
    auto file = readMovie(swf);
    auto button = std::dynamic_pointer_cast<Button>(file->getDefsByID().get(4));
    ASSERT_TRUE(button);
    // Because the button comes from a template it reports itself not constant. processFile below
    // fills {v} from the context.
    EXPECT_FALSE(button->isConstant());
    flash::StandardContext ctx;
    ctx.setValue("v", "hello");
    file->processFile(&ctx);
    Bytes out = writeMovie(*file);
    EXPECT_EQ(writeMovie(*readMovie(out)), out);
    auto result = SwfCheck::checkMovie(out);
    ASSERT_TRUE(result.ok) << result.error;
    auto types = SwfCheck::tagTypes(result.tags());
    // The font and text the button shows are written ahead of it, in this order.
    EXPECT_EQ(std::vector<std::string>(types.begin(), types.begin() + 3),
              (std::vector<std::string>{"DefineFont", "DefineText", "DefineButton"}));
    const Json& b = tagOf(result.tags(), "DefineButton");
    EXPECT_EQ(b["records"][0]["characterId"].integer(), tagOf(result.tags(), "DefineText")["id"].integer());
    ASSERT_EQ(b["actions"].size(), 1u);
    // After substitution the push carries "hello": size 7 (5 + 2), 0, the five letters with a
    // terminator, then End.
    EXPECT_EQ(b["actions"][0]["actions"].str(),
              "96070000"
              "68656c6c6f00"
              "00");
}

// A record with filters or a blend mode is not read: that button stays as its bytes, and its
// colour transform still attaches to it.
TEST_F(ButtonTest, ButtonsOfLaterMoviesAreKeptAsBytes) {
    // Unlike the other tests, states 0x2F and the byte 3 after the record give the form that is
    // not parsed, so the definition is kept whole.
    Bytes body = cat({u16(2), u8(0), u16(0), record2(0x2F, 1, 1), u8(3), u8(0)});
    auto file = readMovie(
        TagList().shape(1).tag(34, body).tag(23, cat({u16(2), redAddCXForm()})).place(2, 1).showFrame().end().movie(1));
    auto kept = std::dynamic_pointer_cast<flash::KeptDef>(file->getDefsByID().get(2));
    ASSERT_TRUE(kept);
    // The colour transform tag attaches to the kept definition.
    EXPECT_EQ(kept->getAttached().size(), 1u);
    Bytes out = writeMovie(*file);
    // A short header: the code shifted by six plus the length in the low bits. The body, id
    // included, must appear unchanged in the output.
    Bytes tag = cat({u16(34 << 6 | static_cast<int>(body.size())), body});
    EXPECT_NE(std::search(out.begin(), out.end(), tag.begin(), tag.end()), out.end());
}

TEST_F(ButtonTest, HostileBytesGiveTheLibraryError) {
    // Every case follows shape 1, so id 1 is always a shape.
    auto movie = [](const TagList& t) { return TagList().shape(1).append(t.bytes()).end().movie(1); };
    // A well-formed button 2 with offset 0, used where only the sound tag is meant to be wrong.
    Bytes records = cat({u16(2), u8(0), u16(0), record2(0x0F, 1, 1), u8(0)});
    // Each case breaks one rule. They include an action offset (200) or a condition size (90) past
    // the tag, and a size (2) smaller than the 4-byte condition header. Others are records without
    // their closing 0, colour transforms for the shape or an unknown id 9, sound tags naming a
    // button, a shape or an unknown id, and sound info cut short.
    struct Case {
        const char* what;
        Bytes swf;
        const char* key;
    } cases[] = {
        {"action offset past the end",
         movie(TagList().tag(34, cat({u16(2), u8(0), u16(200), record2(1, 1, 1), u8(0)}))), "readPastEnd"},
        {"condition size past the end",
         movie(TagList().tag(34, cat({u16(2), u8(0), u16(10), record2(1, 1, 1), u8(0), u16(90), u16(1), u8(0)}))),
         "readPastEnd"},
        {"condition size inside its own header",
         movie(TagList().tag(34, cat({u16(2), u8(0), u16(10), record2(1, 1, 1), u8(0), u16(2), u16(1), u8(0)}))),
         "valueOutOfRange"},
        {"records without their end", movie(TagList().tag(34, cat({u16(2), u8(0), u16(0), record2(1, 1, 1)}))),
         "readPastEnd"},
        {"colour transform for a shape", movie(TagList().tag(23, cat({u16(1), redAddCXForm()}))), "wrongCharacter"},
        {"colour transform for nothing", movie(TagList().tag(23, cat({u16(9), redAddCXForm()}))), "undefinedCharacter"},
        {"sound that is a button",
         movie(TagList().tag(34, records).tag(17, cat({u16(2), u16(2), u8(0), u16(0), u16(0), u16(0)}))),
         "wrongCharacter"},
        {"sound of a kept button that is no sound",
         movie(TagList()
                   .tag(34, cat({u16(2), u8(0), u16(0), record2(0x2F, 1, 1), u8(3), u8(0)}))
                   .tag(17, cat({u16(2), u16(1), u8(0), u16(0), u16(0), u16(0)}))),
         "wrongCharacter"},
        {"sound of a kept button that is not defined",
         movie(TagList()
                   .tag(34, cat({u16(2), u8(0), u16(0), record2(0x2F, 1, 1), u8(3), u8(0)}))
                   .tag(17, cat({u16(2), u16(9), u8(0), u16(0), u16(0), u16(0)}))),
         "undefinedCharacter"},
        {"sound info cut short",
         movie(TagList().tag(14, sound(3)).tag(34, records).tag(17, cat({u16(2), u16(3), u8(0x08), u8(9)}))),
         "readPastEnd"},
    };
    // errorKey runs the rewrite and gives the key of the error it throws, which is compared case
    // by case.
    for (const Case& c : cases) EXPECT_EQ(errorKey([&] { rewriteMovie(c.swf); }), c.key) << c.what;
}

// A button that shows a text field and then the field's font: the font is needed by the field,
// which is written first, so it comes before the field even though the button named it later.
TEST_F(ButtonTest, DefinitionsNamedLaterComeBeforeTheirUsers) {
    // Text field 2, naming font 1 after its bounds and flags, with variable "v" and text "A".
    Bytes field = cat({u16(2), rect20(), u16(0x0081), u16(1), u16(240), strz("v"), strz("A")});
    // The button names the field (2) before the font (1).
    Bytes records = cat({record2(0x0F, 2, 1), record2(0x0F, 1, 2), u8(0)});
    Bytes swf = TagList()
                    .font2(1)
                    .tag(37, field)
                    .tag(34, cat({u16(3), u8(0), u16(0), records}))
                    .place(3, 1)
                    .showFrame()
                    .end()
                    .movie(1);
    Bytes out = writeMovie(*readMovie(swf));
    Bytes again;
    // The reordered output must read again without error and write the same bytes.
    ASSERT_NO_THROW(again = writeMovie(*readMovie(out)));
    EXPECT_EQ(again, out);
    auto result = SwfCheck::checkMovie(out);
    ASSERT_TRUE(result.ok) << result.error;
    auto types = SwfCheck::tagTypes(result.tags());
    EXPECT_LT(std::find(types.begin(), types.end(), "DefineFont"),
              std::find(types.begin(), types.end(), "DefineDynamicText"));
}
