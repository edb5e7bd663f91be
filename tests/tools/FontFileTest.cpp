/*
 * Checks the built font template in two ways. The library parser must find one frame of three
 * placements, each bringing a single font with layout tables and more than 150 glyphs, named Sans,
 * Serif and Mono in that order. SwfCheck then reads the raw bytes on its own and checks the tag
 * order, and that each text tag points at the font defined just before it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "BuildDir.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/text/FontsCollector.h"
#include "support/InstallDir.h"
#include "support/SwfCheck.h"

namespace fs = std::filesystem;
using namespace flash;

namespace {

// The template is made by the build, so the existence assertion below turns a missing build into
// one clear failure instead of a parse error.
const fs::path kFontFile = fs::path(VELUMO_BUILD_DIR) / "system/templates/fontfile.swt";

std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The braced default iterator is end-of-stream, so this reads the whole file; a stream that
    // failed to open gives an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// The generator takes frame 0's three placements in order as its sans, serif and mono system
// fonts: each must bring its whole font with the layout tables, since any text may use it.
TEST(FontFile, ThreePlacementsOfWholeSansSerifAndMonoFonts) {
    ASSERT_TRUE(fs::exists(kFontFile)) << kFontFile;
    velumo_test::InstallDir dir;
    dir.init();
    auto file = FlashFile::parse(kFontFile.string());
    ASSERT_EQ(file->getMainScript()->getFrameCount(), 1);
    const Frame& frame = *file->getMainScript()->getFrameAt(0);
    ASSERT_EQ(frame.size(), 3);
    std::vector<std::string> names;
    for (const auto& o : frame) {
        auto inst = std::dynamic_pointer_cast<Instance>(o);
        // dynamic_pointer_cast gives null for anything that is not an Instance, so this one
        // assertion covers both a wrong kind of placement and one with no definition.
        ASSERT_TRUE(inst && inst->def);
        FontsCollector fc;
        inst->def->collectFonts(fc);
        ASSERT_EQ(fc.getFonts().size(), 1);
        const Font& font = *fc.getFonts().elementAt(0)->getFont();
        names.push_back(font.fontName);
        EXPECT_TRUE(font.hasLayout()) << font.fontName;
        EXPECT_GT(font.getGlyphCount(), 150) << font.fontName;
        // Each glyph needs exactly one advance entry, or lookups past the table's end would miss.
        EXPECT_EQ(font.advanceTable.size(), static_cast<size_t>(font.getGlyphCount()));
        EXPECT_GT(font.ascent + font.descent, 0);
    }
    ASSERT_EQ(names.size(), 3u);
    EXPECT_NE(names[0].find("Sans"), std::string::npos);
    EXPECT_NE(names[1].find("Serif"), std::string::npos);
    EXPECT_NE(names[2].find("Mono"), std::string::npos);
    // Mono: every printable character advances alike.
    auto inst = std::dynamic_pointer_cast<Instance>(frame.elementAt(2));
    FontsCollector fc;
    inst->def->collectFonts(fc);
    const Font& mono = *fc.getFonts().elementAt(0)->getFont();
    // 'i' and 'W' differ widely in a proportional font, so equal advances here show the third font
    // is really monospaced.
    EXPECT_EQ(mono.getAdvanceValue(mono.getIndex('i')), mono.getAdvanceValue(mono.getIndex('W')));

    auto r = SwfCheck::checkMovie(readAll(kFontFile));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(SwfCheck::tagTypes(r.tags()),
              (std::vector<std::string>{"DefineFont", "DefineText", "PlaceObject", "DefineFont", "DefineText",
                                        "PlaceObject", "DefineFont", "DefineText", "PlaceObject", "ShowFrame"}));
    // Indices 0, 3 and 6 are the DefineFont tags in the list above; i + 1 is the DefineText after
    // each, whose first record must use that font's id.
    for (int i : {0, 3, 6}) {
        const Json& font = r.tags()[i];
        EXPECT_FALSE(font["layout"].isNull());
        EXPECT_EQ(font["layout"]["advances"].size(), font["glyphs"].size());
        EXPECT_EQ(r.tags()[i + 1]["records"][0]["fontId"].integer(), font["id"].integer());
    }
}
