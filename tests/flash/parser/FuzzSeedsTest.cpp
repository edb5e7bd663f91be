/*
 * Builds four small movies that together reach the reader's tag handling and checks that the files
 * stored under the test data folder match them byte for byte. It also checks that reading and
 * writing each one settles: the second rewrite gives the same bytes as the first, and a third the
 * same as the second. Setting VELUMO_WRITE_SEEDS writes the files before the comparison so they
 * can be refreshed. The seeds are only parsed and generated; processFile is not called.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "flash/api/FlashFile.h"
#include "flash/util/FlashOutput.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"

using namespace velumo_test;

namespace {

// Small movies that reach every row of the tag table: the fuzzer starts from these.
std::vector<std::pair<std::string, Bytes>> seeds() {
    // The sprite's own timeline: a placement, actions, a label and a removal spread over two
    // frames.
    TagList inner = TagList().place(1, 1).doAction().label("l").showFrame().remove2(1).showFrame().end();
    // The template seed holds the template marker, template text, generator text, two commands
    // (one of them MovieSetCommand), a sprite, export and import tags and the unknown tag 60, so
    // template handling is reached.
    TagList tmpl = TagList()
                       .templateMarker()
                       .background(1, 2, 3)
                       .shape(1)
                       .font2(2)
                       .tag(13, cat({u16(2), u8(1), Bytes{'f'}, u8(0), Bytes{'A'}}))
                       .text(3, 2)
                       .genText(3, 2, "A")
                       .nameCharacter(3, "t")
                       .command(8, "com.macromedia.generator.commands.MovieSetCommand rate=24")
                       .sprite(4, 2, inner)
                       .placeWithCXForm(1, 1)
                       .place2(4, 2, "clip")
                       .command(4, "x.Cmd a=\"b c\"")
                       .exportAsset(4, "e")
                       .tag(57, cat({strz("lib.swf"), u16(1), u16(9), strz("imp")}))
                       .tag(60, {1, 2, 3})
                       .showFrame()
                       .end();
    // The media seed holds buttons, a sound with button sound and colour transform, an edit text,
    // an external font, a started sound and a stream head, together with a tag 24 that has an
    // empty body.
    TagList media = TagList().shape(1);
    media.tag(34, cat({u16(2), u8(0), u16(0), u8(0x0F), u16(1), u16(1), identityMatrix(), u8(0), u8(0)}))
        .tag(7, cat({u16(5), u8(0x0F), u16(1), u16(1), identityMatrix(), u8(0), u8(0)}))
        .tag(14, cat({u16(3), u8(0x02), u32(2), Bytes{0, 0, 0, 0}}))
        .tag(17, cat({u16(2), u16(3), u8(0), u16(0), u16(0), u16(0)}))
        .tag(23, cat({u16(2), u8(0)}))
        .tag(37, cat({u16(6), rect20(), u16(0x0080), strz("v"), strz("t")}))
        .tag(52, cat({u16(7), strz("font.fft")}))
        .place(2, 1)
        .tag(15, cat({u16(3), u8(0)}))
        .tag(18, {0, 0, 0, 0})
        .tag(24, {})
        .showFrame()
        .end();
    // Text fields with every optional part and a font with layout tables; buttons with several
    // conditions, showing a text field and another button, with their sound and colour transform.
    Bytes layoutFont = cat({u16(1),
                            u8(0x80),
                            u8(0),
                            u8(3),
                            Bytes{'L', 'a', 'y'},
                            u16(2),
                            u16(6),
                            u16(8),
                            u16(10),
                            Bytes{0x10, 0x00, 0x10, 0x00},
                            Bytes{'A', 'B'},
                            u16(800),
                            u16(200),
                            u16(10),
                            u16(500),
                            u16(600),
                            rect20(),
                            rect20(),
                            u16(1),
                            Bytes{'A', 'B'},
                            u16(static_cast<uint16_t>(-20))});
    // push is a complete action list used by the buttons below; pushX drops its last byte so the
    // push can be repeated inside a longer list.
    Bytes push = {0x96, 0x03, 0x00, 0x00, 'x', 0x00, 0x00};
    TagList fields =
        TagList()
            .tag(48, layoutFont)
            .tag(37, cat({u16(2), rect20(), u16(0x69FF), u16(1), u16(240), Bytes{1, 2, 3, 4}, u16(9), u8(3), u16(1),
                          u16(2), u16(3), u16(4), strz("var"), strz("AB")}))
            .tag(37, cat({u16(3), rect20(), u16(0x4280), strz("a.very.long.variable.name"), strz("<b>x</b>")}))
            .shape(4)
            .tag(14, cat({u16(5), u8(0x02), u32(2), Bytes{0, 0, 0, 0}}))
            .tag(34, cat({u16(6),  u8(1),       u16(17), u8(0x0F), u16(4),           u16(1), identityMatrix(),
                          u8(0),   u8(0x01),    u16(2),  u16(2),   identityMatrix(), u8(0),  u8(0),
                          u16(11), u16(0x0001), push,    u16(0),   u16(0xFF08),      push}))
            .tag(7, cat({u16(7), u8(0x0F), u16(6), u16(1), identityMatrix(), u8(0), push}))
            .tag(23, cat({u16(6), redAddCXForm()}))
            .tag(17, cat({u16(6), u16(5), u8(0x0F), u32(1), u32(2), u16(3), u8(1), u32(0), u16(1), u16(2), u16(0),
                          u16(5), u8(0x20), u16(0)}))
            .place(7, 1)
            .place2(3, 2, "field")
            .showFrame()
            .end();
    // Sprites large enough for the reader to hold their frames as bytes: one with every tag such
    // frames may hold, one whose unknown tag has them read as objects after all.
    const Bytes pushX(push.begin(), push.end() - 1);
    Bytes actions;
    // Forty repetitions make the action tag long enough for the sprite's frames to be held as
    // bytes, and the one zero byte after the loop closes the list.
    for (int i = 0; i < 40; ++i) actions = cat({actions, pushX, u8(0x17)});  // push "x", pop
    actions.push_back(0x00);
    // The held sprite mixes a placement with colour transform, actions, a label, PlaceObject2,
    // RemoveObject and RemoveObject2 over its frames.
    TagList held = TagList()
                       .placeWithCXForm(1, 1)
                       .tag(12, actions)
                       .showFrame()
                       .label("second")
                       .tag(26, cat({u8(0x05), u16(1), identityMatrix()}))
                       .tag(5, cat({u16(1), u16(1)}))
                       .place2(1, 2, "b")
                       .showFrame()
                       .remove2(2)
                       .doAction()
                       .end();
    TagList sprites = TagList()
                          .shape(1)
                          .sprite(2, 2, held)
                          .sprite(3, 1, TagList().tag(12, actions).tag(60, {1, 2}).showFrame().end())
                          .place2(2, 1, "held")
                          .place2(3, 2, "objects")
                          .showFrame()
                          .end();
    // The names are the file names the seeds are stored under in the folder the test reads.
    return {{"template.swf", tmpl.movie(1)},
            {"media.swf", media.movie(1)},
            {"fields.swf", fields.movie(1)},
            {"sprites.swf", sprites.movie(1)}};
}

}  // namespace

// The committed seeds are exactly what the builder makes, and each reads and writes. Run with
// VELUMO_WRITE_SEEDS=1 to write them after changing the builder.
TEST(FuzzSeeds, SwfReaderSeedsAreCurrent) {
    InstallDir dir;
    dir.init();
    std::filesystem::path folder = std::filesystem::path(VELUMO_TEST_DATA_DIR) / "fuzz" / "swfreader";
    for (const auto& [name, bytes] : seeds()) {
        std::string text(bytes.begin(), bytes.end());
        // Only the variable's presence is tested, so any value turns writing on, and the
        // comparison below then passes for the freshly written seeds.
        if (std::getenv("VELUMO_WRITE_SEEDS")) {
            std::filesystem::create_directories(folder);
            std::ofstream(folder / name, std::ios::binary) << text;
        }
        // A missing file reads as empty and fails the comparison, naming the seed.
        std::ifstream in(folder / name, std::ios::binary);
        std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(stored, text) << name;
        // What we write reads back into the same bytes: a second round changes nothing.
        // A structured binding is named through an init-capture: clang 14 cannot capture it.
        auto rewrite = [&file = name](const std::string& swf) {
            auto bytes =
                flash::FlashFile::parse(file, std::make_unique<std::istringstream>(swf))->generate()->toBytes();
            return std::string(bytes.begin(), bytes.end());
        };
        std::string first = rewrite(text);
        EXPECT_GT(first.size(), 21u) << name;
        // The first rewrite may change the bytes, but after it the output must not change: the
        // second rewrite equals the first and the third equals the second.
        std::string second = rewrite(first);
        EXPECT_EQ(rewrite(second), second) << name;
        EXPECT_EQ(second, first) << name;
    }
}
