/*
 * Checks the action bytes Program2 builds: each builder call against its exact expected bytes and
 * length, a whole array program read back by the independent decoder, the template substitution
 * the builder shares with programs, and the splitting of texts too long for one push record.
 * SwfCheck::checkActions lists the decoded actions by name with their pushed values, and the tests
 * index them by position.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "flash/util/Context.h"
#include "flash/util/QEException.h"
#include "generator/Program2.h"
#include "support/SwfCheck.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the bytes into a vector so EXPECT_EQ can compare them with a case's expected list and
// print both on a mismatch.
Bytes bytesOf(const Program2& p) { return {p.bytes().begin(), p.bytes().end()}; }

struct BuildCase {
    const char* name;
    void (*build)(Program2&);
    Bytes expected;
};

// 16777217 is one above 2^24, the first integer a float cannot hold, so the cast gives 16777216
// and that is the value pushed; the case after it shows text bytes go out unchanged, not
// re-encoded.
const BuildCase kBuild[] = {
    {"new array", [](Program2& p) { p.newArray("a"); }, {0x96, 0x03, 0x00, 0x00, 0x61, 0x00,              // push "a"
                                                         0x96, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,  // push 0.0
                                                         0x96, 0x07, 0x00, 0x00, 0x41, 0x72, 0x72, 0x61,
                                                         0x79, 0x00,  // push "Array"
                                                         0x40, 0x3C}},
    {"set element to a text",
     [](Program2& p) { p.setArray("a", 1, "x"); },
     {0x96, 0x03, 0x00, 0x00, 0x61, 0x00, 0x1C, 0x96, 0x05, 0x00, 0x01,
      0x00, 0x00, 0x80, 0x3F, 0x96, 0x03, 0x00, 0x00, 0x78, 0x00, 0x4F}},
    {"set element to a number",
     [](Program2& p) { p.setArray("a", 0, -1); },
     {0x96, 0x03, 0x00, 0x00, 0x61, 0x00, 0x1C, 0x96, 0x05, 0x00, 0x01, 0x00,
      0x00, 0x00, 0x00, 0x96, 0x05, 0x00, 0x01, 0x00, 0x00, 0x80, 0xBF, 0x4F}},
    {"set element to a variable",
     [](Program2& p) { p.setArrayToVar("a", 2, "b"); },
     {0x96, 0x03, 0x00, 0x00, 0x61, 0x00, 0x1C, 0x96, 0x05, 0x00, 0x01, 0x00,
      0x00, 0x00, 0x40, 0x96, 0x03, 0x00, 0x00, 0x62, 0x00, 0x1C, 0x4F}},
    {"large index rounds to the nearest float",
     [](Program2& p) { p.push(static_cast<float>(16777217)); },
     {0x96, 0x05, 0x00, 0x01, 0x00, 0x00, 0x80, 0x4B}},
    {"text bytes above 127 kept",
     [](Program2& p) { p.push(std::string("\xE9\xFF", 2)); },
     {0x96, 0x04, 0x00, 0x00, 0xE9, 0xFF, 0x00}},
    {"end only", [](Program2& p) { p.none(); }, {0x00}},
};

TEST(Program2Test, RecordsAppendedByTheBuilder) {
    for (const auto& c : kBuild) {
        SCOPED_TRACE(c.name);
        Program2 p;
        c.build(p);
        EXPECT_EQ(bytesOf(p), c.expected);
        // getLength must agree with the bytes, so it counts exactly what the builder appended.
        EXPECT_EQ(p.getLength(), static_cast<int>(c.expected.size()));
    }
}

// What the generator hands on: arrays of texts and of arrays, closed by End, read back by the
// independent decoder record for record.
TEST(Program2Test, BuiltProgramDecodes) {
    Program2 p;
    p.newArray("texts");
    p.setArray("texts", 0, "first");
    p.setArray("texts", 1, "{v}");
    p.newArray("widths");
    p.setArray("widths", 0, 250);
    p.newArray("all");
    p.setArrayToVar("all", 0, "texts");
    p.none();
    auto result = SwfCheck::checkActions(p.bytes());
    ASSERT_TRUE(result.ok) << result.error;
    // end is where the decoder stopped; equal to getLength means every byte belonged to some
    // action.
    EXPECT_EQ(result.value["end"].integer(), p.getLength()) << result.json;
    std::vector<std::string> names;
    for (const Json& a : result.actions().items()) names.push_back(a["action"].str());
    ASSERT_EQ(names.size(), 37u) << result.json;
    EXPECT_EQ(names.back(), "End");
    // newArray ends with NewObject and DefineLocal after its three pushes, and each setArray takes
    // five actions (its value push at 8, the next one's at 13); three newArray and three setArray
    // calls plus End leave six of the 37 for setArrayToVar.
    EXPECT_EQ(result.actions()[3]["action"].str(), "NewObject");
    EXPECT_EQ(result.actions()[4]["action"].str(), "DefineLocal");
    EXPECT_EQ(result.actions()[8]["values"][0]["value"].str(), "first") << result.json;

    // The builder shares the program's substitution: the template variable is filled in.
    EXPECT_FALSE(p.isConstant());
    flash::StandardContext ctx;
    ctx.setValue("v", "second");
    p.apply(ctx);
    auto after = SwfCheck::checkActions(p.bytes());
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.actions()[13]["values"][0]["value"].str(), "second") << after.json;
}

// A text too long for one record goes on the stack in pieces that StringAdd joins; in a template
// the escaped braces survive the cut, so processing gives the text back as it was.
TEST(Program2Test, TextTooLongForOneRecordIsPushedInPieces) {
    Program2 one;
    one.push(std::string(65533, 'x'));  // the longest that fits one record
    // 3 + 65535 is the record header plus the longest body a 16-bit length allows.
    EXPECT_EQ(one.getLength(), 3 + 65535);

    // A placeholder-shaped "{b}", a lone "{" and a two-byte UTF-8 character lie around the cut
    // points; with escaping on, b's value must not replace "{b}".
    const std::string text = std::string(64999, 'a') + "{b}" + std::string(100000, 'c') + "\xC3\xA9{";
    Program2 p;
    p.setEscapeForTemplate(true);
    p.push(text);
    p.none();
    flash::StandardContext ctx;
    ctx.setValue("b", "WRONG");
    p.apply(ctx);
    auto decoded = SwfCheck::checkActions(p.bytes());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // Pieces that processing leaves too long for where they stand are read from a variable.
    std::vector<std::string> stack;
    std::map<std::string, std::string> variables;
    // Replays the actions: Push adds its first value, StringAdd joins the top two, SetVariable
    // stores the top under the name below it, GetVariable swaps a name for its text.
    for (const Json& a : decoded.actions().items()) {
        if (a["action"].str() == "Push") {
            stack.push_back(a["values"][0]["value"].str());
        } else if (a["action"].str() == "StringAdd" || a["action"].str() == "SetVariable") {
            ASSERT_GE(stack.size(), 2u);
            const std::string right = stack.back();
            stack.pop_back();
            if (a["action"].str() == "StringAdd") {
                stack.back() += right;
            } else {
                variables[stack.back()] = right;
                stack.pop_back();
            }
        } else if (a["action"].str() == "GetVariable") {
            ASSERT_GE(stack.size(), 1u);
            stack.back() = variables[stack.back()];
        }
    }
    // A single value equal to the input means the pieces joined in order, none lost or doubled.
    EXPECT_EQ(stack, std::vector<std::string>{text});
}

}  // namespace
