#include "flash/util/CaseFolding.h"

#include <gtest/gtest.h>

#include <string>

using namespace flash;

// Each rule on the characters where the rules part: ASCII letters, the accented letters, the
// multiplication and division signs, the sharp s, y with diaeresis and micro (no capitals in the
// set), and bytes past 0x7F that are no letters.
TEST(CaseFolding, EachRuleOnTheCharactersWhereTheRulesPart) {
    struct Case {
        const char* text;
        const char* asciiLower;
        const char* asciiUpper;
        const char* latin1Lower;
        const char* latin1Upper;
        const char* latin1UpperSharpS;
    };
    const Case cases[] = {
        {"AbC zZ@[`{", "abc zz@[`{", "ABC ZZ@[`{", "abc zz@[`{", "ABC ZZ@[`{", "ABC ZZ@[`{"},
        {"\xC0\xC9\xDE\xE0\xE9\xFE", "\xC0\xC9\xDE\xE0\xE9\xFE", "\xC0\xC9\xDE\xE0\xE9\xFE", "\xE0\xE9\xFE\xE0\xE9\xFE",
         "\xC0\xC9\xDE\xC0\xC9\xDE", "\xC0\xC9\xDE\xC0\xC9\xDE"},
        {"\xD7\xF7", "\xD7\xF7", "\xD7\xF7", "\xD7\xF7", "\xD7\xF7", "\xD7\xF7"},
        {"stra\xDF"
         "e",
         "stra\xDF"
         "e",
         "STRA\xDF"
         "E",
         "stra\xDF"
         "e",
         "STRA\xDF"
         "E",
         "STRASSE"},
        {"\xFF\xB5\xA0\x80", "\xFF\xB5\xA0\x80", "\xFF\xB5\xA0\x80", "\xFF\xB5\xA0\x80", "\xFF\xB5\xA0\x80",
         "\xFF\xB5\xA0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(asciiLowerCase(c.text), c.asciiLower);
        EXPECT_EQ(asciiUpperCase(c.text), c.asciiUpper);
        EXPECT_EQ(latin1LowerCase(c.text), c.latin1Lower);
        EXPECT_EQ(latin1UpperCase(c.text), c.latin1Upper);
        EXPECT_EQ(latin1UpperCaseSharpS(c.text), c.latin1UpperSharpS);
    }
}

TEST(CaseFolding, Comparisons) {
    struct Case {
        const char* a;
        const char* b;
        bool ascii, latin1;
    };
    const Case cases[] = {
        {"MovieArea", "moviearea", true, true},
        {"\xC9t\xC9", "\xE9T\xE9", false, true},
        {"\xD7", "\xF7", false, false},
        {"a", "ab", false, false},
        {"", "", true, true},
        {"@", "`", false, false},  // one apart from A and a, but no letters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(equalsIgnoreAsciiCase(c.a, c.b), c.ascii);
        EXPECT_EQ(equalsIgnoreLatin1Case(c.a, c.b), c.latin1);
    }
    EXPECT_TRUE(startsWithIgnoreAsciiCase("FILE:/x", "file:"));
    EXPECT_FALSE(startsWithIgnoreAsciiCase("fil", "file:"));
}
