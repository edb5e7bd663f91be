#include "flash/util/FileNameText.h"

#include <gtest/gtest.h>

namespace {

// File names as the file system lists them become texts of the code page where they are shown.
TEST(FileNameTextTest, FileNamesBecomeTextsOfTheCodePage) {
    const struct {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"plain", "slide 1.jpg", "slide 1.jpg"},
        {"letters of ISO-8859-1", "\xC3\xA9t\xC3\xA9.jpg", "\xE9t\xE9.jpg"},
        {"the code page's own", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xC5\xA0", "\x80 \x93x\x94 \x8A"},
        {"beyond the code page", "\xE6\x97\xA5\xF0\x9F\x98\x80.png", "??.png"},
        {"a C1 control the code page leaves unassigned", "\xC2\x81", "\x81"},
        // Bytes that are no UTF-8 stay as they are.
        {"Latin-1 bytes",
         "Donn\xE9"
         "es \x80.jpg",
         "Donn\xE9"
         "es \x80.jpg"},
        {"cut sequence at the end", "a\xC3", "a\xC3"},
        {"overlong", "\xC0\xAF", "\xC0\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"past Unicode", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(codepage::fromFileName(c.in), c.out);
    }
}

}  // namespace
