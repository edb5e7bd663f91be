/*
 * Tests the mail helpers that turn a movie and its settings into a message. Address checks reject
 * anything that could carry a second header or recipient, and recipient text splits into tokens.
 * layoutComment wraps the movie in table markup by placement, and movieValues reads the HTML and
 * GENERATED blocks with defaults. moviePage builds the page that references the movie by content
 * id, and compose refuses header fields that carry line breaks. Each test compares exact results,
 * so a changed default or changed spacing fails here.
 */
#include "shell/model/kvmail.h"

#include <gtest/gtest.h>

#include "generator/kveffectdata.h"

namespace {

TEST(kvmail, addressesAreCheckedBeforeTheyReachAHeader) {
    struct Case {
        std::string text;
        std::optional<std::string> address;
    };
    // Surrounding blanks are trimmed and a bracketed literal domain is accepted. An empty local
    // part or domain, control characters, display names, lists, leading or doubled dots, quoted
    // local parts, bytes above 127 and an overlong local part all give nullopt.
    const Case cases[] = {
        {"ann@example.org", "ann@example.org"},
        {"  a.b+c@mail.example.org ", "a.b+c@mail.example.org"},
        {"o'neil@[192.0.2.1]", "o'neil@[192.0.2.1]"},
        {"@", std::nullopt},
        {"ann@", std::nullopt},
        {"@example.org", std::nullopt},
        {"ann", std::nullopt},
        {"ann@example.org\r\nBcc: eve@example.org", std::nullopt},
        {"ann@example.org\n", std::nullopt},
        {"ann@exa\tmple.org", std::nullopt},
        {"Ann <ann@example.org>", std::nullopt},
        {"ann@example.org,eve@example.org", std::nullopt},
        {"ann..b@example.org", std::nullopt},
        {".ann@example.org", std::nullopt},
        {"ann@example..org", std::nullopt},
        {"\"ann\"@example.org", std::nullopt},
        {"ann\xE9@example.org", std::nullopt},
        {std::string(250, 'a') + "@b.org", std::nullopt},
    };
    // The streamed text names the failing input in the test log.
    for (const Case& c : cases) EXPECT_EQ(kvmail::parseAddress(c.text), c.address) << c.text;
}

TEST(kvmail, recipientsSplitAtSemicolonsAndBlanks) {
    using V = std::vector<std::string>;
    EXPECT_EQ(kvmail::recipientTokens("a@x.org; b@y.org"), (V{"a@x.org", "b@y.org"}));
    // Runs of separators and a trailing semicolon produce no empty tokens.
    EXPECT_EQ(kvmail::recipientTokens(" a@x.org b@y.org;;c@z.org ;"), (V{"a@x.org", "b@y.org", "c@z.org"}));
    EXPECT_EQ(kvmail::recipientTokens("  "), V{});
    // A line break is not a separator: it stays in the token, which then fails as an address.
    EXPECT_EQ(kvmail::recipientTokens("a@x.org\r\nBcc:e@v.org"), (V{"a@x.org\r\nBcc:e@v.org"}));
}

TEST(kvmail, theCommentTakesItsPlaceAroundTheMovie) {
    struct Case {
        kvmail::placement where;
        const char* prefix;
        const char* suffix;
    };
    // Every placement puts the comment in a 200-wide cell. Right and bottom place it after the
    // movie, so their prefix holds only the table opening; left and upper put the comment first.
    const Case cases[] = {
        {kvmail::placement::right, "<TABLE border=\"0\"><TR>", "<TD width=\"200\">hi</TD></TR></TABLE>"},
        {kvmail::placement::left, "<TABLE border=\"0\"><TR><TD width=\"200\">hi</TD>", "</TR></TABLE>"},
        {kvmail::placement::upper, "<TABLE border=\"0\"><TR><TD width=\"200\">hi</TD></TR><TR>", "</TR></TABLE>"},
        {kvmail::placement::bottom, "<TABLE border=\"0\"><TR>", "</TR><TR><TD width=\"200\">hi</TD></TR></TABLE>"},
    };
    for (const Case& c : cases) {
        const kvmail::commentlayout layout = kvmail::layoutComment("hi", c.where);
        EXPECT_EQ(layout.prefix, c.prefix);
        EXPECT_EQ(layout.suffix, c.suffix);
    }
}

TEST(kvmail, thePageEmbedsTheMovieByItsContentId) {
    kveffectdata data;
    data.setBuffer(
        "<APPLETINFO>\r\nappletname=x\r\n</APPLETINFO>\r\n<GENERATED>\r\nbackgroundcolor=FF0000\r\n</GENERATED>\r\n"
        "<HTML>\r\nwidth=300\r\nheight=200\r\nquality=null\r\nmode=\r\n</HTML>\r\n");
    // Width and height come from the HTML block, the colour from the GENERATED block.
    const kvmail::movievalues v = kvmail::movieValues(data);
    EXPECT_EQ(v.width, "300");
    EXPECT_EQ(v.quality, "null");  // kept as it stands, unlike the generated page
    // An empty mode falls back to "opaque", the same default a missing mode gets below.
    EXPECT_EQ(v.mode, "opaque");
    EXPECT_EQ(v.colour, "FF0000");

    // The movie cell takes the width value and the colour gains a leading "#". OBJECT and EMBED
    // point at the same cid, so the mail's movie part must carry that content id.
    const std::string page = kvmail::moviePage(kvmail::layoutComment("Look!", kvmail::placement::bottom), v);
    EXPECT_EQ(page,
              "<HTML>\r\n<BODY>\r\n<TABLE border=\"0\"><TR><TD width=\"300\">\r\n"
              "<OBJECT classid=\"clsid:D27CDB6E-AE6D-11cf-96B8-444553540000\" codebase=\""
              "https://download.velumo.example/pub/shockwave/cabs/flash/swflash.cab#version=5,0,0,0\" WIDTH=\"300\" "
              "HEIGHT=\"200\">\r\n"
              "<PARAM NAME=movie VALUE=\"cid:velumomovie\">\r\n"
              "<PARAM NAME=quality VALUE=\"null\">\r\n"
              "<PARAM NAME=wmode VALUE=\"opaque\">\r\n"
              "<PARAM NAME=bgcolor VALUE=\"#FF0000\">\r\n"
              "<EMBED src=\"cid:velumomovie\" quality=\"null\" wmode=\"opaque\" bgcolor=\"#FF0000\" WIDTH=\"300\" "
              "HEIGHT=\"200\" "
              "TYPE=\"application/x-shockwave-flash\" PLUGINSPAGE=\"https://www.velumo.example/shockwave/download/"
              "index.cgi?P1_Prod_Version=ShockwaveFlash\">\r\n"
              "</EMBED>\r\n</OBJECT>\r\n</TD></TR><TR><TD width=\"200\">Look!</TD></TR></TABLE>\r\n</BODY></HTML>");

    kveffectdata bare;
    bare.setBuffer("<APPLETINFO>\r\n</APPLETINFO>\r\n<GENERATED>\r\n</GENERATED>\r\n");
    const kvmail::movievalues none = kvmail::movieValues(bare);
    // Without an HTML block, size and colour become the literal text "null", while quality and
    // mode get "high" and "opaque".
    EXPECT_EQ(none.width + none.height + none.colour, "nullnullnull");
    EXPECT_EQ(none.quality + "/" + none.mode, "high/opaque");
}

// A received movie's values and the typed comment end up in the mail's page: none of them may
// end its attribute or open an element, in either the quoted or the formerly unquoted places.
TEST(kvmail, thePageEscapesEveryValueItTakesFromTheMovie) {
    // The quote, the angle brackets and the blanks each try a different way out of an attribute
    // value.
    const std::string hostile = "x\" onload=\"alert(1)\"><script>alert(2)</script> y";
    const char* names[] = {"width", "height", "quality", "mode", "backgroundcolor"};
    for (const char* name : names) {
        kveffectdata data;
        // Only one value is hostile per round, so each field's escaping is checked on its own.
        data.setBuffer("<APPLETINFO>\r\n</APPLETINFO>\r\n<HTML>\r\n" + std::string(name) + "=" + hostile +
                       "\r\n</HTML>\r\n<GENERATED>\r\n</GENERATED>\r\n");
        const std::string page = kvmail::moviePage(
            kvmail::layoutComment("<img src=x onerror=alert(3)>", kvmail::placement::left), kvmail::movieValues(data));
        EXPECT_EQ(page.find("<script"), std::string::npos) << name << page;
        EXPECT_EQ(page.find("<img"), std::string::npos) << name << page;
        // The expectation below shows quotes dropped and angle brackets turned into entities, with
        // the colour still prefixed by "#".
        EXPECT_EQ(page.find("\" onload"), std::string::npos) << name << page;
        // Quoted like every other attribute, so a blank cannot start a new one either.
        EXPECT_NE(page.find("=\"" + std::string(name == std::string("backgroundcolor") ? "#" : "") +
                            "x onload=alert(1)&gt;&lt;script&gt;alert(2)&lt;/script&gt; y\""),
                  std::string::npos)
            << name << page;
    }
}

TEST(kvmail, headerParametersAndHeadersCannotCarryALineBreak) {
    EXPECT_EQ(kvmail::headerParameter("filename", "movie 1.swf"), "filename=\"movie 1.swf\"");
    // A quote, line break or colon switches to the extended form with percent escapes, so no raw
    // CR or LF reaches the header; a plain blank alone only needs quoting.
    EXPECT_EQ(kvmail::headerParameter("filename", "a\"b\r\nX: y.swf"),
              "filename*=windows-1252''a%22b%0D%0AX%3A%20y.swf");
    // A byte above 127 forces the extended form too, labelled windows-1252.
    EXPECT_EQ(kvmail::headerParameter("name", "caf\xE9.swf"), "name*=windows-1252''caf%E9.swf");
    // The extension check ignores case, and an unknown extension gets the generic binary type.
    EXPECT_EQ(kvmail::contentTypeFor("A.SWF"), "application/x-shockwave-flash");
    EXPECT_EQ(kvmail::contentTypeFor("a.js"), "application/octet-stream");
    EXPECT_EQ(kvmail::rfc5322Date(0), "Thu, 1 Jan 1970 00:00:00 +0000");
    EXPECT_EQ(kvmail::rfc5322Date(1797267942), "Mon, 14 Dec 2026 17:05:42 +0000");

    kvmail::message m;
    m.from = "a@x.org";
    m.to = "b@y.org";
    m.messageid = "1@x.org";
    m.subject = "Flash e-mail from a@x.org\r\nBcc: e@v.org";
    // compose throws rather than write a subject that would open an extra Bcc header.
    EXPECT_THROW(kvmail::compose(m), std::invalid_argument);
    m.subject = "Flash e-mail from a@x.org";
    // A bare LF in the recipient is refused just like CRLF.
    m.to = "b@y.org\n";
    EXPECT_THROW(kvmail::compose(m), std::invalid_argument);
}

}  // namespace
