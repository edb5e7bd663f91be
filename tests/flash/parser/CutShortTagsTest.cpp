/*
 * Feeds the reader every tag kind it parses, cut short at every length, and checks how reading and
 * writing cope. rows gives one well-formed body per kind. movie puts the cut body after the
 * definitions it refers to, then an unknown tag in one of two variants, then a placement. outcome
 * reads and writes that movie through rewriteMovie and reduces the result to an error key or to
 * the written bytes without the unknown tag. The uncut body must pass, and each shorter one must
 * either fail with readPastEnd or give the same output for both variants, always with the unknown
 * tag kept whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/ErrorKey.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/MovieIO.h"

using namespace velumo_test;

namespace {

// Definitions the rows name: font 1, shape 2, sound 4, button 5 (read as a button) and button 6
// (kept as its bytes: its record carries filters).
TagList definitions() {
    // These definitions come before the row's tag, so the ids a row refers to, such as the placed
    // shape, the started sound or the buttons given a sound or colour transform, already exist
    // when it is read.
    return TagList()
        .font2(1)
        .shape(2)
        .tag(14, cat({u16(4), u8(0x02), u32(2), Bytes{0, 0, 0, 0}}))
        .tag(7, cat({u16(5), u8(0x0F), u16(2), u16(1), identityMatrix(), u8(0), u8(0)}))
        .tag(34, cat({u16(6), u8(0), u16(0), u8(0x1F), u16(2), u16(1), identityMatrix(), u8(0), u8(0), u8(0)}));
}

// A template with font 1 and template text 3.
TagList templateDefinitions() { return TagList().templateMarker().font2(1).text(3, 1); }

// inTemplate selects the template definitions, which the template DefineText and GeneratorText
// rows are read against.
struct Row {
    const char* what;
    int code;
    Bytes body;
    bool inTemplate = false;
};

// Each tag the reader parses, well formed, with every optional part present.
std::vector<Row> rows() {
    const Bytes solidFill = {0x01, 0x00, 0xFF, 0x00, 0x00};
    const Bytes edges = {0x00, 0x10, 0x00};
    const Bytes stop = {0x07, 0x00};
    const Bytes soundInfo = cat({u8(0x0F), u32(1), u32(2), u16(3), u8(1), u32(0), u16(1), u16(2)});
    const Bytes record2 = cat({u8(0x0F), u16(2), u16(1), identityMatrix(), u8(0)});
    // The font body includes every optional layout part, so the cuts below end the tag inside each
    // of them in turn.
    const Bytes layoutFont = cat({u16(3),          u8(0x80), u8(0),    u8(3),   Bytes{'L', 'a', 'y'},
                                  u16(2),          u16(6),   u16(8),   u16(10), Bytes{0x10, 0x00, 0x10, 0x00},
                                  Bytes{'A', 'B'}, u16(800), u16(200), u16(10), u16(500),
                                  u16(600),        rect20(), rect20(), u16(1),  Bytes{'A', 'B'},
                                  u16(0xFFEC)});
    const Bytes clipActions = cat({u16(0), u32(1), u32(1), u32(2), stop, u32(0)});
    // Each body is complete with every optional part present, so cutting it at each length ends
    // the tag inside every field the reader handles.
    return {
        {"DefineShape", 2, cat({u16(3), rect20(), solidFill, edges})},
        {"DefineShape3", 32, cat({u16(3), rect20(), Bytes{0x01, 0x00, 0xFF, 0x00, 0x00, 0x80}, edges})},
        {"DefineMorphShape", 46,
         cat({u16(3), rect20(), rect20(), u32(11), u8(1), u8(0), Bytes(8, 0x40), u8(0), edges, edges})},
        {"FreeCharacter", 3, u16(2)},
        {"PlaceObject", 4, cat({u16(2), u16(1), identityMatrix(), redAddCXForm()})},
        {"RemoveObject", 5, cat({u16(2), u16(1)})},
        {"DefineBits", 6, cat({u16(3), Bytes{0xFF, 0xD8, 0xFF, 0xD9}})},
        {"DefineButton", 7, cat({u16(3), u8(0x0F), u16(2), u16(1), identityMatrix(), u8(0), stop})},
        {"JPEGTables", 8, {0xFF, 0xD8, 0xFF, 0xD9}},
        {"SetBackgroundColor", 9, {1, 2, 3}},
        {"DefineFont", 10, cat({u16(3), u16(4), u16(6), Bytes{0x10, 0x00, 0x10, 0x00}})},
        {"DefineText", 11,
         cat({u16(3),
              rect20(),
              identityMatrix(),
              {0x01, 0x08},
              {0x8F},
              u16(1),
              {0x10, 0x20, 0x30},
              u16(5),
              u16(7),
              u16(240),
              {0x01, 0x00, 0x00},
              {0x00}})},
        {"DefineText2", 33,
         cat({u16(3),
              rect20(),
              identityMatrix(),
              {0x01, 0x08},
              {0x8C},
              u16(1),
              {0x10, 0x20, 0x30, 0x40},
              u16(240),
              {0x01, 0x00, 0x00},
              {0x00}})},
        {"template DefineText", 11, cat({u16(3), rect20(), identityMatrix(), {0x01, 0x08}, {0x00}}), true},
        {"DoAction", 12, {0x96, 0x03, 0x00, 0x00, 'x', 0x00, 0x06, 0x00}},
        {"DefineFontInfo", 13, cat({u16(1), u8(5), Bytes{'A', 'r', 'i', 'a', 'l'}, u8(0), Bytes{'A'}})},
        {"DefineSound", 14, cat({u16(3), u8(0x02), u32(2), Bytes{0, 0, 0, 0}})},
        {"StartSound", 15, cat({u16(4), soundInfo})},
        {"DefineButtonSound", 17, cat({u16(5), u16(4), soundInfo, u16(0), u16(4), u8(0), u16(0)})},
        {"DefineButtonSound of a kept button", 17, cat({u16(6), u16(4), soundInfo, u16(0), u16(4), u8(0), u16(0)})},
        {"SoundStreamHead", 18, cat({Bytes{0x02, 0x02}, u16(5)})},
        {"SoundStreamHead2", 45, cat({Bytes{0x02, 0x22}, u16(5), Bytes{1, 2}})},
        {"SoundStreamBlock", 19, {1, 2, 3}},
        {"DefineBitsLossLess", 20, cat({u16(3), u8(3), u16(1), u16(1), u8(0), Bytes{1, 2, 3, 4}})},
        {"DefineBitsLossLess2", 36, cat({u16(3), u8(5), u16(1), u16(1), Bytes{1, 2, 3, 4}})},
        {"DefineButtonCXForm", 23, cat({u16(5), redAddCXForm()})},
        {"DefineButtonCXForm of a kept button", 23, cat({u16(6), redAddCXForm()})},
        {"PlaceObject2", 26, cat({u8(0x7E), u16(1), u16(2), identityMatrix(), u8(0), u16(9), strz("n"), u16(4)})},
        {"PlaceObject2 with clip actions", 26, cat({u8(0x86), u16(1), u16(2), identityMatrix(), clipActions})},
        {"RemoveObject2", 28, u16(1)},
        {"DefineButton2", 34,
         cat({u16(3), u8(0), u16(10), record2, u8(0), u16(6), u16(1), stop, u16(0), u16(2), stop})},
        {"DefineButton2 kept", 34,
         cat({u16(3), u8(0), u16(0), u8(0x1F), u16(2), u16(1), identityMatrix(), u8(0), u8(0), u8(0)})},
        {"DefineEditText", 37,
         cat({u16(3), rect20(), u16(0x2087), u16(1), u16(240), Bytes{1, 2, 3, 4}, u16(9), u8(3), u16(1), u16(2), u16(3),
              u16(4), strz("var"), strz("AB")})},
        {"DefineMovie", 38, cat({u16(3), strz("m.mov")})},
        {"DefineSprite", 39, cat({u16(3), u16(1), TagList().place(2, 1).showFrame().end().bytes()})},
        {"NameCharacter", 40, cat({u16(2), strz("n")})},
        {"GeneratorText", 42,
         cat({u16(3), rect20(), {0x81}, u16(1), {0x82}, u16(240), u8(2), u16('A'), u16('B'), u8(0)}), true},
        {"FrameLabel", 43, strz("label")},
        {"DefineFont2 with layout", 48, layoutFont},
        {"TemplateCommand", 49, cat({u8(4), u8(0), u16(0), u32(0), strz("x.Cmd a=\"b c\"")})},
        {"ExternalFont", 52, cat({u16(3), strz("none.fft")})},
        {"ExportAssets", 56, cat({u16(1), u16(2), strz("e")})},
        {"ImportAssets", 57, cat({strz("lib.swf"), u16(1), u16(9), strz("imp")})},
    };
}

// The row's tag with its body cut to `length` bytes, then the tag that must stay whole: an
// unknown tag whose code and bytes differ between the two variants, then a placement.
Bytes movie(const Row& row, size_t length, int variant) {
    TagList tags = row.inTemplate ? templateDefinitions() : definitions();
    // Only the first `length` bytes of the body are kept, and length 0 gives an empty tag.
    tags.tag(row.code, Bytes(row.body.begin(), row.body.begin() + static_cast<std::ptrdiff_t>(length)));
    // The unknown tag has code 60 or 61 and eight bytes of 0x00 or 0xFF. A reader that runs past
    // the cut tag into it therefore reads different values in the two variants, and the outcomes
    // differ.
    tags.tag(60 + variant, Bytes(8, variant == 0 ? 0x00 : 0xFF));
    return tags.place(2, 7).showFrame().end().movie(1, 6);
}

// What reading and writing gives: the error key, or the movie written with the unknown tag
// (which must come back whole) taken out.
std::string outcome(const Row& row, size_t length, int variant) {
    Bytes written;
    // errorKey runs the read and write and gives the error key, empty when nothing failed, which
    // the check below relies on.
    std::string key = errorKey([&] { written = rewriteMovie(movie(row, length, variant)); });
    if (!key.empty()) return "error " + key;
    // The unknown tag is built again the same way, so its written form can be searched for byte by
    // byte.
    Bytes unknown = TagList().tag(60 + variant, Bytes(8, variant == 0 ? 0x00 : 0xFF)).bytes();
    auto at = std::search(written.begin(), written.end(), unknown.begin(), unknown.end());
    // Not finding it means the reader consumed or changed the tag after the cut one.
    if (at == written.end()) return "the tag after it was not kept whole";
    // Removing it leaves output that no longer depends on the variant, so the two variants can be
    // compared directly.
    written.erase(at, at + static_cast<std::ptrdiff_t>(unknown.size()));
    return std::string(written.begin(), written.end());
}

}  // namespace

// Every tag kind cut at every length: it fails with "readPastEnd", or reads what the bytes it
// kept say (the same whatever follows it), and the tag after it is read as itself.
TEST(CutShortTags, FailCleanlyAndNeverTakeTheNextTag) {
    InstallDir dir;
    dir.init();
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        // The uncut body must read and write and keep the next tag, or the cut lengths below would
        // prove nothing.
        const std::string whole = outcome(row, row.body.size(), 0);
        ASSERT_EQ(whole.rfind("error", 0), std::string::npos) << "the well-formed tag fails: " << whole;
        ASSERT_NE(whole, "the tag after it was not kept whole");
        // Lengths run from 0 up to one short of the body, so every shorter prefix is tried for
        // each row.
        for (size_t length = 0; length < row.body.size(); ++length) {
            SCOPED_TRACE(length);
            const std::string first = outcome(row, length, 0);
            // Equal outcomes for both variants show that the cut tag never read bytes of the tag
            // after it. Any error must be readPastEnd and no other key.
            EXPECT_EQ(first, outcome(row, length, 1));
            if (first.rfind("error", 0) == 0) {
                EXPECT_EQ(first, "error readPastEnd");
            }
            EXPECT_NE(first, "the tag after it was not kept whole");
        }
    }
}
