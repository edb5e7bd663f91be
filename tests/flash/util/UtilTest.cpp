/*
 * Tests the Util helpers: text-to-value conversions that fall back to a caller's default,
 * little-endian byte decoding, bit-width and maximum helpers, fixed-point and hex output, and path
 * and install-directory handling. The conversion tables each use one default (kDef, or -1 for
 * doubles) that none of the valid inputs produce, so a fallback shows plainly. The path tests
 * change library-wide state, so their fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "support/InstallDir.h"
#include "flash/util/Util.h"

using flash::Util;

namespace {

constexpr std::int32_t kDef = 77;

TEST(UtilConversions, ToIntAcceptsOnlyPlainDecimal) {
    struct Case {
        std::optional<std::string> text;
        std::int32_t expected;
    };
    // Only an optional minus sign and decimal digits parse. Blanks, a plus sign, a fraction or hex
    // fall back, as do values outside int32 by even one, such as 2147483648.
    const std::vector<Case> cases = {
        {"-12", -12},
        {"0", 0},
        {"-0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {" 12", kDef},
        {"12 ", kDef},
        {"+12", kDef},
        {"12a", kDef},
        {"", kDef},
        {"-", kDef},
        {"2147483648", kDef},
        {"-2147483649", kDef},
        {"1.0", kDef},
        {"0x10", kDef},
        {std::nullopt, kDef},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Util::toInt(c.text, kDef), c.expected) << (c.text ? *c.text : "<none>");
    }
    // toLong follows the same rules over int64: 2^63 is one past the maximum, so it falls back to
    // 1.
    EXPECT_EQ(Util::toLong("9223372036854775807", 1), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Util::toLong("9223372036854775808", 1), 1);
    EXPECT_EQ(Util::toLong("-4294967296", 1), -4294967296LL);
    EXPECT_EQ(Util::toLong("+1", 5), 5);
}

TEST(UtilConversions, ToDoubleFollowsPropertyNumberSyntax) {
    struct Case {
        std::optional<std::string> text;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Unlike toInt, surrounding blanks and a plus sign are allowed, as are a trailing f, F, d or D
    // and the word Infinity in exactly that case. Overflow gives infinity and underflow gives 0,
    // while anything left unread, such as "1.5x" or "1e", falls back.
    const std::vector<Case> cases = {
        {"1.5", 1.5},      {" 1.5 ", 1.5},      {"+2", 2},
        {"-2.25", -2.25},  {".5", 0.5},         {"5.", 5},
        {"1e3", 1000},     {"1E-2", 0.01},      {"2.5e+1", 25},
        {"3f", 3},         {"3.5D", 3.5},       {"1e3d", 1000},
        {"Infinity", inf}, {"-Infinity", -inf}, {"1e400", inf},
        {"-1e400", -inf},  {"1e-400", 0},       {"0.000e999999999999", 0},
        {"", -1},          {"abc", -1},         {".", -1},
        {"1e", -1},        {"1e+", -1},         {"1.5x", -1},
        {"0x10", -1},      {"1,5", -1},         {"f", -1},
        {"infinity", -1},  {std::nullopt, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Util::toDouble(c.text, -1), c.expected) << (c.text ? *c.text : "<none>");
    }
    // NaN never compares equal, so it is checked with isnan instead of EXPECT_EQ.
    EXPECT_TRUE(std::isnan(Util::toDouble("NaN", 0)));
    EXPECT_TRUE(std::isnan(Util::toDouble("-NaN", 0)));
}

TEST(UtilConversions, ToBoolKnowsFourTrueWords) {
    // The true words match in any case. Every other text reads false, even when the default is
    // true; only a missing value returns the default.
    for (const char* yes : {"TRUE", "true", "Yes", "1", "On", "oN"}) {
        EXPECT_TRUE(Util::toBool(yes, false)) << yes;
    }
    for (const char* no : {"off", "no", "0", "", "truex", " true", "2"}) {
        EXPECT_FALSE(Util::toBool(no, true)) << no;
    }
    EXPECT_TRUE(Util::toBool(std::nullopt, true));
    EXPECT_FALSE(Util::toBool(std::nullopt, false));
}

TEST(UtilConversions, TrimDropsBlanksAndControlCharactersOnly) {
    // Blanks and control characters are removed from both ends only; the blank inside the text
    // stays.
    EXPECT_EQ(Util::trim("\t\r\n x y \x01"), "x y");
    EXPECT_EQ(Util::trim(" \xA0"), "\xA0");  // no-break space is a character, not a blank
    EXPECT_EQ(Util::trim(" \x1F "), "");
}

TEST(UtilConversions, ToColorReadsHexAndNames) {
    const flash::AlphaColor def(1, 2, 3, 4);
    // Packs a colour as ARGB in 64 bits so that alpha 0xFF stays positive, and uses -1 for no
    // colour.
    auto argb = [](const std::optional<flash::AlphaColor>& c) -> std::int64_t {
        if (!c) return -1;
        return std::int64_t{c->getAlpha()} << 24 | c->getRed() << 16 | c->getGreen() << 8 | c->getBlue();
    };
    struct Case {
        std::optional<std::string> text;
        std::int64_t expected;
    };
    const std::int64_t d = argb(def);
    // A # takes one to eight hex digits, read as a right-aligned number. Up to six digits give
    // alpha 0xFF, so "#FFF" is 0xFF000FFF, not a short form; seven or eight digits carry the alpha
    // in the top digits. Names match with their spaces as written, so "Dark Cyan" is found and
    // "darkcyan" is not. Signs and 0x are rejected.
    const std::vector<Case> cases = {
        {"#FF0000", 0xFFFF0000},
        {"#ffaabbcc", 0xFFAABBCC},
        {"#80AABBCC", 0x80AABBCC},
        {"#1234567", 0x01234567},
        {"#FFF", 0xFF000FFF},
        {"#0", 0xFF000000},
        {"red", 0xFFFF0000},
        {"Dark Cyan", 0xFF008B8B},
        {"olive", 0xFF080800},
        {"#GG0000", d},
        {"#", d},
        {"#123456789", d},
        {"#-12345", d},
        {"#+12345", d},
        {"#0x1234", d},
        {"darkcyan", d},
        {"", d},
        {std::nullopt, d},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(argb(Util::toColor(c.text, def)), c.expected) << (c.text ? *c.text : "<none>");
    }
    EXPECT_EQ(Util::toColor("nocolour", std::nullopt), std::nullopt);

    // The table's shared object stays unchanged when a caller changes its copy.
    auto copy = Util::toColor("white", std::nullopt);
    copy->setRed(0);
    EXPECT_EQ(argb(Util::toColor("white", std::nullopt)), 0xFFFFFFFF);
}

TEST(UtilBytes, DecodesLittleEndian) {
    // The first byte is the low one. getWord sign-extends, and getUDWord returns the signed 32-bit
    // value, so four 0xFF bytes give -1.
    EXPECT_EQ(Util::getUByte(0xFF), 255);
    EXPECT_EQ(Util::getWord(0xFF, 0xFF), -1);
    EXPECT_EQ(Util::getUWord(0xFF, 0xFF), 65535);
    EXPECT_EQ(Util::getWord(0x00, 0x80), -32768);
    EXPECT_EQ(Util::getWord(0x34, 0x12), 0x1234);
    EXPECT_EQ(Util::getUDWord(0x78, 0x56, 0x34, 0x12), 0x12345678);
    EXPECT_EQ(Util::getUDWord(0x00, 0x00, 0x00, 0x80), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Util::getUDWord(0xFF, 0xFF, 0xFF, 0xFF), -1);
}

TEST(UtilNumbers, MinimalBitWidths) {
    const std::int32_t min = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t v, bitsU, bitsS;
    };
    // getMinBitsU gives 32 for any negative value and 0 for 0. getMinBitsS is one more than the
    // unsigned width of the magnitude: -4 has magnitude 4, which takes 3 bits, so 4; kMin's
    // magnitude 2^31 needs 32 bits, so 33.
    const std::vector<Case> cases = {
        {0, 0, 1},       {1, 1, 2},
        {-1, 32, 2},     {2, 2, 3},
        {3, 2, 3},       {-2, 32, 3},
        {-3, 32, 3},     {-4, 32, 4},
        {255, 8, 9},     {256, 9, 10},
        {-256, 32, 10},  {65535, 16, 17},
        {65536, 17, 18}, {0x7FFFFFFF, 31, 32},
        {min, 32, 33},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Util::getMinBitsU(c.v), c.bitsU) << c.v;
        EXPECT_EQ(Util::getMinBitsS(c.v), c.bitsS) << c.v;
    }
}

TEST(UtilNumbers, Maxima) {
    const std::vector<std::int32_t> values = {3, -10, 7, 100};
    // The count limits how many leading elements are scanned. A count past the end scans them all,
    // and zero or less gives the int32 minimum.
    EXPECT_EQ(Util::getMax(values, 3), 7);
    EXPECT_EQ(Util::getMax(values, 4), 100);
    EXPECT_EQ(Util::getMax(values, 9), 100);
    EXPECT_EQ(Util::getMax(values, 0), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Util::getMax(values, -1), std::numeric_limits<std::int32_t>::min());
    // The argument-list form returns the largest absolute value, so -13 wins and 13 is returned.
    EXPECT_EQ(Util::getMax(3, -10), 10);
    EXPECT_EQ(Util::getMax(3, -10, 12), 12);
    EXPECT_EQ(Util::getMax(3, -10, 12, -13), 13);
}

TEST(UtilNumbers, FixedPointAndHex) {
    // double2fixed scales by 65536, so 1.5 becomes 98304; it saturates, maps NaN to 0 and
    // truncates toward zero. fixed2double divides back, so 32768 is 0.5.
    EXPECT_EQ(Util::double2fixed(1.5), 98304);
    EXPECT_EQ(Util::double2fixed(-1.5), -98304);
    EXPECT_EQ(Util::double2fixed(1e10), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Util::double2fixed(-1e10), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Util::double2fixed(std::nan("")), 0);
    EXPECT_EQ(Util::double2fixed(-0.00001), 0);  // toward zero
    EXPECT_EQ(Util::fixed2double(32768), 0.5);
    // b2h writes the low byte as two lowercase hex digits: 266 is 0x10A, giving "0a", and -1 gives
    // "ff".
    EXPECT_EQ(Util::b2h(171), "ab");
    EXPECT_EQ(Util::b2h(256 + 10), "0a");
    EXPECT_EQ(Util::b2h(-1), "ff");
    EXPECT_TRUE(Util::hasVar("a{b}"));
    EXPECT_FALSE(Util::hasVar("ab"));
    EXPECT_FALSE(Util::hasVar(std::nullopt));
}

class UtilPaths : public ::testing::Test {
protected:
    // Resets the separators and install directory these tests change, so the changes do not reach
    // later tests.
    void TearDown() override { velumo_test::InstallDir::resetLibrary(); }
};

TEST_F(UtilPaths, WindowsSeparatorRules) {
    // Switches to Windows separators. Forward slashes become backslashes, and only a drive letter
    // followed by a backslash, or a double-backslash share path, counts as absolute.
    Util::setSeparatorsForTests('\\', "\r\n");
    EXPECT_EQ(Util::translatePath("bin/messages.txt"), "bin\\messages.txt");
    EXPECT_TRUE(Util::isAbsolutePath("C:\\x"));
    EXPECT_TRUE(Util::isAbsolutePath("\\\\server\\share"));
    EXPECT_FALSE(Util::isAbsolutePath("\\x"));
    EXPECT_FALSE(Util::isAbsolutePath("C:x"));
    EXPECT_EQ(Util::getSysFile("bin/messages.txt"), "bin\\messages.txt");  // before init: working directory
}

TEST_F(UtilPaths, SysFileLiesInInstallDirUnlessAbsolute) {
    velumo_test::InstallDir dir;
    dir.init();
    const std::string root = dir.path().string();
    EXPECT_EQ(Util::installDir(), root);
    // With '/' as the separator, backslashes in a relative name become '/' and the name is joined
    // under the install root. An absolute name comes back unchanged.
    EXPECT_EQ(Util::getSysFile("bin\\messages.txt"), root + "/bin/messages.txt");
    EXPECT_EQ(Util::getSysFile("/etc/hosts"), "/etc/hosts");
    EXPECT_EQ(Util::translatePath("a\\b/c"), "a/b/c");
}

TEST(UtilInstallDir, FoundFromCodeLocation) {
    // A file: location is cut at its last /lib/, and a plain path is cut at /classes/. A file:
    // path through /classes/, or any other layout, gives nullopt.
    EXPECT_EQ(Util::installDirFromCodeLocation("file:/opt/qe/lib/flash.jar"), "/opt/qe");
    EXPECT_EQ(Util::installDirFromCodeLocation("file:/a/lib/b/lib/x"), "/a/lib/b");
    EXPECT_EQ(Util::installDirFromCodeLocation("/opt/qe/classes/x"), "/opt/qe");
    EXPECT_EQ(Util::installDirFromCodeLocation("file:/opt/qe/classes/x"), std::nullopt);
    EXPECT_EQ(Util::installDirFromCodeLocation("/opt/qe/bin/velumo"), std::nullopt);
}

TEST(UtilInstallDirDeathTest, NoInstallDirEndsProcessWithCode2) {
    // The threadsafe style re-runs the test binary for the death test, so the reset and the
    // missing code location happen only in the child. With no install directory found, init ends
    // the process with code 2 and this message.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            velumo_test::InstallDir::resetLibrary();
            Util::setCodeLocationForTests(std::nullopt);
            Util::init();
        },
        ::testing::ExitedWithCode(2), "Please set property 'com.qe.flash.installDir'");
}

}  // namespace
