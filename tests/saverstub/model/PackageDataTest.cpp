/*
 * Tests the package format that a saver carries after its program image. writePackage and
 * readPackage round-trip a golden table of fields and bytes. readPackage names the first field
 * that runs past the file and keeps what came before it. GetExeSize finds where a Windows or ELF
 * image ends, so the package can be found after it. LoadPackage and privateTempFolder write the
 * movie to a fresh file in a folder only this user owns. The helpers build packages out of 32-bit
 * values and length-prefixed texts.
 */
#include "saverstub/model/PackageData.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "saverstub/model/Common.h"
#include "support/MovieBuilder.h"

using namespace saverstub;
using velumo_test::Bytes;
using velumo_test::cat;
using velumo_test::u32;

namespace {

// Turns bytes into a string for the functions that take strings.
std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }
// A length-prefixed text: its byte count as u32, then its bytes. text("") is the same as u32(0).
Bytes text(const std::string& s) { return cat({u32(static_cast<uint32_t>(s.size())), Bytes(s.begin(), s.end())}); }

// A package spelled out field by field: nine captions, placement, texts, picture, movie.
Bytes spelled(const std::vector<Bytes>& captions, const Bytes& tail) {
    // Every package opens with a 32-bit field, written as 0 here. When no captions are given, the
    // tail must carry them itself, as callers do with emptyCaptions().
    Bytes out = u32(0);
    for (const Bytes& c : captions) out = cat({out, c});
    return cat({out, tail});
}

// Nine zero lengths: every caption is empty, so a reader falls back to the defaults.
Bytes emptyCaptions() {
    Bytes out;
    for (int i = 0; i < 9; ++i) out = cat({out, u32(0)});
    return out;
}

// The smallest ELF program image: a 64-bit header and nothing else, so the package starts at 64.
std::string elfStub() {
    // Only the first six bytes are set: the ELF magic, the class byte and the data-encoding byte.
    // Every other header field is zero, including the section-header count, so the image ends at
    // 64.
    std::string h(64, '\0');
    h.replace(0, 6,
              "\x7F"
              "ELF\x02\x01");
    return h;
}

// A missing file reads as an empty string, because a failed tellg is clamped to 0.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

}  // namespace

// One table drives the writer and the reader: each row's fields are written to exactly its
// bytes, and those bytes, wherever the package starts in the file, read back as the fields (an
// empty caption as its default, a picture of neither kind as none).
TEST(PackageData, goldenPackagesWriteAndReadBack) {
    // Builds PackageFields from positional arguments so that each table row fits on a line.
    const auto fields = [](std::array<std::string, CaptionCount> captions, int32_t left, int32_t top,
                           std::string readme, std::string about, std::string picture, std::string movie) {
        PackageFields f;
        f.captions = std::move(captions);
        f.WatermarkLeft = left;
        f.WatermarkTop = top;
        f.ReadMeText = std::move(readme);
        f.AboutText = std::move(about);
        f.picture = std::move(picture);
        f.movie = std::move(movie);
        return f;
    };
    // "€ – “x” äöü" in the movies' 8-bit code page.
    const std::string userText = "\x80 \x96 \x93x\x94 \xE4\xF6\xFC";
    const std::string rtf = "{\\rtf1\\ansi Read \\b me\\b0}";
    std::array<std::string, CaptionCount> allCaptions;
    Bytes allCaptionBytes;
    for (int i = 0; i < CaptionCount; ++i) {
        // Each caption gets its index appended, so a caption read into the wrong slot fails the
        // comparison.
        allCaptions[static_cast<size_t>(i)] = userText + std::to_string(i);
        allCaptionBytes = cat({allCaptionBytes, text(userText + std::to_string(i))});
    }
    const struct Row {
        const char* title;
        PackageFields fields;
        Bytes bytes;
        PictureKind kind;
    } rows[] = {
        {"nothing given", PackageFields{},
         spelled({}, cat({emptyCaptions(), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0)})), PictureKind::None},
        {"two captions, negative placement, a bitmap",
         fields({"Setup", "", "", "", "", "", "", "", "Fine"}, -32768, -1, "Read", "", "BMxy", "FWS"),
         cat({u32(0), text("Setup"), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0), text("Fine"),
              u32(0xFFFF8000), u32(0xFFFFFFFF), text("Read"), u32(0), text("BMxy"), text("FWS")}),
         PictureKind::Bitmap},
        {"every caption a user's text, an RTF read-me, a JPEG",
         fields(allCaptions, 2, 3, rtf, userText, "\xFF\xD8\xFF\xE0", std::string("CWS\0\x01", 5)),
         cat({u32(0), allCaptionBytes, u32(2), u32(3), text(rtf), text(userText), text("\xFF\xD8\xFF\xE0"),
              text(std::string("CWS\0\x01", 5))}),
         PictureKind::Jpeg},
        {"a picture of neither kind", fields({}, 0, 0, "", "", "GIF89a", ""),
         spelled({}, cat({emptyCaptions(), u32(0), u32(0), u32(0), u32(0), text("GIF89a"), u32(0)})),
         PictureKind::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        // Writing must give exactly the golden bytes, not merely something that reads back the
        // same.
        EXPECT_EQ(writePackage(row.fields), str(row.bytes));
        // Each package is read both at offset 0 and after a 64-byte ELF stub, so the start offset
        // given to readPackage is honoured.
        for (const std::string& before : {std::string(), elfStub()}) {
            const std::string file = before + str(row.bytes);
            const PackageContents read = readPackage(file, before.size());
            EXPECT_EQ(read.damage, "");
            // An empty caption comes back as captionDefaults[i], never as an empty string.
            for (size_t i = 0; i < CaptionCount; ++i)
                EXPECT_EQ(read.captions[i],
                          row.fields.captions[i].empty() ? captionDefaults[i] : row.fields.captions[i]);
            EXPECT_EQ(read.WatermarkLeft, row.fields.WatermarkLeft);
            EXPECT_EQ(read.WatermarkTop, row.fields.WatermarkTop);
            EXPECT_EQ(read.ReadMeText, row.fields.ReadMeText);
            EXPECT_EQ(read.AboutText, row.fields.AboutText);
            EXPECT_EQ(read.pictureKind, row.kind);
            // A picture of neither kind is dropped, so its bytes come back empty.
            EXPECT_EQ(read.pictureBytes, row.kind == PictureKind::None ? "" : row.fields.picture);
            // Every row holds all the fields up to and including the movie's length, so the movie
            // field is reached.
            EXPECT_TRUE(read.movieFieldReached);
            EXPECT_EQ(read.movie, row.fields.movie);
        }
    }
}

TEST(PackageData, negativeLengthIsEmptyAndPictureKindComesFromItsFirstBytes) {
    struct Case {
        Bytes picture;
        PictureKind kind;
    } cases[] = {
        {text("BM"), PictureKind::Bitmap},   {text("\xFF\xD8\xFF"), PictureKind::Jpeg},
        {text("GIF89a"), PictureKind::None}, {text("B"), PictureKind::None},
        {u32(0), PictureKind::None},
    };
    for (const Case& c : cases) {
        // A negative caption length takes no bytes and reads as empty, so the default applies.
        std::vector<Bytes> captions(9, u32(0));
        captions[1] = u32(0xFFFFFFFE);
        // Placement 10 and 20, an empty read-me and about text, the case's picture, and an empty
        // movie.
        const Bytes b = spelled(captions, cat({u32(10), u32(20), u32(0), u32(0), c.picture, u32(0)}));
        const PackageContents p = readPackage(str(b), 0);
        EXPECT_EQ(p.damage, "");
        EXPECT_EQ(p.captions[ShortcutCaption], "Create Desktop shortcut");
        EXPECT_EQ(p.pictureKind, c.kind);
        // Picture bytes are kept only when the kind is recognised.
        EXPECT_EQ(p.pictureBytes.empty(), c.kind == PictureKind::None);
        EXPECT_EQ(p.WatermarkTop, 20);
        EXPECT_TRUE(p.movieFieldReached);
        EXPECT_TRUE(p.movie.empty());
    }
}

TEST(PackageData, aPackageCutShortKeepsWhatCameBeforeAndNamesTheField) {
    std::vector<Bytes> captions(9, u32(0));
    captions[0] = text("Setup");
    // A package with a wizard caption, placement, both texts, a bitmap picture and a movie; the
    // cases below cut it at various points.
    const Bytes whole =
        spelled(captions, cat({u32(1), u32(2), text("readme"), text("about"), text("BM12"), text("movie")}));
    // Lengths that point far beyond the file must be refused before anything is allocated.
    const Bytes huge = cat({u32(0), u32(0x7FFFFFFF), Bytes(8, 'x')});
    // Everything up to the picture fits. Unlike the negative caption length above, a picture
    // length of 0xFFFFFFFF is reported as the picture running past the end.
    const Bytes hugeBlob = spelled({}, cat({emptyCaptions(), u32(0), u32(0), u32(0), u32(0), u32(0xFFFFFFFF)}));
    struct Case {
        std::string bytes;
        std::string field;
        bool movieReached;
    } cases[] = {
        {str(whole).substr(0, 2), "package start", false},
        {str(whole).substr(0, 6), "wizard caption", false},
        {str(whole).substr(0, 10), "wizard caption", false},
        {str(whole).substr(0, str(whole).size() - 1), "movie", true},
        {str(huge), "wizard caption", false},
        {str(hugeBlob), "picture", false},
    };
    // Traced: 2 bytes cannot hold the start field; 6 bytes hold it but only half of the first
    // caption's length; 10 bytes hold the length 5 but only 2 bytes of "Setup"; losing the last
    // byte cuts the movie.
    for (const Case& c : cases) {
        const PackageContents p = readPackage(c.bytes, 0);
        EXPECT_EQ(p.damage, "The screen saver is damaged: its " + c.field + " runs past the end of the file.")
            << c.field;
        // Only a cut inside the movie counts as having reached the movie field.
        EXPECT_EQ(p.movieFieldReached, c.movieReached);
        // A damaged package never yields a partial movie.
        EXPECT_TRUE(p.movie.empty());
        // Captions that were never read keep their defaults, the OK caption included.
        EXPECT_EQ(p.captions[OKCaption], "OK");
    }
    // Cut inside the movie: every text before it is there.
    const PackageContents p = readPackage(cases[3].bytes, 0);
    EXPECT_EQ(p.captions[WizardCaption], "Setup");
    EXPECT_EQ(p.AboutText, "about");
    EXPECT_EQ(p.pictureKind, PictureKind::Bitmap);
    // An offset past the end reads nothing.
    EXPECT_FALSE(readPackage("abc", 10).damage.empty());
}

TEST(PackageData, imageEndOfWindowsHeaders) {
    // MZ header with the PE header at 64 and two sections ending at 0x600 and 0x1400.
    auto image = [](uint16_t sections, const char* signature) {
        // A 64-byte MZ part, 248 bytes of PE headers, then room for two 40-byte section headers
        // starting at 64 + 248.
        std::string f(64 + 248 + 80, '\0');
        f.replace(0, 2, "MZ");
        // The header offset at 60 points to the PE signature at 64.
        f[60] = 64;
        f.replace(64, 4, std::string(signature, 4));
        // The section count sits 6 bytes into the PE header.
        f[64 + 6] = static_cast<char>(sections);
        auto put = [&f](size_t at, uint32_t v) { f.replace(at, 4, str(u32(v))); };
        // In each 40-byte section header, offset 16 holds the raw size and offset 20 the raw
        // pointer; the second header starts 40 bytes later.
        put(64 + 248 + 16, 0x200), put(64 + 248 + 20, 0x400);  // raw size, raw pointer
        put(64 + 248 + 40 + 16, 0x1000), put(64 + 248 + 60, 0x400);
        return f;
    };
    // The second section ends at 0x400 + 0x1000 = 0x1400, beyond the first one's 0x400 + 0x200 =
    // 0x600.
    EXPECT_EQ(GetExeSize(image(2, "PE\0\0")), 0x1400u);
    EXPECT_EQ(GetExeSize(image(1, "PE\0\0")), 0x600u);
    // No sections gives 0, not the size of the headers.
    EXPECT_EQ(GetExeSize(image(0, "PE\0\0")), 0u);
    EXPECT_EQ(GetExeSize(image(2, "PX\0\0")), 0u);
    // A third header would end at 64 + 248 + 120 = 432, past the 392-byte file.
    EXPECT_EQ(GetExeSize(image(3, "PE\0\0")), 0u);  // section table runs past the file
    std::string farHeader = image(2, "PE\0\0");
    // Setting the third byte of the header offset moves the PE header far past the end of the
    // file.
    farHeader[62] = 0x7F;
    EXPECT_EQ(GetExeSize(farHeader), 0u);
    EXPECT_EQ(GetExeSize("ZM"), 0u);
}

TEST(PackageData, imageEndOfThisPlatformsPrograms) {
    // A program as the linker wrote it (this test's own) ends where its headers say; any data
    // after it is the package.
    const std::string self = fileBytes("/proc/self/exe");
    ASSERT_GT(self.size(), 64u);
    // The test program has nothing after its image, so its image size is the whole file. Bytes
    // appended to it do not change that size.
    EXPECT_EQ(GetExeSize(self), self.size());
    EXPECT_EQ(GetExeSize(self + "package"), self.size());
    // With no section headers, the image ends at its 64-byte header.
    EXPECT_EQ(GetExeSize(elfStub()), 64u);
    // 40 bytes cannot hold the header fields that are read.
    EXPECT_EQ(GetExeSize(elfStub().substr(0, 40)), 0u);
    std::string badTable = elfStub();
    // ELF64 e_shnum = 1, e_shentsize = 64 and e_shoff = 16: a 64-byte entry at 16 ends at 80, past
    // the 64-byte file.
    badTable[0x3C] = 1;  // one section header at offset 0
    badTable[0x3A] = 64;
    badTable[0x28] = 0x10;  // ... starting at 16, running past the 64 bytes
    EXPECT_EQ(GetExeSize(badTable), 0u);
}

// Each test gets a folder under the system temp folder, named with the process id. Its tmp
// subfolder is the movie folder passed to LoadPackage, and TearDown removes it all.
class LoadPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("saverstub-load-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "tmp");
        // The trailing '/' matters: the expected movie paths are this string with the file name
        // appended directly.
        temp = (folder / "tmp").string() + "/";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string program(const std::string& name, const std::string& package) {
        const std::string path = (folder / name).string();
        // The ELF stub in front makes the package start at 64.
        std::ofstream(path, std::ios::binary) << elfStub() << package;
        return path;
    }
    std::filesystem::path folder;
    std::string temp;
};

TEST_F(LoadPackageTest, plainProgramReadsNothing) {
    // An empty package: the name drops ".scr", captions stay empty rather than taking defaults,
    // there is no movie name, and the folder stays empty.
    Package p = LoadPackage(program("Stars.scr", ""), temp, false);
    EXPECT_EQ(p.SaverName, "Stars");
    EXPECT_EQ(p.caption(WizardCaption), "");
    EXPECT_EQ(p.caption(OKCaption), "");
    EXPECT_EQ(p.MovieFileName, "");
    EXPECT_TRUE(std::filesystem::is_empty(temp));
    FreePackage(p);
}

TEST_F(LoadPackageTest, movieGoesToTheTemporaryFolderUntilTheEnd) {
    const Bytes b =
        spelled({}, cat({emptyCaptions(), u32(0), u32(0), text("r"), text("a"), u32(0), text("FWS movie")}));
    Package p = LoadPackage(program("My.Saver.exe", str(b)), temp, false);
    // Only the last extension is dropped: "My.Saver.exe" gives "My.Saver".
    EXPECT_EQ(p.SaverName, "My.Saver");
    EXPECT_EQ(p.caption(PreviewCaption), "Preview");
    EXPECT_EQ(p.ReadMeText, "r");
    EXPECT_EQ(p.MovieFileName, temp + "My.Saver.tmp");
    EXPECT_EQ(fileBytes(p.MovieFileName), "FWS movie");
    FreePackage(p);
    // FreePackage deletes the movie file, while MovieFileName still holds its name.
    EXPECT_FALSE(std::filesystem::exists(p.MovieFileName));

    // No movie in the package: the name is still set and nothing is written.
    const Bytes none = spelled({}, cat({emptyCaptions(), u32(0), u32(0), u32(0), u32(0), u32(0), u32(0)}));
    Package q = LoadPackage(program("Empty.scr", str(none)), temp, false);
    // Without a movie, the name is still set but no file is made.
    EXPECT_EQ(q.MovieFileName, temp + "Empty.tmp");
    EXPECT_FALSE(std::filesystem::exists(q.MovieFileName));
    FreePackage(q);
}

TEST_F(LoadPackageTest, aLinkUnderTheMovieNameIsNotFollowed) {
    const std::string victim = (folder / "victim").string();
    std::ofstream(victim) << "keep";
    // If the link under the movie's name were followed, the movie would overwrite victim.
    std::filesystem::create_symlink(victim, temp + "Trap.tmp");
    const Bytes b = spelled({}, cat({emptyCaptions(), u32(0), u32(0), u32(0), u32(0), u32(0), text("FWS")}));
    Package p = LoadPackage(program("Trap.scr", str(b)), temp, false);
    EXPECT_EQ(fileBytes(victim), "keep");
}

// Whatever stands under the movie's name in the folder (a link, a pipe another user planted, a
// file of an earlier run) is neither followed, opened nor waited on: the movie goes to a new
// file, and that file holds the movie.
TEST_F(LoadPackageTest, theMovieIsCreatedAfreshWhateverStandsUnderItsName) {
    const std::string victim = (folder / "victim").string();
    std::ofstream(victim) << "keep";
    const struct {
        const char* title;
        std::function<void(const std::string&)> plant;
    } cases[] = {
        {"link", [&](const std::string& at) { std::filesystem::create_symlink(victim, at); }},
        {"pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
        {"file", [](const std::string& at) { std::ofstream(at) << "stale"; }},
    };
    const Bytes b = spelled({}, cat({emptyCaptions(), u32(0), u32(0), u32(0), u32(0), u32(0), text("FWS movie")}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case plants something under the plain movie name before loading.
        const std::string planted = temp + "Trap.tmp";
        c.plant(planted);
        Package p = LoadPackage(program("Trap.scr", str(b)), temp, false);
        // The taken name is skipped, and -1 goes before .tmp.
        EXPECT_EQ(p.MovieFileName, temp + "Trap-1.tmp");
        EXPECT_EQ(fileBytes(p.MovieFileName), "FWS movie");
        EXPECT_EQ(fileBytes(victim), "keep");
        FreePackage(p);
        // symlink_status also counts a link whose target is gone. The planted entry is left in
        // place, then removed before the next case.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(planted)));
        std::filesystem::remove(planted);
    }
}

// The folder for the movie is this user's alone; a name taken by anything else is left alone.
TEST_F(LoadPackageTest, theTemporaryFolderIsPrivate) {
    const std::string base = (folder / "shared").string();
    const std::string own = base + "/velumo-saverstub-" + std::to_string(::getuid());
    // lstat, so a link to a folder does not pass. The entry must be a directory owned by this user
    // with permission bits of exactly 0700.
    const auto isPrivate = [](const std::string& path) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
               (st.st_mode & 0777) == 0700;
    };
    const struct {
        const char* title;
        std::function<void()> plant;
        bool ownName;
    } cases[] = {
        {"nothing there", [] {}, true},
        {"our folder from before",
         [&] {
             std::filesystem::create_directory(own);
             ::chmod(own.c_str(), 0700);
         },
         true},
        {"a folder open to others",
         [&] {
             std::filesystem::create_directory(own);
             ::chmod(own.c_str(), 0777);
         },
         false},
        {"a link to another folder",
         [&] {
             std::filesystem::create_directories(folder / "elsewhere");
             ::chmod((folder / "elsewhere").c_str(), 0700);
             std::filesystem::create_directory_symlink(folder / "elsewhere", own);
         },
         false},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(own.c_str(), 0666), 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts from an empty base folder.
        std::filesystem::remove_all(base);
        std::filesystem::create_directories(base);
        c.plant();
        const std::string made = privateTempFolder(base);
        ASSERT_FALSE(made.empty());
        // The folder's own name is reused only when it already exists as this user's 0700
        // directory. Otherwise another name with the same prefix is made.
        EXPECT_EQ(made == own + "/", c.ownName) << made;
        EXPECT_TRUE(made.starts_with(base + "/velumo-saverstub-")) << made;
        // The trailing '/' is stripped so lstat looks at the folder itself.
        EXPECT_TRUE(isPrivate(made.substr(0, made.size() - 1))) << made;
    }
    // Making the private folder never touched the linked folder's contents.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere"));
}
