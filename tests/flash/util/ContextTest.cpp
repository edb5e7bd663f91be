/*
 * Tests StandardContext's brace substitution, which replaces {name} with the value set for that
 * name. It covers doubled braces as escapes, whitespace inside braces, nested references, errors
 * on malformed or deeply nested text, case folding of names under the varCaseSensitive property,
 * lookups through parent contexts, escape round trips, and per-pass claiming of shared objects.
 * The fixture resets PropertyManager before and after each test so that a property set by one test
 * cannot change another's results.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "flash/util/CaseFolding.h"
#include "flash/util/Context.h"
#include "flash/util/PropertyManager.h"

using namespace flash;

namespace {

class ContextTest : public ::testing::Test {
protected:
    ContextTest() { PropertyManager::resetForTests(); }
    ~ContextTest() override { PropertyManager::resetForTests(); }
};

TEST_F(ContextTest, Substitution) {
    StandardContext c;
    c.setValue("name", "World");
    c.setValue("b", "B");
    c.setValue("aBc", "joined");
    c.setValue("other", "x");
    c.setValue("braced", "{other}");
    c.setValue("", "empty-name");
    const std::string hundred(100, 'v');
    c.setValue("long", hundred);

    struct Case {
        const char* text;
        std::string expected;
    };
    // "{{" gives a literal brace while a lone "}" is kept as it is. An unknown name gives empty
    // text, whitespace including tabs and newlines around a name is ignored, and the empty name is
    // looked up like any other.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"Hello {name}!", "Hello World!"},
        {"Hello {nobody}!", "Hello !"},
        {"{{name}", "{name}"},
        {"a{{b}}", "a{b}}"},
        {"}}", "}}"},
        {"{ name }", "World"},
        {"{\t\nname\r}", "World"},
        {"{a{b}c}", "joined"},    // the name is substituted before the lookup
        {"{braced}", "{other}"},  // values are not substituted again
        {"{long}{long}{long}", hundred + hundred + hundred},
        {"x{}y", "xempty-namey"},
        // An unclosed reference runs to the end; the last character stands in for the brace.
        {"ab{namez", "abWorld"},
        {"ab{n", "abempty-name"},
        {"{{", "{"},
        {"a{{{{b", "a{{b"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.text);
        EXPECT_EQ(c.apply(t.text), t.expected);
    }
}

TEST_F(ContextTest, NullTextAndFailures) {
    StandardContext c;
    // An absent text stays absent, and a reference to an unset name inside an optional text
    // vanishes.
    EXPECT_EQ(c.apply(std::optional<std::string>()), std::nullopt);
    EXPECT_EQ(c.apply(std::optional<std::string>("{x}y")), "y");
    // Text that ends inside a reference with too few characters raises std::out_of_range. 1000
    // nested levels raise std::length_error while 50 still resolve, so the nesting limit lies
    // between those two depths.
    for (const char* bad : {"a{", "{", "a{{{", "{a{}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(c.apply(bad), std::out_of_range);
    }
    std::string deep;
    for (int i = 0; i < 1000; ++i) deep += "{a";
    deep += std::string(1000, '}');
    EXPECT_THROW(c.apply(deep), std::length_error);
    std::string fine;
    for (int i = 0; i < 50; ++i) fine += "{a";
    EXPECT_EQ(c.apply(fine + std::string(50, '}')), "");
}

TEST_F(ContextTest, CaseOfNames) {
    StandardContext c;
    // Names are case-sensitive by default. With varCaseSensitive false, lookups fold Latin-1 case
    // and the sharp s to SS, so STRASSE finds the value stored under the sharp-s spelling.
    c.setValue("AB", "x");
    EXPECT_EQ(c.apply("{ab}|{AB}"), "|x");

    PropertyManager::setProperty("com.qe.flash.varCaseSensitive", false);
    StandardContext folded;
    folded.setValue("AB", "x");
    folded.setValue(
        "stra\xDF"
        "e",
        "street");
    folded.setValue("\xE9t\xE9", "summer");
    EXPECT_EQ(folded.apply("{ab}|{Ab}|{STRASSE}|{\xC9T\xC9}"), "x|x|street|summer");
    // The division sign, y with diaeresis and micro are left unchanged because Latin-1 has no
    // capitals for them.
    EXPECT_EQ(latin1UpperCaseSharpS("a\xF7\xFF\xB5z"), "A\xF7\xFF\xB5Z");
}

TEST_F(ContextTest, ParentChain) {
    StandardContext root;
    root.setValue("a", "root-a");
    root.setValue("b", "root-b");
    // A child overrides its parent, and a repeated setValue replaces the earlier value.
    // FakeContext ignores its own setValue and answers from its parent chain, so with no parent it
    // knows no names.
    StandardContext child(&root);
    child.setValue("a", "child-a");
    child.setValue("a", "child-a2");
    FakeContext fake(&child);
    fake.setValue("b", "ignored");
    EXPECT_EQ(fake.apply("{a} {b}"), "child-a2 root-b");
    EXPECT_EQ(root.apply("{a}"), "root-a");
    EXPECT_EQ(FakeContext(nullptr).getValue("a"), std::nullopt);
}

TEST_F(ContextTest, EscapedTextComesBackAsTyped) {
    StandardContext c;
    c.setValue("x", "VALUE");
    for (const char* typed : {"{", "a{", "{x}", "{{x}}", "}{", "price {x} {", "", "no braces"}) {
        SCOPED_TRACE(typed);
        // escape produces text that apply turns back into exactly what was typed, unbalanced
        // braces included.
        EXPECT_EQ(c.apply(Context::escape(typed)), typed);
    }
}

TEST_F(ContextTest, PassClaimsEachObjectOnce) {
    auto def = std::make_shared<int>(1);
    StandardContext outside;
    // Without a ProcessingPass, every claim succeeds, even repeated ones.
    EXPECT_TRUE(outside.claimForApply(def));
    EXPECT_TRUE(outside.claimForApply(def));

    ProcessingPass pass;
    StandardContext top;
    top.setPass(&pass);
    StandardContext sprite(&top);
    // The child created under top uses top's pass, so once the child has claimed def, top cannot
    // claim it again, while a new object can still be claimed.
    EXPECT_TRUE(sprite.claimForApply(def));
    EXPECT_FALSE(top.claimForApply(def));
    EXPECT_TRUE(top.claimForApply(std::make_shared<int>(2)));
}

}  // namespace
