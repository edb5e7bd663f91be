/*
 * Checks the descriptor side of generation: how an entry name and value become a kvdescriptor,
 * which pass each type belongs to, how system fonts are taken from the font movie, and what the
 * passes write to their tables, the log and the object builder. passrun feeds a generated section
 * through kvdescriptorpasses with chosen system fonts and measured text, and the width and cutting
 * cases trace the numbers the passes derive. Failures show as a kvgenerateerror whose text passrun
 * keeps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "flash/api/FlashDef.h"
#include "flash/api/FlashFile.h"
#include "flash/api/Frame.h"
#include "flash/api/Instance.h"
#include "flash/api/RemoveObject.h"
#include "flash/api/Script.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/FontsCollector.h"
#include "generator/kvdescriptor.h"
#include "generator/kvdescriptorpasses.h"
#include "generator/kvgenerate.h"
#include "support/SwfCheck.h"

namespace {

struct ParseCase {
    const char* name;
    const char* value;
    bool descriptor;
    const char* object;
    int type;
    std::vector<std::string> fields;
};

// Empty fields between semicolons are dropped, so ";;3;;M;" gives two fields; a value that does
// not read whole as an int, such as " 3" or one past the int range, gives type 0 but keeps its
// fields.
const ParseCase kParse[] = {
    {"title_GS", "2;font;size;align", true, "title", 2, {"2", "font", "size", "align"}},
    {"logo_gs", "7", true, "logo", 7, {"7"}},
    // The last three characters go whatever they are.
    {"a_GSx", "4", true, "a_", 4, {"4"}},
    {"x_Gs_y", ";;3;;M;", true, "x_G", 3, {"3", "M"}},
    // The upper-case form of a sharp s is "SS".
    {"x_g\xDF", "5", true, "x", 5, {"5"}},
    {"title", "2", false, "", 0, {}},
    {"_G", "2", false, "", 0, {}},
    {"blank_GS", " 3", true, "blank", 0, {" 3"}},
    {"empty_GS", "", true, "empty", 0, {}},
    {"big_GS", "99999999999", true, "big", 0, {"99999999999"}},
};

TEST(kvdescriptorTest, EntriesAndFields) {
    for (const auto& c : kParse) {
        SCOPED_TRACE(c.name);
        const auto d = kvdescriptor::parse(c.name, c.value);
        ASSERT_EQ(d.has_value(), c.descriptor);
        if (!d) continue;
        EXPECT_EQ(d->entryname, c.name);
        EXPECT_EQ(d->objectname, c.object);
        EXPECT_EQ(d->type, c.type);
        EXPECT_EQ(d->fields, c.fields);
        // One past the last field has no value, so reading beyond the fields never throws.
        EXPECT_EQ(d->field(static_cast<int>(c.fields.size())), std::nullopt);
    }
}

TEST(kvdescriptorTest, PassOfEachType) {
    // Index is the type; types 0 and 23, like the negative -3, give 0.
    const std::vector<int> expected = {0, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 3, 1, 1, 2, 2, 2, 2, 2, 3, 0};
    for (int type = 0; type < static_cast<int>(expected.size()); ++type)
        EXPECT_EQ(kvdescriptorpasses::passOf(type), expected[static_cast<std::size_t>(type)]) << type;
    EXPECT_EQ(kvdescriptorpasses::passOf(-3), 0);
}

// A definition that draws with one font, as a text of the system font movie does.
class fontuser : public flash::FlashDef {
public:
    explicit fontuser(std::shared_ptr<flash::Font> f) : font(std::move(f)) {}
    int getTag() const override { return 11; }
    void write(flash::FlashOutput&) override {}
    // Reports its font to the collector only when it has one, so a null font gives takeSystemFonts
    // nothing from this definition.
    void collectFonts(flash::FontsCollector& fc) override {
        if (font) fc.addFont(font, nullptr);
    }
    std::shared_ptr<flash::Font> font;
};

std::shared_ptr<flash::Font> namedFont(const std::string& name, std::vector<int> codes = {32},
                                       std::vector<int> advances = {500}) {
    auto f = std::make_shared<flash::Font>();
    f->fontName = name;
    f->codeTable = std::move(codes);
    f->advanceTable = std::move(advances);
    // One offset per glyph plus the end, all 0, so every glyph is empty; ascent 800 plus descent
    // 224 make the 1024-unit em the width cases rely on.
    f->glyphOffsets.assign(f->codeTable.size() + 1, 0);
    f->ascent = 800;
    f->descent = 224;
    return f;
}

// One main timeline with a single frame holding the given elements in order.
std::shared_ptr<flash::FlashFile> fontMovie(const std::vector<std::shared_ptr<flash::FlashObject>>& elements) {
    auto movie = std::make_shared<flash::FlashFile>();
    auto main = std::make_shared<flash::Script>(1);
    auto frame = main->newFrame();
    for (const auto& e : elements) frame->addFlashObject(e);
    movie->setMainScript(main);
    return movie;
}

std::shared_ptr<flash::Instance> placing(std::shared_ptr<flash::FlashDef> def) {
    auto i = std::make_shared<flash::Instance>();
    i->def = std::move(def);
    return i;
}

TEST(kvdescriptorTest, SystemFontsFromTheFontMovie) {
    const auto arial = namedFont("Arial");
    arial->optimizedCodeTable = {true};
    const auto times = namedFont("Times");
    {
        kvgenerate g;
        const auto fonts = kvdescriptorpasses::takeSystemFonts(
            g, *fontMovie({placing(std::make_shared<fontuser>(arial)), placing(std::make_shared<fontuser>(times))}));
        // Fonts come back in placement order, as the two log lines show.
        ASSERT_EQ(fonts.size(), 2u);
        EXPECT_EQ(fonts[0]->fontName, "Arial");
        EXPECT_TRUE(fonts[0]->optimizedCodeTable.empty());
        // Cutting must not reach the font that was read.
        EXPECT_NE(fonts[0], arial);
        EXPECT_EQ(g.log, "log : Found system font : Arial\r\nlog : Found system font : Times\r\n");
    }
    // Each list makes takeSystemFonts throw: an element that is not a placement, four placements
    // of one font, a definition without a font, a placement without a definition.
    const std::vector<std::vector<std::shared_ptr<flash::FlashObject>>> failing = {
        {placing(std::make_shared<fontuser>(arial)), std::make_shared<flash::RemoveObject>()},
        {placing(std::make_shared<fontuser>(arial)), placing(std::make_shared<fontuser>(arial)),
         placing(std::make_shared<fontuser>(arial)), placing(std::make_shared<fontuser>(arial))},
        {placing(std::make_shared<fontuser>(nullptr))},
        {placing(nullptr)},
    };
    for (const auto& elements : failing) {
        kvgenerate g;
        EXPECT_THROW(kvdescriptorpasses::takeSystemFonts(g, *fontMovie(elements)), kvgenerateerror);
    }
}

TEST(kvdescriptorTest, SystemFontMovieThatCannotBeRead) {
    kvgenerate g;
    kvgenerate::objectcreation c;
    g.fontfilepath = (std::filesystem::temp_directory_path() / "velumo-no-such-folder" / "fontfile.swt").string();
    EXPECT_THROW(kvdescriptorpasses::loadSystemFonts(g, c), kvgenerateerror);
    EXPECT_EQ(g.log, "log : Parsing system font file..\r\nlog : Parsing system font file failed..\r\n");
    // The failed read logs its start and its failure, and no system font is left in the creation.
    EXPECT_TRUE(c.systemfonts.empty());
}

// The string and number operands of every push, in order.
std::vector<std::string> pushed(const Program2& builder) {
    Program2 copy;
    std::vector<uint8_t> bytes(builder.bytes().begin(), builder.bytes().end());
    // The builder holds no closing End of its own here, so a 0 byte is appended before the decoder
    // reads it.
    bytes.push_back(0);
    const auto decoded = SwfCheck::checkActions(bytes);
    EXPECT_TRUE(decoded.ok) << decoded.error;
    std::vector<std::string> out;
    for (const Json& a : decoded.actions().items()) {
        if (a["action"].str() != "Push") continue;
        for (const Json& v : a["values"].items()) {
            const Json& value = v["value"];
            // Numbers are shown as integers, so a pushed 0.0 comes out as "0".
            out.push_back(value.type() == Json::Type::String ? value.str() : std::to_string(value.integer()));
        }
    }
    return out;
}

// Runs the passes over the effect data's generated section, with the given system fonts.
struct passrun {
    kvgenerate g;
    kvgenerate::objectcreation c;
    std::optional<kvdescriptorpasses> passes;
    std::string failure;

    explicit passrun(const std::string& generated, std::vector<std::shared_ptr<flash::Font>> systemfonts = {},
                     std::optional<std::string> measured = std::nullopt) {
        g.setBuffer("<GENERATED>\r\n" + generated + "</GENERATED>\r\n");
        // Cleared after setBuffer, so only what the passes themselves log remains.
        g.log.clear();
        if (measured) g.addToFontMeasureBuffer(*measured);
        c.systemfonts = std::move(systemfonts);
        passes.emplace(g, c);
        try {
            passes->run();
        } catch (const kvgenerateerror& e) {
            // Keeps the error text: empty means the passes ran to the end.
            failure = e.what();
        }
    }
};

TEST(kvdescriptorTest, FirstPassFillsTheTables) {
    passrun r(
        "size=12\r\nsize_GS=4\r\nalign=2\r\nalign_GS=5\r\nlow=0\r\nlow_GS=12\r\nhigh=150\r\nhigh_GS=12\r\n"
        "count=-7\r\ncount_GS=15\r\nname=Hello World\r\nname_GS=16\r\nodd=x1\r\nodd_GS=4\r\n");
    EXPECT_EQ(r.failure, "");
    const auto& t = r.passes->tables;
    EXPECT_EQ(*t.sizes.get("size"), 12);
    EXPECT_EQ(*t.sizes.get("odd"), 0);
    EXPECT_EQ(*t.alignments.get("align"), 2);
    // Compression quality is inverted: 0 gives 99 and 150 gives 1, and both end values are logged.
    EXPECT_EQ(*t.qualities.get("low"), 99);
    EXPECT_EQ(*t.qualities.get("high"), 1);
    EXPECT_EQ(*t.integers.get("count"), -7);
    EXPECT_EQ(*t.strings.get("name"), "Hello World");
    for (const char* line :
         {"log : Found font size : 12\r\n", "log : Found font size : 0\r\n", "log : Found text alignment : 2\r\n",
          "log : Found compression ratio : 1\r\n", "log : Found compression ratio : 99\r\n",
          "log : Found integer variable : -7\r\n", "log : Found string variable : name = Hello World\r\n"})
        EXPECT_NE(r.g.log.find(line), std::string::npos) << line << r.g.log;
}

// The table's order, not the file's: b_GS lands in bucket 10 of 11 and a_GS in bucket 7.
TEST(kvdescriptorTest, PassesVisitInTableOrderAndPrintEveryDescriptor) {
    testing::internal::CaptureStdout();
    passrun r("a=1\r\na_GS=15\r\nb=2\r\nb_GS=15\r\nc_GS=99\r\n");
    const std::string out = testing::internal::GetCapturedStdout();
    // c_GS has an unknown type: it is printed like every descriptor but logs nothing, and stdout
    // shows b before a as the table order puts them.
    EXPECT_EQ(r.g.log, "log : Found integer variable : 2\r\nlog : Found integer variable : 1\r\n");
    EXPECT_EQ(out, "Found GS : b_GS , b , 15\nFound GS : a_GS , a , 15\nFound GS : c_GS , c , 99\n");
}

TEST(kvdescriptorTest, SystemFontDescriptors) {
    const auto arial = namedFont("Arial"), times = namedFont("Times"), courier = namedFont("Courier");
    arial->optimizedCodeTable = {true};
    passrun r("f1= _ARIAL \r\nf1_GS=3\r\nf2=_courier\r\nf2_GS=3\r\nshort=abc\r\nshort_GS=3\r\nnone_GS=3\r\n",
              {arial, times, courier});
    EXPECT_EQ(r.failure, "");
    // " _ARIAL " matches after trimming and lower-casing, and the font is returned with its
    // optimizedCodeTable cleared.
    EXPECT_EQ(*r.passes->tables.fonts.get("f1"), arial);
    EXPECT_TRUE(arial->optimizedCodeTable.empty());
    EXPECT_EQ(*r.passes->tables.fonts.get("f2"), courier);
    // A value without the leading underscore stores no system font here, yet the run does not
    // fail; "none_GS" without a value fails nothing either.
    EXPECT_FALSE(r.passes->tables.fonts.contains("short"));
    EXPECT_NE(r.g.log.find("log : Found system font _arial...\r\n"), std::string::npos);
    EXPECT_NE(r.g.log.find("log : Found system font _courier...\r\n"), std::string::npos);

    passrun missing("f=_courier\r\nf_GS=3\r\n", {arial});
    // A system font name that none of the given fonts carries ends the run.
    EXPECT_NE(missing.failure, "");
}

// Font names from effect data stay in the data folder.
TEST(kvdescriptorTest, FontFileNamesMustBePlain) {
    // Each name has a parent folder, a root, a drive or a subfolder; each is logged, ends the run
    // and stores no font.
    for (const char* name : {"../fonts/x.fft", "/etc/passwd", "C:\\x.fft", "sub/x.fft"}) {
        passrun r(std::string("f=") + name + "\r\nf_GS=3\r\n");
        EXPECT_NE(r.failure, "") << name;
        EXPECT_NE(r.g.log.find("log : Error, font is not a plain file name : "), std::string::npos) << r.g.log;
        EXPECT_FALSE(r.passes->tables.fonts.contains("f"));
    }
}

TEST(kvdescriptorTest, FailuresEndTheObjectCreation) {
    // A string variable with no value ends the run before later entries; a width descriptor naming
    // an absent font entry ends it too.
    const char* cases[] = {
        "s_GS=16\r\nafter=1\r\nafter_GS=15\r\n",  // a string variable without value
        "w=1\r\nw_GS=14;nofont;size\r\n",         // no font entry
    };
    for (const char* generated : cases) {
        passrun r(generated);
        EXPECT_NE(r.failure, "") << generated;
    }
    passrun nofont("w_GS=14;f;s\r\n");
    EXPECT_NE(nofont.g.log.find("log : Error! could not find font : f\r\n"), std::string::npos) << nofont.g.log;
}

TEST(kvdescriptorTest, AlphabetWidths) {
    // Glyphs for A (advance 512) and B; no Z. Size 12 points: 240 twips; em 800 + 224.
    auto font = namedFont("Arial", {65, 66, 65}, {1000, 700, 512});
    // Code 65 appears twice, and the last entry's advance 512 is used: 512 × 240 / 1024 = 120; Z
    // has no glyph and gets -1; the whole em, 1024 × 240 / 1024, gives 240.
    passrun r("f=_arial\r\nf_GS=3\r\ns=12\r\ns_GS=4\r\nw_GS=14;f;s\r\n", {font}, "AZ");
    EXPECT_EQ(r.failure, "");
    EXPECT_NE(r.g.log.find("log : Creating alphabet finished...\r\n"), std::string::npos);
    r.c.builder.none();
    // Last, under -1, the width of a whole em (1024 units) in the same measure.
    EXPECT_EQ(pushed(r.c.builder),
              (std::vector<std::string>{"alphabetwidths", "0", "Array", "alphabetwidths", "65", "120", "alphabetwidths",
                                        "90", "-1", "alphabetwidths", "-1", "240"}));
    // A font taller against its em (ascent plus descent 1192) has narrower widths, and the em's
    // width shrinks with them: a width over the em's is the advance as a share of the size.
    auto tall = namedFont("Tall", {65}, {600});
    tall->ascent = 950;
    tall->descent = 242;
    // Size 30 is 600 twips: A is 600 × 600 / 1192, about 302.0, and the em 1024 × 600 / 1192,
    // about 515.4, pushed as 302 and 515.
    passrun t("f=_arial\r\nf_GS=3\r\ns=30\r\ns_GS=4\r\nw_GS=14;f;s\r\n", {tall}, "A");
    EXPECT_EQ(t.failure, "");
    t.c.builder.none();
    EXPECT_EQ(pushed(t.c.builder), (std::vector<std::string>{"alphabetwidths", "0", "Array", "alphabetwidths", "65",
                                                             "302", "alphabetwidths", "-1", "515"}));

    // Size 0 is logged and the widths are all 0.
    passrun zero("f=_arial\r\nf_GS=3\r\ns=0\r\ns_GS=4\r\nw_GS=14;f;s\r\n", {font}, "A");
    // A size of 0 is logged but does not fail the run.
    EXPECT_EQ(zero.failure, "");
    EXPECT_NE(zero.g.log.find("log : Error! fontsize was 0 : s\r\n"), std::string::npos);

    // No size entry, and a font whose ascent and descent add up to 0, end the creation.
    passrun nosize("f=_arial\r\nf_GS=3\r\nw_GS=14;f;s\r\n", {font}, "A");
    EXPECT_NE(nosize.failure, "");
    auto flat = namedFont("Flat", {65}, {500});
    flat->ascent = 100;
    flat->descent = -100;
    // Ascent 100 and descent -100 sum to 0, which ends the run instead of dividing by it.
    passrun flatrun("f=_arial\r\nf_GS=3\r\ns=10\r\ns_GS=4\r\nw_GS=14;f;s\r\n", {flat}, "A");
    EXPECT_NE(flatrun.failure, "");
}

TEST(kvdescriptorTest, FontCutting) {
    auto font = namedFont("Arial", {97, 98, 99, 32}, {1, 2, 3, 4});
    font->kernLeftCodes = {97, 97, 98};
    font->kernRightCodes = {98, 99, 97};
    font->kernAdjustment = {-10, -20, -30};
    passrun r("f=_arial\r\nf_GS=3\r\ncut_GS=22\r\n", {font}, "ab");
    EXPECT_EQ(r.failure, "");
    EXPECT_NE(r.g.log.find("log : Cutting font size for f...\r\n"), std::string::npos);
    // true marks a glyph the measured "ab" does not use: c and space.
    EXPECT_EQ(font->optimizedCodeTable, (std::vector<bool>{false, false, true, true}));
    EXPECT_EQ(font->kernLeftCodes, (std::vector<int>{97, 98}));
    EXPECT_EQ(font->kernRightCodes, (std::vector<int>{98, 97}));
    // Only kerning pairs whose two codes are both used stay, so the a–c pair goes.
    EXPECT_EQ(font->kernAdjustment, (std::vector<int>{-10, -30}));

    // No measured text: nothing is used.
    auto other = namedFont("Other", {97}, {1});
    kvdescriptorpasses::cutFontSize(other, std::nullopt);
    // With no measured text every glyph is marked unused.
    EXPECT_EQ(other->optimizedCodeTable, std::vector<bool>{true});
    EXPECT_TRUE(other->kernLeftCodes.empty());
}

TEST(kvdescriptorTest, FixStringDropsLowControlCharacters) {
    const std::string text = {'a', 1, 'b', 0x12, 'c', 0x13, '\t', 'd', '\xE9'};
    // 0x01, 0x12 and the tab are dropped while 0x13 and the byte 0xE9 stay.
    EXPECT_EQ(kvdescriptorpasses::fixString(text), (std::string{'a', 'b', 'c', 0x13, 'd', '\xE9'}));
}

}  // namespace
