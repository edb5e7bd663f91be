#include "editor/kvgenerationdriver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/Latin1.h"

#include "generator/kveffectdata.h"

namespace {

kveffectdata values(const std::string& html, const std::string& generated = {}) {
    kveffectdata d;
    d.setBuffer("<APPLETINFO>\r\n</APPLETINFO>\r\n<HTML>\r\n" + html + "</HTML>\r\n<GENERATED>\r\n" + generated +
                "</GENERATED>\r\n");
    return d;
}

TEST(kvhtmlpage, pageNameCutsAtTheFirstMovieOrScriptExtension) {
    const struct {
        const char* name;
        const char* page;
    } cases[] = {
        {"effect1.swf", "effect1.html"}, {"a.swf.swf", "a.html"},       {"menu.js", "menu.html"},
        {"a.js.swf", "a.js.html"},       {"plain", "plain.html"},        {"UPPER.SWF", "UPPER.SWF.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(kvhtmlpage::pageName(c.name), c.page) << c.name;
}

TEST(kvhtmlpage, movieParametersFallBackAndMissingOnesReadNull) {
    const auto p = kvhtmlpage::movieParameters(values("quality=null\r\nmode=\r\nwidth=10\r\n", "backgroundcolor=00ff00\r\n"));
    const std::string tags = kvhtmlpage::movieTags("m.swf", p);
    EXPECT_NE(tags.find("<PARAM NAME=quality VALUE=\"high\"> \r\n<PARAM NAME=wmode VALUE=\"opaque\"> \r\n"
                        "<PARAM NAME=bgcolor VALUE=\"#00ff00\">\r\n"),
              std::string::npos)
        << tags;
    EXPECT_NE(tags.find("<EMBED src=\"m.swf\" quality=\"high\" wmode=\"opaque\" bgcolor=\"#00ff00\"\r\n"
                        "WIDTH=\"10\" \r\nHEIGHT=\"null\" \r\n"),
              std::string::npos)
        << tags;
    // The HTML colour comes before the generated one.
    EXPECT_EQ(kvhtmlpage::movieParameters(values("backgroundcolor=123456\r\n", "backgroundcolor=00ff00\r\n")).colour,
              "123456");
    EXPECT_EQ(kvhtmlpage::movieParameters(values("")).colour, std::nullopt);
}

// Effect data comes from files users are sent (its parser already drops double quotes): its
// values and the file name it gives cannot add elements to the page the program opens.
TEST(kvhtmlpage, valuesCannotAddElements) {
    const std::string page = kvhtmlpage::page("FLASH", "<img src=x onerror=y>&.swf", "/w<x>/",
                                              values("width=1><script>x\r\nmode=<b>\r\n"));
    EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<img"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
    EXPECT_NE(page.find("WIDTH=\"1&gt;&lt;script&gt;x\" HEIGHT="), std::string::npos) << page;
    EXPECT_NE(page.find("the file &lt;img src=x onerror=y&gt;&amp;.swf in"), std::string::npos) << page;
    EXPECT_NE(page.find("working folder /w&lt;x&gt;/, but"), std::string::npos) << page;
}

// The answer as a server would send it: status, message, the checksum of the generated name (or
// "0" glued to the log on failure), then the log.
TEST(kvlocalgenerationdriver, answersLikeAServer) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string work = latin1(folder.path()) + "/";
    kvlocalgenerationdriver driver;
    const kvgenerationcontext context{work, work, work, "FLASH", nullptr};

    // A type that generates nothing still gets its page, without embedding tags.
    const auto ok = driver.postCtrlDB(
        context, "", {{"data", "<APPLETINFO>\r\napplettype=OTHER\r\nappletfilename=ab\r\n</APPLETINFO>\r\n"}});
    const int checksum = ('a' * 'a' + 'a') + ('b' * 'b' + 'b');
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->rfind("0\r\nApplet was generated correctly...\r\n" + std::to_string(checksum) +
                            "\r\n--Generator Log--\r\nlog : Parsing line : <APPLETINFO>\r\n",
                        0),
              0u)
        << *ok;
    EXPECT_TRUE(ok->ends_with("log : Parsing template file...\r\n")) << *ok;
    EXPECT_TRUE(QFile::exists(folder.filePath("ab.html")));

    const auto failed = driver.postCtrlDB(context, "", {{"data", "<APPLETINFO>\r\n</APPLETINFO>\r\n"}});
    ASSERT_TRUE(failed);
    EXPECT_EQ(*failed,
              "-1\r\nError when generating...\r\n0--Generator Log--\r\nlog : Parsing line : <APPLETINFO>\r\n"
              "log : Parsing line : </APPLETINFO>\r\nlog : Exception : The effect data names no applet type");
}

}  // namespace
