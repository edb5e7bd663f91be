#include "saverstub/model/ReadMeText.h"

#include <gtest/gtest.h>

#include <string>

using namespace saverstub;

namespace {

// The notes that stand in for what a text box does not show name the limits the reader keeps.
TEST(ReadMeText, LimitNotesNameTheLimitsKept) {
    EXPECT_EQ(tooLargeTextMessage,
              "This text is too large to show: a screen saver's read-me or About text may hold at most 1 MB "
              "(1048576 bytes).");
    EXPECT_EQ(tooManyParagraphsMessage,
              "The rest of this text is not shown: a screen saver shows at most 16384 paragraphs of a text.");
    const auto large = textBoxParagraphs(std::string(kMaxPackageTextBytes + 1, 'a'));
    ASSERT_EQ(large.size(), 1u);
    EXPECT_EQ(large[0].runs.at(0).text, tooLargeTextMessage);
    std::string lines;
    for (std::size_t i = 0; i <= kMaxParagraphs; ++i) lines += "x\n";
    const auto many = textBoxParagraphs(lines);
    ASSERT_EQ(many.size(), kMaxParagraphs);
    EXPECT_EQ(many.back().runs.at(0).text, tooManyParagraphsMessage);
    EXPECT_EQ(many[kMaxParagraphs - 2].runs.at(0).text, "x");
}

}  // namespace
