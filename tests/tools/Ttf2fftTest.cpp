#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "flash/api/text/FontTestSupport.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"
#include "support/SwfCheck.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace flash;

namespace {

const fs::path kConverter = fs::path(VELUMO_BUILD_DIR) / "tools/ttf2fft/ttf2fft";
const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path kSystemFonts = fs::path(VELUMO_BUILD_DIR) / "system/fonts";

std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the converter on a font inside a fresh working folder, as the shell does.
struct Conversion {
    fs::path dir;
    int exitCode = -1;

    explicit Conversion(const fs::path& font) {
        dir = fs::temp_directory_path() / ("ttf2fft-" + std::to_string(getpid()) + "-" + font.stem().string());
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string exe = kConverter.string();
        std::string arg = font.string();
        std::vector<char*> argv{exe.data(), arg.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Conversion() { fs::remove_all(dir); }
    std::vector<fs::path> outputs() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        return out;
    }
};

// The first font of a converted file, through the library's reader.
std::shared_ptr<FontDef> readFirstFont(const std::vector<uint8_t>& swf) {
    Parser p(swf);
    p.setPos(8);
    Rect::skip(p);
    p.skipData(4);
    for (int code = p.getTag(); code != 0; code = p.getTag()) {
        if (code == 48) return FontDef::parse2(p);
        p.skipLastTag();
    }
    return nullptr;
}

}  // namespace

TEST(Ttf2fft, ConvertsATrueTypeFontIntoAFontMovie) {
    if (!fs::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    Conversion run(kDejaVu);
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.outputs(), std::vector<fs::path>{"DejaVuSans.fft"});
    auto swf = readAll(run.dir / "DejaVuSans.fft");

    auto def = readFirstFont(swf);
    ASSERT_NE(def, nullptr);
    const Font& f = *def->getFont();
    EXPECT_EQ(f.fontName, "DejaVu Sans");
    EXPECT_EQ(f.flags & 0xFF, 0x84);  // layout, wide codes, neither bold nor italic
    EXPECT_EQ(f.getGlyphCount(), 95 + 96);
    EXPECT_EQ(f.codeTable.front(), 32);
    EXPECT_EQ(f.blankPos, 0);
    // 2048-unit em to 1024: ascender 1901, descender -483, advances of A 1401 and space 651.
    EXPECT_EQ(f.ascent, 951);
    EXPECT_EQ(f.descent, 242);
    EXPECT_EQ(f.getAdvanceValue(f.getIndex('A')), 701);
    EXPECT_EQ(f.getAdvanceValue(f.getIndex(' ')), 326);
    EXPECT_LT(f.getKerning('A', 'V'), 0);

    auto r = SwfCheck::checkMovie(swf);
    ASSERT_TRUE(r.ok) << r.error;
    const Json& t = r.tags()[0];
    ASSERT_EQ(t["type"].str(), "DefineFont");
    EXPECT_EQ(t["glyphs"].size(), 191u);
    EXPECT_EQ(t["layout"]["kerning"].size(), f.kernAdjustment.size());
    int a = f.getIndex('A');
    EXPECT_EQ(t["layout"]["advances"][a].integer(), 701);
    // Bounds of A: on the baseline, up to the cap height (y grows downwards).
    EXPECT_EQ(t["layout"]["bounds"][a]["yMax"].integer(), 0);
    EXPECT_EQ(t["layout"]["bounds"][a]["yMin"].integer(), -747);
    // The O is drawn with quadratic curves, the space with nothing.
    int curves = 0;
    for (const Json& rec : t["glyphs"][f.getIndex('O')]["records"].items()) curves += rec.has("controlDelta");
    EXPECT_GT(curves, 4);
    EXPECT_EQ(t["glyphs"][0]["records"].size(), 0u);
}

TEST(Ttf2fft, FailsWithoutOutputForAFileThatIsNoFont) {
    fs::path notFont = fs::temp_directory_path() / ("notafont-" + std::to_string(getpid()) + ".ttf");
    std::ofstream(notFont) << "hello";
    Conversion run(notFont);
    fs::remove(notFont);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.outputs().empty());
    Conversion missing("/nonexistent/font.ttf");
    EXPECT_EQ(missing.exitCode, 1);
}

// The build converts a sans, a serif and a mono font into the system folder, each readable.
TEST(Ttf2fft, BuildMakesTheSystemFonts) {
    std::vector<std::vector<uint8_t>> movies;
    std::vector<std::string> names;
    for (const char* n : {"DejaVuSans", "DejaVuSerif", "DejaVuSansMono", "LiberationSans-Regular",
                          "LiberationSerif-Regular", "LiberationMono-Regular"}) {
        fs::path p = kSystemFonts / (std::string(n) + ".fft");
        if (!fs::exists(p)) continue;
        movies.push_back(readAll(p));
        names.push_back(n);
    }
    ASSERT_GE(movies.size(), 3u) << "no converted system fonts in " << kSystemFonts;
    auto results = SwfCheck::checkMovies(movies);
    for (size_t i = 0; i < results.size(); ++i) {
        ASSERT_TRUE(results[i].ok) << names[i] << ": " << results[i].error;
        EXPECT_EQ(results[i].tags()[0]["type"].str(), "DefineFont") << names[i];
        EXPECT_GT(results[i].tags()[0]["glyphs"].size(), 150u) << names[i];
        EXPECT_NE(readFirstFont(movies[i]), nullptr) << names[i];
    }
}

// A converted font cut down to one text's characters decodes to the codes, outlines and flags
// the writer meant.
TEST(Ttf2fft, ConvertedFontWrittenForOneTextKeepsOnlyItsGlyphs) {
    fs::path p = kSystemFonts / "DejaVuSans.fft";
    if (!fs::exists(p)) GTEST_SKIP() << "DejaVuSans.fft was not built";
    auto swf = readAll(p);
    auto font = readFirstFont(swf)->getFont();
    FontsCollector fc;
    fonttest::FakeText text(font, {"Hello"});
    auto def = fc.addFont(font, &text);
    FlashOutput out(1024);
    def->write(out);
    out.writeTag(0, 0);
    auto tags = out.toBytes();
    EXPECT_EQ(text.indexes(0), (std::vector<int>{0, 1, 2, 2, 3}));

    auto r = SwfCheck::checkMovie(SwfCheck::wrapTags(tags));
    ASSERT_TRUE(r.ok) << r.error;
    const Json& t = r.tags()[0];
    EXPECT_EQ(t["fontName"].str(), "DejaVu Sans");
    ASSERT_EQ(t["codeUnits"].size(), 4u);
    EXPECT_EQ(t["codeUnits"][0].integer(), 'H');
    EXPECT_EQ(t["codeUnits"][3].integer(), 'o');
    EXPECT_TRUE(t["layout"].isNull());
    ASSERT_EQ(t["glyphs"].size(), 4u);
    auto full = SwfCheck::checkMovie(swf);
    const Json& o = full.tags()[0]["glyphs"][font->getIndex('o')]["records"];
    const Json& written = t["glyphs"][3]["records"];
    ASSERT_EQ(written.size(), o.size());
    EXPECT_EQ(written[0]["moveTo"]["x"].integer(), o[0]["moveTo"]["x"].integer());
    EXPECT_EQ(written[1]["controlDelta"]["y"].integer(), o[1]["controlDelta"]["y"].integer());
}
