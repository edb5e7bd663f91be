/*
 * Tests the flash library's FlashFile by reading movies built byte by byte with the TagList
 * builder, writing them back, and handing the output to SwfCheck, which reports each tag as Json
 * for the assertions. The helpers build a set of template-like movies and count top-level
 * ShowFrame tags. Most tests run inside a fresh InstallDir that is initialised before any
 * FlashFile call, and they read its collected log to check what the library reported. Together the
 * tests cover stable round trips, id renumbering, colour transforms, name case rules set by
 * configuration, file names, error keys, default symbol file loading and looping external fonts.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "BuildDir.h"
#include "flash/api/FlashFile.h"
#include "flash/api/ImportedDef.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/text/Font.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "support/MovieIO.h"
#include "support/SwfCheck.h"

using namespace flash;
using namespace velumo_test;

namespace {

// DefineButton2 with one record (all states) showing the character, no actions.
TagList& button2(TagList& t, int id, int charId) {
    // Returns the same TagList so further tags can be chained onto the call, as templateLikeMovies
    // does with the media movie.
    return t.tag(34, cat({u16(id), u8(0), u16(0), u8(0x0F), u16(charId), u16(1), identityMatrix(), u8(0), u8(0)}));
}

// The movies a template is made of, hand-built: fonts and texts with template text, named
// definitions, shapes, sprites with actions and labels, placements of both kinds, assets,
// buttons and sounds, and a tag no one knows.
std::vector<std::pair<const char*, Bytes>> templateLikeMovies() {
    // A sprite body with a placement, an action, a label and a removal spread over two ShowFrames,
    // so the reader has to keep frame boundaries inside a sprite.
    TagList spriteBody = TagList().place(1, 1).doAction().label("in").showFrame().remove2(1).showFrame().end();
    TagList nested = TagList().place2(10, 1, "inner").showFrame().end();
    // The definition order shape 1, font 2, text 3 is what IdsAreRenumberedEverywhere expects
    // back, and sprite 11 places sprite 10 through the nested body. Tag 60 is the unknown tag,
    // which must survive every round trip.
    TagList tmpl = TagList()
                       .templateMarker()
                       .background(0, 0, 255)
                       .shape(1)
                       .font2(2)
                       .text(3, 2)
                       .genText(3, 2, "AA")
                       .nameCharacter(3, "greeting")
                       .sprite(10, 2, spriteBody)
                       .sprite(11, 1, nested)
                       .placeWithCXForm(1, 1)
                       .place2(3, 2, "a_rather_long_name")
                       .place2(11, 3, "holder")
                       .exportAsset(10, "clip")
                       .tag(60, {1, 2, 3})
                       .label("start")
                       .showFrame()
                       .doAction()
                       .showFrame()
                       .end();
    // Written with shape 1, button 2 and sound 3; after writing, the test expects shape, sound and
    // button to come out as 1, 2 and 3, with every reference following.
    TagList media = TagList().shape(1);
    button2(media, 2, 1)
        .tag(14, cat({u16(3), u8(0x02), u32(2), Bytes{0, 0, 0, 0}}))
        .tag(17, cat({u16(2), u16(3), u8(0), u16(0), u16(0), u16(0)}))
        .place(2, 1)
        .tag(15, cat({u16(3), u8(0)}))
        .showFrame()
        .end();
    // Bitmaps of every kind with the shared JPEG tables, a sound stream, and a removal that names
    // its character (a JPEG with only a frame header: the checker reads no more of it).
    Bytes jpeg{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x01, 0x01, 0x11, 0x00, 0xFF, 0xD9};
    // One lossless body is shared by the two lossless bitmap tags, ids 5 and 6.
    Bytes lossless = cat({u8(5), u16(1), u16(1), Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}});
    // Bitmaps are defined as 4, 9, 5, 6 but placed as 6, 4, 5, 9; the test expects the placements
    // to read 1, 2, 3, 4, so the removal of character 4, placed second, must read 2.
    TagList bitmaps = TagList()
                          .tag(8, {0xFF, 0xD8, 0xFF, 0xD9})
                          .tag(6, cat({u16(4), jpeg}))
                          .tag(21, cat({u16(9), jpeg}))
                          .tag(20, cat({u16(5), lossless}))
                          .tag(36, cat({u16(6), lossless}))
                          .tag(45, {0, 0, 0, 0})
                          .place(6, 1)
                          .place(4, 2)
                          .place(5, 3)
                          .place(9, 4)
                          .tag(19, {1, 2, 3})
                          .showFrame()
                          .tag(5, cat({u16(4), u16(2)}))
                          .showFrame()
                          .end();
    // IdsAreRenumberedEverywhere indexes this vector by position (0 template, 1 button and sound,
    // 2 bitmaps), so the order matters; the names only label failures.
    return {{"template", tmpl.movie(2)}, {"button and sound", media.movie(1)}, {"bitmaps", bitmaps.movie(2)}};
}

// Counts only entries in the top-level list; tags inside a sprite sit under that sprite's own
// "tags" member and are not counted. Each match adds 1 because the comparison converts to an int.
int showFrames(const Json& tags) {
    int n = 0;
    for (const auto& t : tags.items()) n += t["type"].str() == "ShowFrame";
    return n;
}

// Gives each test its own installation folder, initialised in SetUp, so configuration and log come
// from that folder and files written with dir.write stay inside it.
class FlashFileTest : public ::testing::Test {
protected:
    void SetUp() override { dir.init(); }
    InstallDir dir;
};

}  // namespace

// Read, write, read, write: the second and third outputs are the same bytes; what we write is a
// valid movie whose header length is its size and whose frame count is its ShowFrame count.
TEST_F(FlashFileTest, RoundTripsAreStable) {
    // Only the first outputs are kept, so that one checkMovies call can validate all of them
    // together.
    std::vector<Bytes> firsts;
    for (const auto& [what, swf] : templateLikeMovies()) {
        // The builder's input is never compared. Writing once normalises the movie, and from then
        // on every read followed by a write must give back the same bytes.
        Bytes first = writeMovie(*readMovie(swf));
        Bytes second = writeMovie(*readMovie(first));
        Bytes third = writeMovie(*readMovie(second));
        EXPECT_EQ(second, third) << what;
        EXPECT_EQ(first, second) << what;
        firsts.push_back(first);
    }
    // Results come back in the order of firsts; templateLikeMovies is rebuilt below only to name
    // each failure.
    auto results = SwfCheck::checkMovies(firsts);
    for (size_t i = 0; i < results.size(); ++i) {
        const char* what = templateLikeMovies()[i].first;
        ASSERT_TRUE(results[i].ok) << what << ": " << results[i].error;
        const Bytes& out = firsts[i];
        // Bytes 4 to 7 hold the file length, least significant byte first; the empty movie of 16
        // bytes in the last test has 16, 0, 0, 0 there.
        EXPECT_EQ(out[4] | out[5] << 8 | out[6] << 16 | out[7] << 24, static_cast<int>(out.size())) << what;
        EXPECT_EQ(results[i].movie()["header"]["frameCount"].integer(), showFrames(results[i].tags())) << what;
    }
}

// Ids are renumbered from 1 in order of first use, and every kept tag names its definitions by
// their new ids.
TEST_F(FlashFileTest, IdsAreRenumberedEverywhere) {
    auto movies = templateLikeMovies();
    auto results =
        SwfCheck::checkMovies({writeMovie(*readMovie(movies[0].second)), writeMovie(*readMovie(movies[1].second))});
    ASSERT_TRUE(results[0].ok && results[1].ok) << results[0].error << results[1].error;
    // Returns the nth matching tag, counting from 0: nth is decremented only on a type match and
    // the tag is returned when it passes zero. If there are fewer matches the lambda throws, which
    // fails the test.
    auto find = [](const Json& tags, const std::string& type, int nth = 0) -> const Json& {
        for (const auto& t : tags.items()) {
            if (t["type"].str() == type && nth-- == 0) return t;
        }
        throw std::runtime_error("no " + type);
    };
    const Json& tmpl = results[0].tags();
    EXPECT_EQ(find(tmpl, "DefineShape")["id"].integer(), 1) << results[0].json;
    EXPECT_EQ(find(tmpl, "DefineFont")["id"].integer(), 2);
    EXPECT_EQ(find(tmpl, "DefineText")["id"].integer(), 3);
    EXPECT_EQ(find(tmpl, "DefineText")["records"][0]["fontId"].integer(), 2);
    // The second DefineSprite is the outer one (old id 11); its placement must name the first
    // sprite's new id, which shows that references inside sprite bodies are renumbered as well.
    const Json& outer = find(tmpl, "DefineSprite", 1);
    EXPECT_EQ(find(outer["tags"], "PlaceObject")["characterId"].integer(), find(tmpl, "DefineSprite")["id"].integer());

    const Json& media = results[1].tags();
    int shape = find(media, "DefineShape")["id"].integer();
    int sound = find(media, "DefineSound")["id"].integer();
    int button = find(media, "DefineButton")["id"].integer();
    EXPECT_EQ((std::vector<int>{shape, sound, button}), (std::vector<int>{1, 2, 3})) << results[1].json;
    EXPECT_EQ(find(media, "DefineButton")["records"][0]["characterId"].integer(), shape);
    EXPECT_EQ(find(media, "DefineButtonSound")["buttonId"].integer(), button);
    EXPECT_EQ(find(media, "StartSound")["soundId"].integer(), sound);
    EXPECT_EQ(find(media, "PlaceObject")["characterId"].integer(), button);

    // Checked on its own because the two movies above were checked as one batch.
    auto bitmaps = SwfCheck::checkMovie(writeMovie(*readMovie(movies[2].second)));
    ASSERT_TRUE(bitmaps.ok) << bitmaps.error;
    const Json& b = bitmaps.tags();
    std::vector<int> placed;
    for (int i = 0; i < 4; ++i) placed.push_back(find(b, "PlaceObject", i)["characterId"].integer());
    EXPECT_EQ(placed, (std::vector<int>{1, 2, 3, 4})) << bitmaps.json;
    EXPECT_EQ(find(b, "DefineBitmap", 1)["id"].integer(), 2);
    EXPECT_EQ(find(b, "RemoveObject")["characterId"].integer(), 2);
}

// The builder writes a colour transform without alpha terms. The written placement is expected to
// gain an alpha add of 0 and an alpha multiplier of 256 epsilons, the same as the red multiplier,
// while keeping red add 1. Shape 7 is renumbered to 1.
TEST_F(FlashFileTest, PlaceObjectColourTransformGetsAlphaTerms) {
    auto file = readMovie(TagList().shape(7).placeWithCXForm(7, 1).showFrame().end().movie(1));
    auto r = SwfCheck::checkMovie(writeMovie(*file));
    ASSERT_TRUE(r.ok) << r.error;
    const Json& place = r.tags()[1];
    EXPECT_EQ(place["characterId"].integer(), 1) << r.json;
    const Json& cx = place["colorTransform"];
    EXPECT_EQ(cx["redAdd"].integer(), 1) << r.json;
    EXPECT_EQ(cx["alphaAdd"].integer(), 0);
    EXPECT_EQ(cx["alphaMult"]["epsilons"].integer(), 256);
    EXPECT_EQ(cx["redMult"]["epsilons"].integer(), 256);
}

// For each setting a new InstallDir is created with one configuration line. An upper-case lookup
// finds the definition only when names ignore case, the exact name always finds it, and the
// library holds one definition either way.
TEST(FlashFileLibrary, NamesIgnoreCaseUnlessTheyAreToldNotTo) {
    for (bool sensitive : {false, true}) {
        InstallDir dir(std::string(InstallDir::kMessages),
                       std::string("com.qe.flash.symCaseSensitive=") + (sensitive ? "true" : "false") + "\n");
        dir.init();
        FlashFile file;
        std::shared_ptr<FlashDef> def = std::make_shared<ImportedDef>(1);
        file.addDefToLibrary("button", def);
        EXPECT_EQ(file.getDefFromLibrary("BUTTON") == def, !sensitive);
        EXPECT_EQ(file.getDefFromLibrary("button"), def);
        auto defs = file.definitions();
        EXPECT_EQ(defs.size(), 1u);
    }
}

// A name with no folder gives an empty directory, and the directory is reported without a trailing
// slash.
TEST(FlashFileNames, FolderAndName) {
    auto bare = FlashFile::newFlashFileForParse("movie.swf");
    EXPECT_EQ(bare->getFileName(), "movie.swf");
    EXPECT_EQ(bare->getFileDir(), "");
    auto nested = FlashFile::newFlashFileForParse("/a/b/movie.swf");
    EXPECT_EQ(nested->getFileDir(), "/a/b");
    EXPECT_EQ(nested->getFullName(), "/a/b/movie.swf");
}

// EXPECT_THROW already proves the throw, so the first try only checks the message key. A file
// holding just the three signature bytes must fail with cantReadHeader, and FAIL catches the case
// where parsing succeeds.
TEST_F(FlashFileTest, MissingAndUnreadableFiles) {
    auto missing = [&] { FlashFile::parse(dir.file("none.swf")); };
    EXPECT_THROW(missing(), QEException);
    try {
        missing();
    } catch (const QEException& e) {
        EXPECT_EQ(e.getMessageKey(), "fileNotFound");
    }
    dir.write("m.swf", "FWS");
    try {
        FlashFile::parse(dir.file("m.swf"));
        FAIL();
    } catch (const QEException& e) {
        EXPECT_EQ(e.getMessageKey(), "cantReadHeader");
    }
}

// The default symbol file is read once; a failed load is logged and tried again next time.
TEST_F(FlashFileTest, DefaultSymbolFileLoadsOnceAndRetriesAfterAFailure) {
    // With no file present, the first lookup returns null and logs exactly one line. Once the file
    // has been written, the next call loads it, later calls return the same pointer, and its id 1
    // is the font2 tag (48).
    auto log = dir.collectLog();
    FlashFile file;
    EXPECT_EQ(file.getDefaultSymbolFile(), nullptr);
    EXPECT_EQ(log->lines.size(), 1u);
    Bytes swf = TagList().font2(1).end().movie(0);
    dir.write("bin/DefaultSymbolFile.swt", std::string(swf.begin(), swf.end()));
    auto loaded = file.getDefaultSymbolFile();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(file.getDefaultSymbolFile(), loaded);
    EXPECT_EQ(loaded->getDefsByID().get(1)->getTag(), 48);
}

// Font files that name each other through ExternalFont tags are read once each; the loop is
// logged, not followed.
TEST_F(FlashFileTest, ExternalFontsNamingEachOtherInALoop) {
    // Files a and b name each other and self names itself. The movie imports 5 from a, 6 from self
    // and 7 from a missing file. Only 5 resolves to a font; the a-b loop and the self loop each
    // log one externalFileLoop line.
    auto log = dir.collectLog();
    auto save = [&](const std::string& name, const Bytes& b) { dir.write(name, std::string(b.begin(), b.end())); };
    // ExternalFont tag 52 carries an id and then a zero-terminated file name.
    save("a.fft", TagList().tag(52, cat({u16(1), strz("b.fft")})).font2(2).end().movie(0));
    save("b.fft", TagList().tag(52, cat({u16(1), strz("a.fft")})).font2(2).end().movie(0));
    save("self.fft", TagList().tag(52, cat({u16(1), strz("self.fft")})).end().movie(0));
    save("t.swf", TagList()
                      .tag(52, cat({u16(5), strz("a.fft")}))
                      .tag(52, cat({u16(6), strz("self.fft")}))
                      .tag(52, cat({u16(7), strz("missing.fft")}))
                      .text(8, 5)
                      .place(8, 1)
                      .showFrame()
                      .end()
                      .movie(1));
    auto file = FlashFile::parse(dir.file("t.swf"));
    ASSERT_NE(file->getDefsByID().get(5), nullptr);
    EXPECT_EQ(file->getDefsByID().get(5)->getTag(), 48);
    EXPECT_EQ(file->getDefsByID().get(6), nullptr);
    EXPECT_EQ(file->getDefsByID().get(7), nullptr);
    int loops = 0;
    for (const auto& l : log->lines) loops += l.find("externalFileLoop") != std::string::npos;
    EXPECT_EQ(loops, 2);
    // The resolved external font is written into the movie as its first tag, a DefineFont.
    auto r = SwfCheck::checkMovie(writeMovie(*file));
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.tags()[0]["type"].str(), "DefineFont");
}

// The shipped default symbol file (made at build time from the free sans font) gives the font
// that error captions ask for by name.
TEST(FlashFileDefaultSymbols, ShippedFileHoldsArial) {
    // Skipped when the build made no shipped file; otherwise the configuration points the library
    // at that file.
    std::string shipped = std::string(VELUMO_BUILD_DIR) + "/system/bin/DefaultSymbolFile.swt";
    if (!std::filesystem::exists(shipped)) GTEST_SKIP() << "no free sans font on this machine: " << shipped;
    InstallDir dir(std::string(InstallDir::kMessages), "com.qe.flash.defaultSymbolFile=" + shipped + "\n");
    dir.init();
    FlashFile file;
    auto symbols = file.getDefaultSymbolFile();
    ASSERT_NE(symbols, nullptr);
    // A lower-case request must find the font whose fontName is "Arial". A non-negative getIndex
    // means the font has a glyph for that character, and the file must hold that one local font
    // and no Times.
    auto arial = symbols->getFont("arial");
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(arial->fontName, "Arial");
    EXPECT_GE(arial->getIndex('A'), 0);
    EXPECT_GE(arial->getIndex(' '), 0);
    EXPECT_EQ(symbols->getLocalFonts().size(), 1u);
    EXPECT_EQ(symbols->getFont("Times"), nullptr);
}

// Version 6, a zero-sized frame and no tags give exactly these 16 bytes; the 16 at index 4 is the
// total length, the same rule checked in RoundTripsAreStable.
TEST(FlashFileWrite, EmptyMovieHasHeaderEndAndItsLength) {
    FlashFile file;
    file.setVersion(6);
    file.setFrameSize(Rect(0, 0, 0, 0));
    Bytes out = writeMovie(file);
    EXPECT_EQ(out, (Bytes{'F', 'W', 'S', 6, 16, 0, 0, 0, 0x08, 0x00, 0, 0, 0, 0, 0, 0}));
}
