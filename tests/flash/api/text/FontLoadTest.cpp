#include <gtest/gtest.h>

#include <filesystem>

#include "flash/api/FlashFile.h"
#include "flash/api/text/FontDef.h"
#include "flash/util/FlashOutput.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"

using namespace flash;
using namespace velumo_test;

namespace {

class FontLoadTest : public ::testing::Test {
protected:
    void SetUp() override { dir.init(); }
    void save(const std::string& name, const Bytes& b) const { dir.write(name, std::string(b.begin(), b.end())); }
    std::shared_ptr<FlashFile> movie() const {
        save("t.swf", TagList().showFrame().end().movie(1));
        return FlashFile::parse(dir.file("t.swf"));
    }
    InstallDir dir = InstallDir::withShippedMessages();
};

bool logged(const CollectingLogger& log, const std::string& what) {
    for (const auto& l : log.lines) {
        if (l.find(what) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// Every load hands out its own copy: cutting the font for one movie leaves the file's font, which
// the media cache shares with later movies, whole.
TEST_F(FontLoadTest, FirstFontOfAFontFileAsACopy) {
    save("f.fft", TagList().shape(1).font2(3).font2(4).end().movie(0));
    auto file = movie();
    auto font = FontDef::load("f.fft", *file);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontName, "Arial");
    EXPECT_EQ(font->codeTable, std::vector<int>{65});
    font->optimizedCodeTable = {true};
    font->codeTable = {66};
    auto again = FontDef::load("f.fft", *file);
    EXPECT_NE(again, font);
    EXPECT_TRUE(again->optimizedCodeTable.empty());
    EXPECT_EQ(again->codeTable, std::vector<int>{65});
}

TEST_F(FontLoadTest, FileWithoutFontsOrUnreadable) {
    auto log = dir.collectLog();
    save("nofont.fft", TagList().shape(1).end().movie(0));
    auto file = movie();
    EXPECT_EQ(FontDef::load("nofont.fft", *file), nullptr);
    EXPECT_TRUE(logged(*log, "nofont.fft"));

    // A file that cannot be read: logged, and the default symbol file's first font stands in.
    EXPECT_EQ(FontDef::load("missing.fft", *file), nullptr);
    save("bin/DefaultSymbolFile.swt", TagList().font2(9).end().movie(0));
    auto stand = FontDef::load("missing2.fft", *file);
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->fontName, "Arial");
    EXPECT_TRUE(logged(*log, "missing2.fft"));
}

// A template's ExternalFont names a converted font; its texts draw with that font's id.
TEST_F(FontLoadTest, ExternalFontTagGivesTheFileFontUnderItsId) {
    save("f.fft", TagList().font2(3).end().movie(0));
    save("t.swf", TagList().tag(52, cat({u16(5), strz("f.fft")})).text(8, 5).place(8, 1).showFrame().end().movie(1));
    auto file = FlashFile::parse(dir.file("t.swf"));
    auto def = std::dynamic_pointer_cast<FontDef>(file->getDefsByID().get(5));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->getFont()->fontName, "Arial");
    auto r = SwfCheck::checkMovie(file->generate()->toBytes());
    ASSERT_TRUE(r.ok) << r.error;
    const Json& font = r.tags()[0];
    EXPECT_EQ(font["type"].str(), "DefineFont");
    EXPECT_EQ(r.tags()[1]["records"][0]["fontId"].integer(), font["id"].integer());
}

// A font file or template in a project folder names external fonts: only plain names, found in
// that folder or in the system's fonts folder, are read; every other name is refused and logged,
// and the file outside is never read.
TEST_F(FontLoadTest, ExternalFontNamesResolveOnlyInTheirFolderOrTheFontsFolder) {
    save("outside.fft", TagList().font2(3).end().movie(0));
    save("project/own.fft", TagList().font2(3).end().movie(0));
    save("fonts/shipped.fft", TagList().font2(3).end().movie(0));
    std::filesystem::create_symlink(dir.file("outside.fft"), dir.file("project/link.fft"));
    const std::string plain = "(not a plain file name)", link = "(a link that leads out of its folder)";
    struct {
        std::string name;
        bool read;
        std::string why;  // what the refusal says
    } cases[] = {
        {"own.fft", true, ""},
        {"shipped.fft", true, ""},
        {dir.file("outside.fft"), false, plain},
        {"../outside.fft", false, plain},
        {"..", false, plain},
        {"sub/own.fft", false, plain},
        {"..\\outside.fft", false, plain},
        {"link.fft", false, link},
        {"file:" + dir.file("outside.fft"), false, plain},
        {"http://127.0.0.1:9/outside.fft", false, plain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto log = dir.collectLog();
        save("project/t.fft", TagList().tag(52, cat({u16(5), strz(c.name)})).end().movie(0));
        auto file = FlashFile::parse(dir.file("project/t.fft"));
        EXPECT_EQ(file->getDefsByID().get(5) != nullptr, c.read);
        EXPECT_EQ(logged(*log, "is refused"), !c.read);
        if (!c.read) {
            EXPECT_TRUE(logged(*log, "is refused " + c.why)) << c.why;
        }
    }
}
