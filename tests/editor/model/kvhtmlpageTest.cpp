#include "editor/model/kvhtmlpage.h"

#include <gtest/gtest.h>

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
        {"effect1.swf", "effect1.html"}, {"a.swf.swf", "a.html"}, {"menu.js", "menu.html"},
        {"a.js.swf", "a.js.html"},       {"plain", "plain.html"}, {"UPPER.SWF", "UPPER.SWF.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(kvhtmlpage::pageName(c.name), c.page) << c.name;
}

TEST(kvhtmlpage, movieParametersFallBackAndMissingOnesReadNull) {
    const auto p =
        kvhtmlpage::movieParameters(values("quality=null\r\nmode=\r\nwidth=10\r\n", "backgroundcolor=00ff00\r\n"));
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
    const std::string page =
        kvhtmlpage::page("FLASH", "<img src=x onerror=y>&.swf", "/w<x>/", values("width=1><script>x\r\nmode=<b>\r\n"));
    EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
    EXPECT_EQ(page.find("<img"), std::string::npos) << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
    EXPECT_NE(page.find("WIDTH=\"1&gt;&lt;script&gt;x\" HEIGHT="), std::string::npos) << page;
    EXPECT_NE(page.find("the file &lt;img src=x onerror=y&gt;&amp;.swf in"), std::string::npos) << page;
    EXPECT_NE(page.find("working folder /w&lt;x&gt;/, but"), std::string::npos) << page;
}

// The page names the movie or script by its file name, the file system's bytes: each byte beyond
// plain letters and digits is percent-encoded once, whatever code page the browser reads in.
TEST(kvhtmlpage, theFileIsAddressedByItsBytesEncodedOnce) {
    const std::string movie = kvhtmlpage::embeddingTags("FLASH", "\xC3\xA9t\xC3\xA9 1.swf", values(""));
    EXPECT_NE(movie.find("VALUE=\"%C3%A9t%C3%A9%201.swf\""), std::string::npos) << movie;
    EXPECT_NE(movie.find("src=\"%C3%A9t%C3%A9%201.swf\""), std::string::npos) << movie;
    const std::string script = kvhtmlpage::embeddingTags("JAVASCRIPT",
                                                         "\xC3\xBC"
                                                         "berall.js",
                                                         values(""));
    EXPECT_NE(script.find("src=\"%C3%BCberall.js\""), std::string::npos) << script;
}

TEST(kvhtmlpage, replaceCharactersEscapesTags) {
    EXPECT_EQ(kvhtmlpage::replaceCharacters("<a href=\"x\">b</a>"), "&lt;a href=\"x\"&gt;b&lt;/a&gt;");
}

}  // namespace
