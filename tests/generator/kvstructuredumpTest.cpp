#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/api/button/Button.h"
#include "flash/api/shape/Shape.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/Text.h"
#include "flash/api/text/TextItem.h"
#include "generator/kvstructuredump.h"

namespace {

std::shared_ptr<flash::Font> font(const std::string& name) {
    auto f = std::make_shared<flash::Font>();
    f->fontName = name;
    return f;
}

std::shared_ptr<flash::Text> text(const std::string& value) {
    auto t = flash::Text::newText();
    t->addTextItem(std::make_shared<flash::TextItem>(value, font("Arial"), 240, nullptr));
    return t;
}

std::shared_ptr<flash::Instance> place(flash::Frame& frame, std::shared_ptr<flash::FlashDef> def, int depth,
                                       std::optional<std::string> name = std::nullopt) {
    auto instance = frame.addInstance(std::move(def), depth, std::nullopt, std::nullopt);
    instance->name = std::move(name);
    return instance;
}

}  // namespace

// Every kind the dump describes, at three nesting levels: a clip's lines follow it two blanks in,
// a nested clip's one blank further; frame lines repeat before every main timeline element,
// also before the ones that give no line (a background colour, a clip standing unplaced).
TEST(StructureDumpTest, ListsEveryKindAtItsDepth) {
    auto inner = std::make_shared<flash::Script>(1);
    place(*inner->newFrame(), std::make_shared<flash::Shape>(), 1, "dot");

    auto outer = std::make_shared<flash::Script>(1);
    outer->newFrame();
    auto outerFrame = outer->newFrame();
    place(*outerFrame, text("hi"), 1);
    place(*outerFrame, inner, 2, "in");

    flash::FlashFile movie;
    auto main = std::make_shared<flash::Script>(1);
    auto frame0 = main->newFrame();
    frame0->addFlashObject(std::make_shared<flash::SetBackgroundColor>());
    place(*frame0, outer, 1, "out");
    frame0->addFlashObject(std::make_shared<flash::FontDef>(font("Serif"), 7));
    auto frame1 = main->newFrame();
    place(*frame1, std::make_shared<flash::Button>(), 2);
    frame1->addFlashObject(std::make_shared<flash::Script>(1));
    movie.setMainScript(main);

    EXPECT_EQ(kvstructuredump::structureText(movie, "demo"),
              "**** FLASH FILE STRUCTURE FOR demo****\r\n"
              "Main Scene : Frame 0\r\n"
              "Main Scene : Frame 0\r\n"
              " Instance \"out\" of MovieClip numberofframes=2 inframe=0 frameposition=1\r\n"
              "  Instance of Text value=\"hi\" font=\"Arial\" height=\"240\"\r\n"
              "  Instance \"in\" of MovieClip numberofframes=1 inframe=1 frameposition=1\r\n"
              "   Instance \"dot\" of Shape\r\n"
              "Main Scene : Frame 0\r\n"
              " Instance of FontDefinition name=\"Serif\"\r\n"
              "Main Scene : Frame 1\r\n"
              " Instance of Button\r\n"
              "Main Scene : Frame 1\r\n"
              "**** FLASH FILE STRUCTURE END ****");
}

// A text without items stops the listing: what was built stays, the error and the end follow.
TEST(StructureDumpTest, FailureEndsTheListingWithTheError) {
    flash::FlashFile movie;
    auto main = std::make_shared<flash::Script>(1);
    auto frame = main->newFrame();
    place(*frame, text("ok"), 1);
    place(*frame, flash::Text::newText(), 2);
    place(*frame, text("never"), 3);
    movie.setMainScript(main);

    const std::string dump = kvstructuredump::structureText(movie, "x");
    const std::string listed =
        "Main Scene : Frame 0\r\n Instance of Text value=\"ok\" font=\"Arial\" height=\"240\"\r\n"
        "Main Scene : Frame 0\r\nERROR CREATING STRUCTURE : ";
    EXPECT_NE(dump.find(listed), std::string::npos) << dump;
    EXPECT_EQ(dump.find("never"), std::string::npos) << dump;
    EXPECT_EQ(dump.substr(dump.size() - 36), "\r\n**** FLASH FILE STRUCTURE END ****");
}

// Clips that each place the next one twice, placed several times from the main timeline: the
// listing doubles with every level, and each placement from the main timeline lists the whole
// tree again (some megabytes each). The whole dump stops at its cap and ends with the error.
TEST(StructureDumpTest, ADumpThatOutgrowsItsCapEndsWithTheError) {
    flash::FlashFile movie;
    std::shared_ptr<flash::Script> inner = std::make_shared<flash::Script>(1);
    place(*inner->newFrame(), text("leaf"), 1, "leaf");
    for (int level = 0; level < 16; ++level) {
        auto clip = std::make_shared<flash::Script>(1);
        auto frame = clip->newFrame();
        place(*frame, inner, 1, "a");
        place(*frame, inner, 2, "b");
        inner = clip;
    }
    auto main = std::make_shared<flash::Script>(1);
    auto frame = main->newFrame();
    for (int i = 0; i < 8; ++i) place(*frame, inner, i + 1, "top");
    const std::size_t oneTree = kvstructuredump::createStructureDebugFileHelper("", *inner, 2).size();
    ASSERT_LT(oneTree, 16u * 1024 * 1024);
    ASSERT_GT(8 * oneTree, 16u * 1024 * 1024);
    movie.setMainScript(main);

    const std::string dump = kvstructuredump::structureText(movie, "x");
    EXPECT_LE(dump.size(), 16u * 1024 * 1024 + 4096);
    const std::size_t error = dump.rfind("\r\nERROR CREATING STRUCTURE : ");
    ASSERT_NE(error, std::string::npos);
    EXPECT_EQ(dump.find("\r\n", error + 2), dump.size() - 36);
    EXPECT_TRUE(dump.ends_with("\r\n**** FLASH FILE STRUCTURE END ****"));
}
