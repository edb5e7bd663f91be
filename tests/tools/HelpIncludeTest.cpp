// Help pages take shared pieces through include lines; a piece that is missing, named badly or
// that would include another stops the build with the page and line that asked for it.
#include "HelpInclude.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "BuildDir.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// temp is declared before dir, so it is built first and its path is ready when dir is initialised;
// swapping the two fields would read an unbuilt member.
struct SharedFolder {
    SharedFolder() : dir(temp.path()) { fs::create_directories(dir / "help"); }
    void write(const fs::path& name, const std::string& text) const {
        // The temporary stream is flushed and closed at the end of the statement, so a later read
        // sees the whole text.
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string read(const fs::path& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    velumo_test::TempFolder temp;
    fs::path dir;
};

struct Case {
    const char* what;
    std::map<std::string, std::string> pieces;
    std::string page;
    std::string expected;  // the expanded page, or the error after "page.html:"
    // When set, expected is only the start of the error message after the page name, not an
    // expanded page.
    bool fails = false;
};

TEST(HelpIncludeTest, PagesTakeTheirPiecesOrFailWithPageAndLine) {
    const std::map<std::string, std::string> p{{"p.html", "X\nY\n"}};
    // Worked example for the second case: with "X\nY\n" as the piece, the page "a\n<!-- include:
    // p.html -->\nb\n" becomes "a\nX\nY\nb\n"; the piece's final break is dropped and the include
    // line's own break is kept.
    const Case cases[] = {
        {"no include: the page as it is", p, "<P>a</P>\n<!-- a comment -->\nb", "<P>a</P>\n<!-- a comment -->\nb"},
        {"the piece's last line break gives way to the page's", p, "a\n<!-- include: p.html -->\nb\n", "a\nX\nY\nb\n"},
        {"a piece without a last line break", {{"p.html", "X\nY"}}, "a\n<!-- include: p.html -->\nb\n", "a\nX\nY\nb\n"},
        {"Windows line breaks stay as they are",
         {{"p.html", "X\r\n"}},
         "a\r\n<!-- include: p.html -->\r\nb",
         "a\r\nX\r\nb"},
        {"last line without a break, twice, blanks as they come", p,
         "<!-- include: p.html -->\n\t<!--include:p.html-->  ", "X\nY\nX\nY"},
        {"an empty piece leaves an empty line", {{"p.html", ""}}, "a\n<!-- include: p.html -->\nb", "a\n\nb"},
        {"a missing piece", p, "a\n<!-- include: gone.html -->\n", ":2: cannot read the shared piece", true},
        {"a folder is no piece", p, "<!-- include: . -->\n", ":1: \".\" is no file name", true},
        {"a path out of the folder", p, "<!-- include: ../p.html -->\n", ":1: \"../p.html\" is no file name", true},
        {"no name", p, "<!-- include: -->\n", ":1: \"\" is no file name", true},
        {"text before the include", p, "a\n<P><!-- include: p.html --></P>\n", ":2: an include stands alone", true},
        {"an include without its colon", p, "<!-- include p.html -->\n", ":1: an include stands alone", true},
        {"an include without a name", p, "<!--include-->\n", ":1: an include stands alone", true},
        {"an unclosed include", p, "<!-- include: p.html\n-->\n", ":1: an include stands alone", true},
        {"a piece including another",
         {{"p.html", "X\n"}, {"q.html", "<!-- include: p.html -->\n"}},
         "<!-- include: q.html -->\n",
         ":1: the shared piece",
         true},
        {"a piece including itself",
         {{"q.html", "a\n<!-- include: q.html -->\n"}},
         "\n<!-- include: q.html -->",
         ":2: the shared piece",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new folder for each case, so pieces written for one case can never be found by
        // another.
        SharedFolder folder;
        for (const auto& [name, text] : c.pieces) folder.write(fs::path("help") / name, text);
        std::vector<fs::path> included;
        if (!c.fails) {
            EXPECT_EQ(helppage::expandIncludes(c.page, "page.html", folder.dir / "help", &included), c.expected);
            continue;
        }
        try {
            helppage::expandIncludes(c.page, "page.html", folder.dir / "help", &included);
            ADD_FAILURE() << "no error";
        } catch (const helppage::IncludeError& e) {
            // rfind with position 0 is a starts-with test: for the missing piece the message must
            // begin "page.html:2: cannot read the shared piece" and may go on with the piece's
            // path.
            EXPECT_EQ(std::string(e.what()).rfind("page.html" + c.expected, 0), 0u) << e.what();
        }
    }
}

TEST(HelpIncludeTest, IncludesNeedTheSharedFolder) {
    // With an empty path as the shared folder, a page without includes still comes back unchanged,
    // but any include throws.
    EXPECT_EQ(helppage::expandIncludes("a\n", "page.html", {}), "a\n");
    EXPECT_THROW(helppage::expandIncludes("<!-- include: p.html -->\n", "page.html", {}), helppage::IncludeError);
}

// The build remakes a page when a piece it includes changes, from the rule the tool writes; a
// missing piece fails the step and leaves no page behind.
TEST(HelpIncludeTest, ToolWritesTheDependencyRuleAndFailsOnAMissingPiece) {
    SharedFolder folder;
    folder.write("help/numbers.html", "<P>Numbers.</P>\n");
    folder.write("help/other piece.html", "<P>Other.</P>\n");
    folder.write("page.html",
                 "<P>a</P>\n<!-- include: numbers.html -->\n<!-- include: other piece.html -->\n"
                 "<!-- include: numbers.html -->\n");
    folder.write("broken.html", "<P>a</P>\n<!-- include: gone.html -->\n");
    const fs::path tool = fs::path(VELUMO_BUILD_DIR) / "tools/helppage/helppage";
    const std::string d = folder.dir.string();
    // Arguments in order: the depfile to write, the target name used in its rule, the input page,
    // the output page and the shared folder.
    std::string command = tool.string() + " --depfile " + d + "/page.d out/page.html " + d + "/page.html " + d +
                          "/out.html " + d + "/help";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(folder.read("out.html"), "<P>a</P>\n<P>Numbers.</P>\n<P>Other.</P>\n<P>Numbers.</P>\n");
    // numbers.html is listed once although it is included twice, the space in "other piece.html"
    // is escaped with a backslash, and the page itself is a dependency too.
    EXPECT_EQ(folder.read("page.d"), "out/page.html: \\\n  " + d + "/help/numbers.html \\\n  " + d +
                                         "/help/other\\ piece.html \\\n  " + d + "/page.html\n");

    command = tool.string() + " --depfile " + d + "/broken.d out/broken.html " + d + "/broken.html " + d +
              "/broken-out.html " + d + "/help 2> " + d + "/err.txt";
    const int rc = std::system(command.c_str());
    // std::system returns a wait status, so the exit code has to be taken out of it before
    // comparing with 1.
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1);
    EXPECT_EQ(folder.read("err.txt"), d + "/broken.html:2: cannot read the shared piece " + d + "/help/gone.html\n");
    // A failed expansion must not leave a partial output file that the build could take as up to
    // date.
    EXPECT_FALSE(fs::exists(folder.dir / "broken-out.html"));
}

}  // namespace
