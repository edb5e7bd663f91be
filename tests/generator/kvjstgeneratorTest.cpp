#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "flash/util/CodePage.h"
#include "generator/kvgenerate.h"
#include "generator/kvjstgenerator.h"
#include "support/InstallDir.h"
#include "support/Json.h"

namespace {

// Objects of every paste type, a code that names a value twice, a line outside every object.
const std::string kTemplate =
    "<HTML>\r\n<HEAD>dropped</HEAD>\r\n"
    "<!-- title START -->\r\n<h1>{title}</h1>\r\n<!-- END -->\r\n"
    "<!-- items START -->\r\n<li id=\"{items}_{_index}\">{label}{x}</li>\r\n<!-- END -->\r\n"
    "<!-- menu START -->\r\n<div id=\"{menu}\">{entry}\r\n<!-- PART -->\r\n</div>\r\n<!-- END -->\r\n"
    "<!-- mode START -->\r\n<p>compact</p>\r\n<!-- PART -->\r\n<p>wide {_index}</p>\r\n<!-- END -->\r\n"
    "<!-- plain START -->\r\nno braces here\r\n<!-- END -->\r\n"
    "</HTML>\r\n"
    "<SCRIPT language=\"JavaScript\">\r\nvar title = \"{title}\", again = \"{title}\";\r\nvar speed = {speed};\r\n"
    "var x = \"{x}\";\r\n</SCRIPT>\r\n";

// x is both a code value of its own (x_GS = 0) and a per-entry value of the items list.
const std::string kEffectData =
    "<APPLETINFO>\r\nappletname=demo\r\napplettype=JAVASCRIPT\r\nappletfilename=menu.js\r\ncreated=5\r\n"
    "</APPLETINFO>\r\n<JAVASCRIPT>\r\ntitle=Hello\r\nspeed=5\r\nlabel0=A\r\nlabel1=B\r\nx0=X0\r\nentry-0=Home\r\n"
    "entry-0-0=Sub\r\nentry-1=It's\r\nmode=1\r\nplain=yes\r\n</JAVASCRIPT>\r\n<HTML>\r\n</HTML>\r\n"
    "<HTMLGENERATOR>\r\ntitle_GS=1;title\r\nitems_GS=2;label;x\r\nmenu_GS=3;entry\r\nmode_GS=5;mode\r\n"
    "plain_GS=1;plain\r\nx_GS=0\r\nx=GX\r\nlogo_GS=4;logo\r\n</HTMLGENERATOR>\r\n";

class ScriptGenerationTest : public ::testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(work()); }

    std::string work() const { return system.file("projects") + "/"; }
    std::string generate(kvgenerate& g, const std::string& jst, const std::string& data = kEffectData) const {
        system.write("templates/demo.jst", jst);
        g.initGenerator(system.path().string(), system.file("templates"), work(), work(), work(), data,
                        "--Generator Log--\r\n");
        return g.generateFile();
    }

    velumo_test::InstallDir system;
};

TEST_F(ScriptGenerationTest, writesTheObjectsTheCodeAndTheEffectData) {
    kvgenerate g;
    EXPECT_EQ(generate(g, kTemplate), "menu.js");
    const std::string html =
        "document.writeln('<h1>Hello</h1>');\r\n"
        "document.writeln('<li id=\"items0_0\">AX0</li>');\r\n"
        "document.writeln('<li id=\"items1_1\">Bnull</li>');\r\n"
        "document.writeln('<div id=\"menu_0\">Home');\r\n"
        "document.writeln('<div id=\"menu_0_0\">Sub');\r\n"
        "document.writeln('</div>');\r\n"
        "document.writeln('</div>');\r\n"
        "document.writeln('<div id=\"menu_1\">It&#39;s');\r\n"
        "document.writeln('</div>');\r\n"
        "document.writeln('<p>wide </p>');\r\n"
        "document.writeln('no braces here');\r\n";
    const std::string code = "\r\nvar title = \"Hello\", again = \"{title}\";\r\nvar speed = 5;\r\nvar x = \"GX\";\r\n";
    const std::string block = kEffectData.substr(0, kEffectData.size() - 2);
    EXPECT_EQ(system.read("projects/menu.js"),
              html + "\r\n" + code + "\r\n\r\n//DO NOT MODIFY\r\n/*\r\n" + block + "\r\n*/");
    // A script engine of its own takes the file (the apostrophe in a value stays inside its string).
    EXPECT_EQ(std::system(("node --check " + work() + "menu.js").c_str()), 0);
    EXPECT_EQ(
        g.log.substr(g.log.find("log : Parsing template file...")),
        "log : Parsing template file...\r\nlog : Parsing JST file...\r\nlog : Replacing JavaScript Variables...\r\n"
        "log : Creating HTML Output...\r\nlog : Found file object : logo..\r\n"
        "log : Found linear HTML Code duplicator..\r\nlog : Found Tree HTML Code duplicator..\r\n"
        "log : Tree HTML Objects found..\r\nlog : Conditional Paste Object..\r\nlog : Saving js file...\r\n"
        "log : Found parameter storage buffer...\r\n");
}

// Hostile values in every place a template puts one: bare in the code, in both kinds of string
// literal, in both kinds of comment, in HTML objects, and in the trailing copy of the effect
// data. A script engine runs the file with a stand-in document: nothing a value holds runs, and
// each value arrives as written.
TEST_F(ScriptGenerationTest, noValueCanLeaveItsPlaceInTheScript) {
    const std::string jst =
        "<SCRIPT>\r\nvar n = {n};\r\nvar s1 = '{s1}';\r\nvar s2 = \"{s2}\";\r\n// note {c1}\r\n/* note {c2} */\r\n"
        "var done = true;\r\n</SCRIPT>\r\n<HTML>\r\n<!-- o START -->\r\n<p title=\"{o}\">{v}<i>{s1}</i></p>\r\n"
        "<!-- END -->\r\n</HTML>\r\n";
    const std::string s1 = "');alert(1);//\\", s2 = "</script><script>alert(2)</script>{n}";
    const std::string v = "<img src=x onerror=alert(4)>\\');alert(5);//";
    struct Case {
        std::string n;
        std::string expected;  // n as the engine reads it, as JSON
    } cases[] = {
        {"30, x: alert(1)", "\"30, x: alert(1)\""}, {"-5", "-5"}, {"1.5e3", "1500"}, {"007", "7"}, {"0x1F", "31"},
        {"*/alert(6)/*", "\"*/alert(6)/*\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const std::string data =
            "<APPLETINFO>\r\nappletname=demo\r\napplettype=JAVASCRIPT\r\nappletfilename=h\r\n"
            "</APPLETINFO>\r\n<JAVASCRIPT>\r\nn=" +
            c.n + "\r\ns1=" + s1 + "\r\ns2=" + s2 + "\r\nc1=x</script>\r\nc2=*/alert(3);/*\r\nv=" + v +
            "\r\no=shown\r\n</JAVASCRIPT>\r\n"
            "<HTMLGENERATOR>\r\no_GS=1;v\r\nkeep=*/alert(7);/*</script>\r\n</HTMLGENERATOR>\r\n";
        kvgenerate g;
        generate(g, jst, data);
        const std::string script = work() + "h.js";
        const std::string runner = work() + "run.js";
        std::ofstream(runner)
            << "const vm = require('vm'); const out = []; let alerted = false;\n"
               "const ctx = {document: {writeln: (s) => out.push(s)}, alert: () => { alerted = true; }};\n"
               "vm.runInNewContext(require('fs').readFileSync(process.argv[2], 'latin1'), ctx);\n"
               "process.stdout.write(JSON.stringify({alerted, n: ctx.n, s1: ctx.s1, s2: ctx.s2, "
               "done: ctx.done, html: out.join('')}));\n";
        const std::string result = work() + "result.json";
        ASSERT_EQ(std::system(("node " + runner + " " + script + " > " + result).c_str()), 0);
        const Json r = Json::parse(system.read("projects/result.json"));
        EXPECT_FALSE(r["alerted"].boolean());
        EXPECT_TRUE(r["done"].boolean());
        ASSERT_FALSE(r["html"].str().empty());
        EXPECT_EQ(r["s1"].str(), s1);
        EXPECT_EQ(r["s2"].str(), s2);
        const std::string shownN =
            r["n"].type() == Json::Type::String ? "\"" + r["n"].str() + "\"" : std::to_string(r["n"].integer());
        EXPECT_EQ(shownN, c.expected);
        const std::string html = r["html"].str();
        EXPECT_EQ(html.find('<', 1), html.find("<i>")) << html;  // the values open no element
        EXPECT_NE(html.find("&#60;img src=x onerror=alert(4)&#62;&#92;&#39;);alert(5);//"), std::string::npos) << html;

        // The copy of the effect data reads back whole.
        const std::string written = system.read("projects/h.js");
        const auto block = kveffectdata::embeddedBlock(written, "</HTMLGENERATOR>");
        ASSERT_TRUE(block);
        kveffectdata reopened;
        reopened.setBuffer(*block);
        EXPECT_EQ(reopened.actionscriptparameters_asvector, g.actionscriptparameters_asvector);
        EXPECT_EQ(reopened.generatedparameters_asvector, g.generatedparameters_asvector);
    }
}

// Values are in the movies' code page; the script carries each 8-bit character as its Unicode
// character, so a script engine reads the euro sign, quotes and dashes the user typed, not the
// control characters of the same codes, in code strings and in the page the objects write.
TEST_F(ScriptGenerationTest, everyCodePageCharacterReachesTheScriptAsTyped) {
    std::string typed;
    for (int b = 0x80; b <= 0x9F; ++b)
        if (codepage::isAssignedHigh(static_cast<unsigned char>(b))) typed += static_cast<char>(b);
    ASSERT_EQ(typed.size(), 27u);
    typed += "\xE4\xF6\xFC\xDF \xA0\xFF";
    std::vector<std::int64_t> expected;
    for (char c : typed) expected.push_back(codepage::toUnicode(static_cast<unsigned char>(c)));

    const std::string jst =
        "<SCRIPT>\r\nvar s1 = '{s1}';\r\nvar s2 = {s2};\r\n</SCRIPT>\r\n<HTML>\r\n<!-- o START -->\r\n<p>{v}</p>\r\n"
        "<!-- END -->\r\n</HTML>\r\n";
    const std::string data =
        "<APPLETINFO>\r\nappletname=demo\r\napplettype=JAVASCRIPT\r\nappletfilename=t\r\n</APPLETINFO>\r\n"
        "<JAVASCRIPT>\r\ns1=" +
        typed + "\r\ns2=" + typed + "\r\nv=" + typed +
        "\r\no=shown\r\n</JAVASCRIPT>\r\n<HTMLGENERATOR>\r\no_GS=1;v\r\n"
        "</HTMLGENERATOR>\r\n";
    kvgenerate g;
    generate(g, jst, data);
    const std::string script = work() + "t.js";
    const std::string runner = work() + "codes.js";
    // The page's character references are read as a browser reads them.
    std::ofstream(runner) << "const vm = require('vm'); const out = [];\n"
                             "const ctx = {document: {writeln: (s) => out.push(s)}};\n"
                             "vm.runInNewContext(require('fs').readFileSync(process.argv[2], 'latin1'), ctx);\n"
                             "const html = out.join('').replace(/&#(\\d+);/g, (m, n) => String.fromCharCode(n));\n"
                             "const codes = (s) => [...s].map((c) => c.codePointAt(0));\n"
                             "process.stdout.write(JSON.stringify({s1: codes(ctx.s1), s2: codes(ctx.s2), "
                             "html: codes(html.slice(3, -4))}));\n";
    const std::string result = work() + "codes.json";
    ASSERT_EQ(std::system(("node " + runner + " " + script + " > " + result).c_str()), 0);
    const Json r = Json::parse(system.read("projects/codes.json"));
    for (const char* place : {"s1", "s2", "html"}) {
        std::vector<std::int64_t> got;
        for (const Json& c : r[place].items()) got.push_back(c.integer());
        EXPECT_EQ(got, expected) << place;
    }
    // None of the typed bytes stands raw or as a \x escape in the code, whatever charset reads it.
    const std::string written = system.read("projects/t.js");
    const std::string code = written.substr(0, written.find("//DO NOT MODIFY"));
    EXPECT_EQ(code.find("\\x8"), std::string::npos) << code;
    EXPECT_TRUE(std::none_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        << code;
    EXPECT_NE(code.find("\\u20AC\\u201A"), std::string::npos) << code;
}

TEST_F(ScriptGenerationTest, malformedTemplatesAndDataEndTheGenerationWithoutAFile) {
    const std::string info =
        "<APPLETINFO>\r\nappletname=demo\r\napplettype=JAVASCRIPT\r\nappletfilename=a\r\n</APPLETINFO>\r\n";
    const std::string script = "<SCRIPT>var a;</SCRIPT>";
    const std::string object = "<!-- o START -->\r\n<b>{o}</b>\r\n<!-- PART -->\r\n<i>{o}</i>\r\n<!-- END -->\r\n";
    const std::string conditional = "</JAVASCRIPT>\r\n<HTMLGENERATOR>\r\no_GS=5;o\r\n</HTMLGENERATOR>\r\n";
    struct Case {
        std::string jst;
        std::string cause;  // part of the error's text
        std::string data = kEffectData;
    } cases[] = {
        {"<HTML></HTML><SCRIPT>var a;", "no </SCRIPT>"},
        {"<HTML></HTML>var a;</SCRIPT>", "no <SCRIPT ...>"},
        {"<HTML></HTML></SCRIPT><SCRIPT>", "no <SCRIPT ...>"},
        {script, "no <HTML>"},
        {script + "<HTML>\r\n", "no </HTML>"},
        {script + "<HTML>\r\n<!-- PART -->\r\n</HTML>", "PART line outside"},
        {script + "<HTML>\r\n<!-- o START -->\r\n<!-- END -->\r\n<!-- END -->\r\n</HTML>", "END line outside"},
        {script + "<HTML>\r\n<!-- nodesc START -->\r\nx\r\n<!-- END -->\r\n</HTML>", "has no descriptor nodesc_GS"},
        {script + "<HTML>\r\n<!-- title START -->\r\nx\r\n<!-- END -->\r\n</HTML>", "has only one part",
         info + "<HTMLGENERATOR>\r\ntitle_GS=3;t\r\n</HTMLGENERATOR>\r\n"},
        {script + "<HTML>\r\n" + object + "</HTML>", "has no part 2", info + "<JAVASCRIPT>\r\no=2\r\n" + conditional},
        {script + "<HTML>\r\n" + object + "</HTML>", "has no part -1", info + "<JAVASCRIPT>\r\no=-1\r\n" + conditional},
        {script + "<HTML></HTML>", "no block", info},
        {script + "<HTML></HTML>", "cannot be read",
         "<APPLETINFO>\r\nappletname=none\r\napplettype=JAVASCRIPT\r\nappletfilename=a\r\n</APPLETINFO>\r\n"},
    };
    for (const Case& c : cases) {
        kvgenerate g;
        try {
            generate(g, c.jst, c.data);
            ADD_FAILURE() << "no error for " << c.cause;
        } catch (const kvgenerateerror& e) {
            EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
        }
        EXPECT_TRUE(std::filesystem::is_empty(work())) << c.cause;
    }
}

// The paste rules on their own: only placeholders the descriptor or the object names are
// filled, the first occurrence of a value only, and a conditional object of one part pastes
// that part whatever the value.
TEST(kvjstgenerator, pasteRules) {
    kveffectdata data;
    data.setBuffer(
        "<APPLETINFO>\r\n</APPLETINFO>\r\n<JAVASCRIPT>\r\nv=1\r\nc=7\r\nw0=a'b\r\n</JAVASCRIPT>\r\n"
        "<HTMLGENERATOR>\r\nc_GS=5;c\r\nl_GS=2;w\r\n</HTMLGENERATOR>\r\n");
    std::string log;
    kvjstgenerator jst(data, log);
    jst.parseJSTBuffer(
        "<SCRIPT>{v}{v}{c}</SCRIPT><HTML>\r\n<!-- c START -->\r\n{C}{v}{v}{unknown}{_INDEX}\r\n<!-- END -->\r\n"
        "<!-- l START -->\r\n{L}:{w}:{_index}:{v}\r\n<!-- END -->\r\n</HTML>");
    EXPECT_EQ(jst.replaceJavaScriptVariables(), "1{v}7");
    EXPECT_EQ(jst.createHTMLObjects(), "document.writeln('c1vunknown');\r\ndocument.writeln('l0:a&#39;b:0:1');\r\n");
    EXPECT_EQ(kvjstgenerator::compensateForCharacter(std::nullopt, '\''), std::nullopt);
    EXPECT_EQ(kvjstgenerator::compensateForCharacter("''x", '\''), "\\'\\'x");
}

}  // namespace
