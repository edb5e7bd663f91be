#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "generator/kvutil.h"
#include "support/FileSizeLimit.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder per test, removed afterwards.
class kvutilFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("kvutil-" + std::to_string(::getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    void writeBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string bytesOf(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> folderListing() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir;
};

std::string allByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    return bytes;
}

TEST_F(kvutilFiles, ReadsAndWritesEveryByteUnchanged) {
    writeBytes("in.bin", "\xe9\r\n");
    const auto text = kvutil::readFileLocal(path("in.bin"));
    ASSERT_TRUE(text);
    ASSERT_EQ(text->size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>((*text)[0]), 233);

    const std::string all = allByteValues() + allByteValues();
    ASSERT_TRUE(kvutil::saveFile(path("all.bin"), all));
    EXPECT_EQ(bytesOf("all.bin"), all);
    EXPECT_EQ(kvutil::readFileLocal(path("all.bin")), all);
}

TEST_F(kvutilFiles, ReadReportsOnStandardOutput) {
    writeBytes("there.txt", "x");
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(kvutil::readFileLocal(path("there.txt")));
    EXPECT_FALSE(kvutil::readFileLocal(path("missing.txt")));
    EXPECT_FALSE(kvutil::readFileLocal(dir.string()));  // a folder is not a file
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "loaded file : " + path("there.txt") + "\n" +
                                                            "Error loading file!" + path("missing.txt") + "\n" +
                                                            "Error loading file!" + dir.string() + "\n");
}

TEST_F(kvutilFiles, EitherSeparatorNamesTheSameFile) {
    fs::create_directories(dir / "sub");
    writeBytes("sub/a.txt", "same");
    std::string windowsStyle = path("sub/a.txt");
    std::replace(windowsStyle.begin(), windowsStyle.end(), '/', '\\');
    EXPECT_EQ(kvutil::readFileLocal(windowsStyle), "same");
    ASSERT_TRUE(kvutil::saveFile(windowsStyle, "new"));
    EXPECT_EQ(bytesOf("sub/a.txt"), "new");
}

TEST_F(kvutilFiles, SaveReplacesWholeAndKeepsPermissions) {
    writeBytes("a.txt", "a much longer old content");
    fs::permissions(path("a.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(kvutil::saveFile(path("a.txt"), "short"));
    EXPECT_EQ(bytesOf("a.txt"), "short");
    EXPECT_EQ(fs::status(path("a.txt")).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_TRUE(kvutil::saveFile(path("empty.txt"), ""));
    EXPECT_EQ(bytesOf("empty.txt"), "");
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"a.txt", "empty.txt"}));  // no temporary left
}

// Every way a write can fail answers false and leaves what was there before.
TEST_F(kvutilFiles, FailedSaveLeavesTheOldFile) {
    EXPECT_FALSE(kvutil::saveFile(path("no/such/folder/x.txt"), "x"));
    fs::create_directories(dir / "folder");
    EXPECT_FALSE(kvutil::saveFile(path("folder"), "x"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));

    // The disk filling up half way: the file size limit makes write() fail after a few bytes.
    writeBytes("old.txt", "old content");
    bool written = true, copied = false;
    {
        const FileSizeLimit limit(16);
        written = kvutil::saveFile(path("old.txt"), std::string(4096, 'n'));
        copied = kvutil::copyFile(path("old.txt"), path("copy.txt"));  // fits: 11 bytes
    }
    EXPECT_FALSE(written);
    EXPECT_TRUE(copied);
    EXPECT_EQ(bytesOf("old.txt"), "old content");
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"copy.txt", "folder", "old.txt"}));
}

// A save killed half way (here by the file size limit, whose signal ends the process) leaves its
// temporary file; the next save in that folder removes it, and only it: the temporary files of
// processes that still run, and files that merely look alike (a user's own, or one named as
// older versions named theirs), stay.
TEST_F(kvutilFiles, TemporaryFilesOfKilledSavesGoWithTheNextSave) {
    writeBytes("project.swf", "old content");
    int how = 0;
    const pid_t child = runKilledAtFileSize(
        16, [&] { kvutil::saveFile(path("project.swf"), std::string(4096, 'n')); }, how);
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WIFSIGNALED(how) && WTERMSIG(how) == SIGXFSZ) << how;
    // The child numbered its file on from the saves this process made before it.
    std::string stale;
    for (const std::string& name : folderListing())
        if (name.starts_with(".kvsave-" + std::to_string(child) + "-")) stale = name;
    ASSERT_FALSE(stale.empty());

    const std::string token = stale.substr(stale.rfind('-'));
    const std::vector<std::string> kept = {".kvsave-" + std::to_string(::getpid()) + "-999" + token,  // this process
                                           ".kvsave-1-0" + token,  // a process that runs (init)
                                           ".kvsave-" + std::to_string(child) + "-0",
                                           ".kvsave-" + std::to_string(child) + "-0-0123456789ABCDEF",
                                           ".kvsave-" + std::to_string(child) + "-0-0123456789abcde",
                                           ".kvsave-" + std::to_string(child) + "-0" + token + ".txt",
                                           ".kvsave-" + std::to_string(child) + "-0.txt",
                                           ".kvsave-" + std::to_string(child),
                                           ".kvsave--1-0",
                                           "kvsave-" + std::to_string(child) + "-0"};
    for (const std::string& name : kept) writeBytes(name, "x");
    fs::create_directory(dir / (".kvsave-" + std::to_string(child) + "-99999" + token));

    ASSERT_TRUE(kvutil::saveFile(path("other.txt"), "new"));
    EXPECT_FALSE(fs::exists(dir / stale));
    EXPECT_EQ(bytesOf("project.swf"), "old content");
    for (const std::string& name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::is_directory(dir / (".kvsave-" + std::to_string(child) + "-99999" + token)));
}

// A private file's new content is never readable by others on its way, not even while it is
// being written.
TEST_F(kvutilFiles, TemporaryFileIsAsPrivateAsTheTargetFromItsFirstByte) {
    writeBytes("private.txt", "old secret");
    fs::permissions(path("private.txt"), fs::perms::owner_read | fs::perms::owner_write);
    const mode_t umask = ::umask(0);  // the creation mode alone decides
    std::vector<fs::perms> seen;
    const auto temporaryPermissions = [&] {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().starts_with(".kvsave-")) seen.push_back(e.status().permissions());
    };
    const bool saved = kvutil::saveFile(path("private.txt"), [&](const kvutil::PieceWriter& write) {
        temporaryPermissions();
        return write("new ") && (temporaryPermissions(), write("secret"));
    });
    ::umask(umask);
    ASSERT_TRUE(saved);
    EXPECT_EQ(bytesOf("private.txt"), "new secret");
    EXPECT_EQ(seen, std::vector<fs::perms>(2, fs::perms::owner_read | fs::perms::owner_write));
    EXPECT_EQ(fs::status(path("private.txt")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A save over a symbolic link would replace the link and leave the file it names as it was
// while reporting success, and following it would let a link in a received folder send a save
// anywhere: it is refused, and link and file stay. A file with two names (a hard link) is
// replaced under the name saved to; the other name keeps the old content.
TEST_F(kvutilFiles, LinksAreNeverReplacedBehindTheUsersBack) {
    writeBytes("real.txt", "old");
    fs::create_symlink("real.txt", dir / "link.txt");
    fs::create_symlink("nowhere.txt", dir / "dangling.txt");
    writeBytes("source.txt", "copied");
    EXPECT_FALSE(kvutil::saveFile(path("link.txt"), "new"));
    EXPECT_EQ(kvutil::lastFileError(), "Is a symbolic link, which a save does not replace");
    EXPECT_FALSE(kvutil::copyFile(path("source.txt"), path("link.txt")));
    EXPECT_FALSE(kvutil::saveFile(path("dangling.txt"), "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.txt"));
    EXPECT_FALSE(fs::exists(dir / "nowhere.txt"));
    EXPECT_EQ(bytesOf("real.txt"), "old");

    fs::create_hard_link(dir / "real.txt", dir / "second.txt");
    ASSERT_TRUE(kvutil::saveFile(path("real.txt"), "new"));
    EXPECT_EQ(bytesOf("real.txt"), "new");
    EXPECT_EQ(bytesOf("second.txt"), "old");
    EXPECT_EQ(fs::hard_link_count(dir / "real.txt"), 1u);
}

// The reason given is the system's, taken at the call that failed: what the caller does after
// a failed write (closing its own source, a library's clean-up) cannot turn it into another.
TEST_F(kvutilFiles, FailedWriteKeepsTheSystemsReason) {
    writeBytes("old.txt", "old content");
    bool written = true;
    {
        const FileSizeLimit limit(16);
        written = kvutil::saveFile(path("old.txt"), [](const kvutil::PieceWriter& write) {
            const bool done = write(std::string(4096, 'n'));
            errno = 0;
            return done;
        });
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(kvutil::lastFileError(), std::strerror(EFBIG));
    EXPECT_EQ(bytesOf("old.txt"), "old content");
}

// A piece maker that throws leaves no temporary file behind.
TEST_F(kvutilFiles, ThrowingPieceMakerLeavesNothing) {
    writeBytes("old.txt", "old content");
    EXPECT_THROW(kvutil::saveFile(path("old.txt"),
                                  [](const kvutil::PieceWriter& write) -> bool {
                                      write("half");
                                      throw std::runtime_error("cannot read a picture");
                                  }),
                 std::runtime_error);
    EXPECT_EQ(folderListing(), std::vector<std::string>{"old.txt"});
    EXPECT_EQ(bytesOf("old.txt"), "old content");
}

TEST_F(kvutilFiles, ReadOnlyTargetIsNotReplaced) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
    writeBytes("ro.txt", "keep");
    fs::permissions(path("ro.txt"), fs::perms::owner_read);
    EXPECT_FALSE(kvutil::saveFile(path("ro.txt"), "x"));
    EXPECT_EQ(bytesOf("ro.txt"), "keep");
}

// A copy puts the whole source in place, however many pieces it takes, or leaves the target as it
// was: a disk that fills up half way leaves neither a cut target nor a part of the copy, and the
// system's reason.
TEST_F(kvutilFiles, CopyPutsTheWholeSourceInPlaceOrLeavesTheTarget) {
    std::string big;
    for (int i = 0; i < 300 * 1024; ++i) big += static_cast<char>(i * 7 % 251);
    writeBytes("big.bin", big);
    ASSERT_TRUE(kvutil::copyFile(path("big.bin"), path("whole.bin")));
    EXPECT_EQ(bytesOf("whole.bin"), big);
    writeBytes("old.txt", "old content");
    bool copied = true;
    {
        const FileSizeLimit limit(100 * 1024);
        copied = kvutil::copyFile(path("big.bin"), path("old.txt"));
    }
    EXPECT_FALSE(copied);
    EXPECT_EQ(kvutil::lastFileError(), std::strerror(EFBIG));
    EXPECT_EQ(bytesOf("old.txt"), "old content");
    EXPECT_EQ(folderListing(), (std::vector<std::string>{"big.bin", "old.txt", "whole.bin"}));

    writeBytes("empty", "");
    EXPECT_TRUE(kvutil::copyFile(path("empty"), path("empty2")));
    EXPECT_TRUE(fs::exists(dir / "empty2"));
    EXPECT_EQ(bytesOf("empty2"), "");

    const std::string all = allByteValues() + big;  // more than one piece onto itself
    writeBytes("self.bin", all);
    EXPECT_TRUE(kvutil::copyFile(path("self.bin"), path("self.bin")));
    EXPECT_EQ(bytesOf("self.bin"), all);

    writeBytes("target", "untouched");
    EXPECT_FALSE(kvutil::copyFile(path("missing"), path("target")));
    EXPECT_EQ(bytesOf("target"), "untouched");
    EXPECT_FALSE(kvutil::copyFile(path("self.bin"), path("nofolder/x")));
}

TEST(kvutil, ChecksumUsesCharacterCodes0To255) {
    struct Case {
        std::string text;
        std::int32_t checksum;
    } cases[] = {
        {"", 0},
        {"abc", 29108},
        {"Welcome.swf", 114642},
        {"\xe9", 233 * 233 + 233},                // a signed char would give -23*-23-23 = 506
        {std::string(40000, '\xff'), 463716352},  // 40000 * 65280 taken modulo 2^31
    };
    for (const Case& c : cases) EXPECT_EQ(kvutil::getChecksum(c.text), c.checksum) << c.text.substr(0, 20);
}

TEST(kvutil, IntegersAreStrict) {
    struct Case {
        std::optional<std::string> text;
        int radix;
        std::int32_t value;
    } cases[] = {
        {std::nullopt, 10, 0},
        {"", 10, 0},
        {"0", 10, 0},
        {"-7", 10, -7},
        {"00012", 10, 12},
        {"+7", 10, 0},
        {"12 ", 10, 0},
        {" 12", 10, 0},
        {"1 2", 10, 0},
        {"-", 10, 0},
        {"--1", 10, 0},
        {"1-", 10, 0},
        {"1.5", 10, 0},
        {"12a", 10, 0},
        {"\xb2", 10, 0},
        {"2147483647", 10, INT32_MAX},
        {"2147483648", 10, 0},
        {"-2147483648", 10, INT32_MIN},
        {"-2147483649", 10, 0},
        {"99999999999999999999", 10, 0},
        {"ff", 16, 255},
        {"FF", 16, 255},
        {"0x1f", 16, 0},
        {"#ff", 16, 0},
        {"g", 16, 0},
        {"7fffffff", 16, INT32_MAX},
        {"80000000", 16, 0},
        {"-80000000", 16, INT32_MIN},
        {"ffffff", 16, 0xFFFFFF},
        {"z", 36, 35},
        {"1", 1, 0},
        {"1", 37, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kvutil::getInteger(c.text, c.radix), c.value) << c.text.value_or("(none)") << " radix " << c.radix;
    EXPECT_EQ(kvutil::getInteger("-7"), -7);
}

TEST(kvutil, LongsAreStrict) {
    struct Case {
        std::optional<std::string> text;
        std::int64_t value;
    } cases[] = {
        {std::nullopt, 0},
        {"1608000000000", 1608000000000LL},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", 0},
        {"-9223372036854775808", INT64_MIN},
        {"-9223372036854775809", 0},
        {"+1", 0},
        {" 1", 0},
        {"ff", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(kvutil::getLong(c.text), c.value) << c.text.value_or("(none)");
}

TEST(kvutil, TokenizeDropsEmptyPiecesAndKeepsBlanks) {
    struct Case {
        std::string text, delimiters;
        std::vector<std::string> pieces;
    } cases[] = {
        {"2;;Arial", ";", {"2", "Arial"}},
        {";a;", ";", {"a"}},
        {"", ";", {}},
        {";;;", ";", {}},
        {" a ; b ", ";", {" a ", " b "}},
        {"a\r\n\r\nb\n", "\r\n", {"a", "b"}},
        {"{color,name\n,x}", ",\n", {"{color", "name", "x}"}},
        {"abc", "", {"abc"}},
    };
    for (const Case& c : cases) EXPECT_EQ(kvutil::tokenize(c.text, c.delimiters), c.pieces) << c.text;
}

TEST(kvutil, BareFileNames) {
    for (const char* good : {"Welcome", "my effect 1", "caf\xe9", "a..b", ".hidden", "", "x.swf"})
        EXPECT_TRUE(kvutil::isBareFileName(good)) << good;
    for (const char* bad : {"..", ".", "...", "../x", "a/b", "a\\b", "/etc/passwd", "\\\\server\\share", "C:x", "C:\\x",
                            "a\tb", "a\nb", "a\rb", "\x7f", "x\x85"})
        EXPECT_FALSE(kvutil::isBareFileName(bad)) << bad;
}

}  // namespace
