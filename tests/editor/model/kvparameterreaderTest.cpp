/*
 * Tests kvparameterreader: splitting input into sections and key=value lines, list and tree
 * lookups, and removeEnterCharsFromEnd. The second test builds a full FLASH project so that
 * getStringParameterForTrees can consult the project's tags.
 */
#include "editor/model/kvparameterreader.h"

#include <gtest/gtest.h>

#include "EditorFixtures.h"

namespace {

// Returns nullptr when either the section or the name is absent, so tests can check absence
// without dereferencing.
const std::string* value(const kvparameterreader& r, const std::string& section, const std::string& name) {
    const kvparameterreader::section* s = r.allparameters.get(section);
    return s ? s->get(name) : nullptr;
}

TEST(kvparameterreader, sectionsAndLines) {
    kvparameterreader r;
    r.parseParameters(
        "outside=1\r\n<A>\r\n  a = \"q\"1;\r\n<B x>\r\nb=2=3\r\nnoequals\r\n</Z>\r\nlost=1\r\n"
        "<C>\r\nc=\r\nc=4\r\n</C>\r\n<a/b>\r\n");
    // keys holds only C and B, in that order; neither A nor "<a/b>" becomes a section.
    EXPECT_EQ(r.allparameters.keys(), (std::vector<std::string>{"C", "B"}));
    // A section opened inside another fills the same table; it closes under the open name.
    ASSERT_NE(value(r, "B", "a "), nullptr);
    // The name keeps its trailing space. In the value, the leading space stays, the quotes are
    // dropped and ";" is cut: " \"q\"1;" becomes " q1".
    EXPECT_EQ(*value(r, "B", "a "), " q1");
    EXPECT_EQ(*value(r, "B", "b"), "2=3");
    EXPECT_EQ(value(r, "B", "outside"), nullptr);
    EXPECT_EQ(value(r, "C", "lost"), nullptr);
    // The later of two "c" lines wins, so the empty "c=" is replaced by "4".
    EXPECT_EQ(*value(r, "C", "c"), "4");
    EXPECT_EQ(r.getStringParameter("c"), "4");
    EXPECT_EQ(r.getStringParameter("none"), std::nullopt);
}

TEST(kvparameterreader, listsAndTreeValues) {
    editortest::project p("FLASH", "{sections,General}", editortest::crlf(R"(<APPLETINFO>
</APPLETINFO>
<ACTIONSCRIPT>
f0=x
f1=
f3=gap
caption=caption_1|Home|caption_2||
</ACTIONSCRIPT>
<GENERATED>
label_GS=0;-
label_1=Home
LABEL_gs=ignored
label_2=
</GENERATED>
)"));
    const kvparameterreader& r = p.values;
    // The empty f1 is kept. The list stops at the first missing index, f2, so f3 is never read.
    EXPECT_EQ(r.getStringParameters("f").values, (std::vector<std::string>{"x", ""}));
    const kvtreevalues single = r.getStringParameterForTrees(p.tags, "caption", 2);
    EXPECT_EQ(single.names, (std::vector<std::string>{"caption_1", "caption_2"}));
    EXPECT_EQ(single.values, (std::vector<std::string>{"Home", ""}));
    const kvtreevalues multi = r.getStringParameterForTrees(p.tags, "label", 1);
    EXPECT_EQ(multi.values.size(), 2u);
    // Every trailing CR and LF pair is removed: "a\r\n\r\n" gives "a".
    EXPECT_EQ(kvparameterreader::removeEnterCharsFromEnd("a\r\n\r\n"), "a");
    EXPECT_EQ(kvparameterreader::removeEnterCharsFromEnd("\n\n"), "\n");
}

}  // namespace
