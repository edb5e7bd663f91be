#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "BuildDir.h"
#include "flash/api/TagCode.h"
#include "flash/api/text/FontTestSupport.h"
#include "flash/api/text/FontDef.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/parser/Parser.h"
#include "flash/util/CodePage.h"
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

// Runs the converter on a font inside a fresh working folder, as the shell does; what it says on
// standard output goes to `said`.
struct Conversion {
    fs::path dir;
    int exitCode = -1;
    std::string said;

    explicit Conversion(const fs::path& font) {
        dir = fs::temp_directory_path() / ("ttf2fft-" + std::to_string(getpid()) + "-" + font.stem().string());
        const fs::path output = dir.string() + ".out";
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string exe = kConverter.string();
        std::string arg = font.string();
        std::vector<char*> argv{exe.data(), arg.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        const std::vector<uint8_t> out = readAll(output);
        said.assign(out.begin(), out.end());
        fs::remove(output);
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

// A TrueType font of four glyphs: nothing, the space, a triangle for "A" and a square for the
// euro sign (U+20AC); every other character is missing.
std::vector<uint8_t> tinyFont() {
    struct Bytes : std::vector<uint8_t> {
        Bytes& u16(int v) {
            push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
            push_back(static_cast<uint8_t>(v & 0xFF));
            return *this;
        }
        Bytes& u32(uint32_t v) { return u16(static_cast<int>(v >> 16)).u16(static_cast<int>(v & 0xFFFF)); }
        Bytes& tag(const char* t) {
            insert(end(), t, t + 4);
            return *this;
        }
    };
    // One closed contour of on-curve points, with absolute 16-bit coordinates.
    const auto contour = [](std::vector<std::pair<int, int>> pts) {
        Bytes g;
        int xMin = 10000, yMin = 10000, xMax = -10000, yMax = -10000;
        for (auto [x, y] : pts) {
            xMin = std::min(xMin, x), yMin = std::min(yMin, y), xMax = std::max(xMax, x), yMax = std::max(yMax, y);
        }
        g.u16(1).u16(xMin).u16(yMin).u16(xMax).u16(yMax).u16(static_cast<int>(pts.size()) - 1).u16(0);
        for (size_t i = 0; i < pts.size(); ++i) g.push_back(0x01);
        int last = 0;
        for (auto [x, y] : pts) g.u16(x - last), last = x;
        last = 0;
        for (auto [x, y] : pts) g.u16(y - last), last = y;
        while (g.size() % 4) g.push_back(0);
        return g;
    };
    const Bytes triangle = contour({{50, 0}, {300, 700}, {550, 0}});
    const Bytes square = contour({{100, 100}, {100, 600}, {500, 600}, {500, 100}});
    Bytes glyf;
    glyf.insert(glyf.end(), triangle.begin(), triangle.end());
    glyf.insert(glyf.end(), square.begin(), square.end());
    Bytes loca;  // .notdef and the space are empty
    loca.u32(0).u32(0).u32(0).u32(static_cast<uint32_t>(triangle.size())).u32(static_cast<uint32_t>(glyf.size()));
    Bytes head;
    head.u32(0x10000).u32(0x10000).u32(0).u32(0x5F0F3CF5).u16(0).u16(1000).u32(0).u32(0).u32(0).u32(0);
    head.u16(0).u16(0).u16(600).u16(700).u16(0).u16(8).u16(2).u16(1).u16(0);
    Bytes hhea;
    hhea.u32(0x10000).u16(800).u16(0x10000 - 200).u16(0).u16(600).u16(0).u16(0).u16(550).u16(1).u16(0).u16(0);
    hhea.u16(0).u16(0).u16(0).u16(0).u16(0).u16(4);
    Bytes maxp;
    maxp.u32(0x10000).u16(4).u16(4).u16(1).u16(0).u16(0).u16(2).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0).u16(0);
    Bytes hmtx;
    hmtx.u16(500).u16(0).u16(250).u16(0).u16(600).u16(50).u16(600).u16(100);
    // Format 4: the space, "A" and the euro sign each a segment of its own, and the closing one.
    const int codes[] = {0x20, 0x41, 0x20AC, 0xFFFF}, glyphs[] = {1, 2, 3, 0};
    Bytes cmap;
    cmap.u16(0).u16(1).u16(3).u16(1).u32(12);
    cmap.u16(4).u16(16 + 4 * 2 * 4).u16(0).u16(8).u16(8).u16(2).u16(0);
    for (int c : codes) cmap.u16(c);
    cmap.u16(0);
    for (int c : codes) cmap.u16(c);
    for (int i = 0; i < 4; ++i) cmap.u16(i < 3 ? (glyphs[i] - codes[i]) & 0xFFFF : 1);
    for (int i = 0; i < 4; ++i) cmap.u16(0);
    while (cmap.size() % 4) cmap.push_back(0);

    const std::pair<const char*, const Bytes*> tables[] = {{"cmap", &cmap}, {"glyf", &glyf}, {"head", &head},
                                                           {"hhea", &hhea}, {"hmtx", &hmtx}, {"loca", &loca},
                                                           {"maxp", &maxp}};
    Bytes font;
    font.u32(0x10000).u16(7).u16(64).u16(2).u16(48);
    uint32_t offset = 12 + 16 * 7;
    for (const auto& [tag, bytes] : tables) {
        font.tag(tag).u32(0).u32(offset).u32(static_cast<uint32_t>(bytes->size()));
        offset += static_cast<uint32_t>((bytes->size() + 3) / 4 * 4);
    }
    for (const auto& [tag, bytes] : tables) {
        font.insert(font.end(), bytes->begin(), bytes->end());
        while (font.size() % 4) font.push_back(0);
    }
    return font;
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
    // Every character of the code page: ASCII, the 27 of 0x80..0x9F, 0xA0..0xFF.
    EXPECT_EQ(f.getGlyphCount(), 95 + 27 + 96);
    EXPECT_EQ(run.said, "");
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
    EXPECT_EQ(t["glyphs"].size(), 218u);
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
    // The euro sign and the typographic quotes are found under their bytes, with the outlines
    // the TrueType font has for their Unicode characters (U+20AC is wider than U+201C).
    for (int code : {0x80, 0x93, 0x94, 0x8C, 0x9F}) {
        const int g = f.getIndex(code);
        ASSERT_GE(g, 0) << code;
        EXPECT_GT(t["glyphs"][g]["records"].size(), 2u) << code;
    }
    EXPECT_GT(f.getAdvanceValue(f.getIndex(0x80)), f.getAdvanceValue(f.getIndex(0x93)));
    // The file names them by their Unicode characters, by which the player looks a field's up.
    EXPECT_EQ(t["codeUnits"][f.getIndex(0x80)].integer(), 0x20AC);
    EXPECT_EQ(t["codeUnits"][f.getIndex(0x9F)].integer(), 0x0178);
    EXPECT_EQ(t["codeUnits"][f.getIndex(0xE4)].integer(), 0xE4);
    for (int code : {0x81, 0x8D, 0x8F, 0x90, 0x9D, 0x7F}) EXPECT_EQ(f.getIndex(code), -1) << code;
}

// A character the TrueType font has no glyph for is left out, and the converter names each one.
TEST(Ttf2fft, NamesTheCharactersTheFontLacks) {
    const fs::path ttf = fs::temp_directory_path() / ("tiny-" + std::to_string(getpid()) + ".ttf");
    const std::vector<uint8_t> bytes = tinyFont();
    std::ofstream(ttf, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Conversion run(ttf);
    fs::remove(ttf);
    ASSERT_EQ(run.exitCode, 0) << run.said;
    auto def = readFirstFont(readAll(run.dir / run.outputs().at(0)));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->getFont()->codeTable, (std::vector<int>{32, 'A', 0x80}));
    // Each missing character once, by its byte and its Unicode character; none that is there.
    const std::string& said = run.said;
    EXPECT_NE(said.find("has no glyph for 215 characters"), std::string::npos) << said;
    for (const char* named : {"0x21 (U+0021)", "0x89 (U+2030)", "0x93 (U+201C)", "0xE4 (U+00E4)", "0xFF (U+00FF)"})
        EXPECT_NE(said.find(named), std::string::npos) << named;
    for (const char* there : {"0x41 ", "0x80 ", "0x20 ", "0x81 ", "0x7F "})
        EXPECT_EQ(said.find(there), std::string::npos) << there;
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
    out.writeTag(flash::TAG_END, 0);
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
