/*
 * Tests kveffectdata, which splits sectioned name=value data into four stores (script, generated,
 * HTML, applet info). Each store is kept twice: as an ordered list and as a table keyed by name.
 * The table-driven parseCases run once with LF and once with CR LF line ends through expectStores.
 * Further tests cover the log and reparsing, lookup order between stores, the font measure buffer,
 * errors, splitting generator fields, tree parameters, extracting an embedded block, and checking
 * file names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/kveffectdata.h"

namespace {

using params = std::vector<kvparameter>;

// Fixtures are written with "\n"; the same data is also parsed with CR LF line ends.
std::string withCrLf(const std::string& text) {
    // Each "\n" becomes "\r\n"; the fixtures hold no lone "\r", so no line end is doubled.
    std::string out;
    for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Expected lists per store, in file order.
struct ParseCase {
    const char* title;
    std::string data;
    params script, generated, html, appletinfo;
};

// The first case shows JAVASCRIPT feeding the script store and HTMLGENERATOR feeding the generated
// store. The NUL case gives its length, 13, so the string is not cut at the embedded zero.
const ParseCase parseCases[] = {
    {"every section kind",
     "<APPLETINFO>\nappletname=scroller\napplettype=FLASH\nappletfilename=Welcome\ncreated=1608000000000\n</"
     "APPLETINFO>\n"
     "<ACTIONSCRIPT>\nspeed=5\n</ACTIONSCRIPT>\n<JAVASCRIPT>\ndelay=20\n</JAVASCRIPT>\n"
     "<GENERATED>\nwidth=550\ntext1_GS=2;;Arial\n</GENERATED>\n<HTMLGENERATOR>\nheight=400\n</HTMLGENERATOR>\n"
     "<HTML>\nbackgroundcolor=FF8800\n</HTML>\n",
     {{"speed", "5"}, {"delay", "20"}},
     {{"width", "550"}, {"text1_GS", "2;;Arial"}, {"height", "400"}},
     {{"backgroundcolor", "FF8800"}},
     {{"appletname", "scroller"},
      {"applettype", "FLASH"},
      {"appletfilename", "Welcome"},
      {"created", "1608000000000"}}},
    {"text after a marker is ignored; <HTMLGENERATOR> is not <HTML>",
     "<HTML>width=5\nw=1\n</HTML>\n<HTMLGENERATOR>x\ng=2\n</HTMLGENERATOR>",
     {},
     {{"g", "2"}},
     {{"w", "1"}},
     {}},
    {"outside any section, blank lines, no '=' and an indented marker leave no trace",
     "lost=1\n\n\n<GENERATED>\n\nno equals sign\n</GENERATED>\n <HTML>\nlost=2\n",
     {},
     {},
     {},
     {}},
    {"duplicates kept in file order", "<ACTIONSCRIPT>\na=1\na=2\n", {{"a", "1"}, {"a", "2"}}, {}, {}, {}},
    {"quotes vanish, one trailing ';' goes, the first '=' splits",
     "<GENERATED>\nt=\"Hello\";\nq=say \"hi\" twice\nname=a=b\ns=x;;\ne=\n=v\n",
     {},
     {{"t", "Hello"}, {"q", "say hi twice"}, {"name", "a=b"}, {"s", "x;"}, {"e", ""}, {"", "v"}},
     {},
     {}},
    {"blanks beside '=' stay", "<HTML>\n  speed = 5 ; \n", {}, {}, {{"speed ", " 5 "}}, {}},
    // Script statements are undone: a leading "var", an index, a list declaration.
    {"var speed = 5; is the pair speed and 5", "<ACTIONSCRIPT>\nvar speed = 5;\n", {{"speed ", " 5"}}, {}, {}, {}},
    {"list[3] = 7 is the pair list3 and 7", "<ACTIONSCRIPT>\nlist[3] = 7\n", {{"list3 ", " 7"}}, {}, {}, {}},
    {"var names = new Array(); is no parameter", "<ACTIONSCRIPT>\nvar names = new Array();\n", {}, {}, {}, {}},
    {"other spellings of var and new Array",
     "<ACTIONSCRIPT>\nVAR\tname=\"x\"\nother = new  array (3);\nempty=new Array\n",
     {{"name", "x"}},
     {},
     {},
     {}},
    // Mend: "var" and "new" + "array" count only as words of the statement, not anywhere in the
    // line, so a text that holds them is not cut or dropped.
    {"mend: street=Boulevard keeps its value (not cut to \"d\" and dropped)",
     "<ACTIONSCRIPT>\nstreet=Boulevard\n",
     {{"street", "Boulevard"}},
     {},
     {},
     {}},
    {"mend: words holding var, new or array, and brackets in a value, are kept as written",
     "<ACTIONSCRIPT>\nmessage=various\noffers=a new array of offers\n"
     "variable=1\nnews=new arrays\nt=a]b[c\nu=[1]\n",
     {{"message", "various"},
      {"offers", "a new array of offers"},
      {"variable", "1"},
      {"news", "new arrays"},
      {"t", "a]b[c"},
      {"u", "[1]"}},
     {},
     {},
     {}},
    {"the var cut and bracket rule belong to script lines only",
     "<HTML>\nvar x=1\nl[2]=3\nn=new Array()\n",
     {},
     {},
     {{"var x", "1"}, {"l[2]", "3"}, {"n", "new Array()"}},
     {}},
    {"a line goes to the first open section: script, HTML, generated, APPLETINFO",
     "<APPLETINFO>\na=1\n<GENERATED>\ng=1\n<HTML>\nh=1\n<ACTIONSCRIPT>\ns=1\n</HTML>\ns=2\n</ACTIONSCRIPT>\ng=2\n"
     "</GENERATED>\na=2\n",
     {{"s", "1"}, {"s", "2"}},
     {{"g", "1"}, {"g", "2"}},
     {{"h", "1"}},
     {{"a", "1"}, {"a", "2"}}},
    {"NUL becomes blank", std::string("<HTML>\na\0b=1\n", 13), {}, {}, {{"a b", "1"}}, {}},
};

// The lists must match exactly. Each table is then checked against the last value given for every
// name, so a=1,a=2 must give "2".
void expectStores(const kveffectdata& d, const ParseCase& c) {
    EXPECT_EQ(d.actionscriptparameters_asvector, c.script);
    EXPECT_EQ(d.generatedparameters_asvector, c.generated);
    EXPECT_EQ(d.htmlparameters_asvector, c.html);
    EXPECT_EQ(d.appletinfoparameters_asvector, c.appletinfo);
    // Each table answers the last value of every name in its list.
    const std::pair<const kveffectdata::table*, const params*> stores[] = {{&d.actionscriptparameters, &c.script},
                                                                           {&d.generatedparameters, &c.generated},
                                                                           {&d.htmlparameters, &c.html},
                                                                           {&d.appletinfoparameters, &c.appletinfo}};
    for (const auto& [table, list] : stores)
        for (const kvparameter& p : *list) {
            // A linear scan of the same list finds which value came last.
            const std::string* last = nullptr;
            for (const kvparameter& q : *list)
                if (q.name == p.name) last = &q.value;
            // ASSERT returns before the dereference below when the name is missing.
            ASSERT_NE(table->get(p.name), nullptr) << p.name;
            EXPECT_EQ(*table->get(p.name), *last) << p.name;
        }
}

TEST(kveffectdata, ParsesSectionsIntoStores) {
    for (const ParseCase& c : parseCases) {
        SCOPED_TRACE(c.title);
        kveffectdata d;
        d.setBuffer(c.data);
        expectStores(d, c);
        kveffectdata crlf;
        crlf.setBuffer(withCrLf(c.data));
        expectStores(crlf, c);
    }
}

TEST(kveffectdata, LogsEveryLineAndReparsesFromEmpty) {
    kveffectdata d;
    // The blank line between a=1 and b=2 gets no log line; every logged line ends in CR LF even
    // when the input used LF.
    d.setBuffer("<HTML>\r\na=1\n\nb=2");
    EXPECT_EQ(d.log, "log : Parsing line : <HTML>\r\nlog : Parsing line : a=1\r\nlog : Parsing line : b=2\r\n");
    d.setBuffer("<GENERATED>\nc=3");
    // A second setBuffer empties the stores filled by the first parse.
    EXPECT_TRUE(d.htmlparameters.empty());
    EXPECT_TRUE(d.htmlparameters_asvector.empty());
    EXPECT_EQ(d.getGeneratedParameter("c"), "3");
    // buffer keeps the input text unchanged.
    EXPECT_EQ(d.buffer, "<GENERATED>\nc=3");
}

TEST(kveffectdata, LookupsSearchTheStoresInOrder) {
    kveffectdata d;
    d.setBuffer(
        "<HTML>\nn=html\nh=html\n</HTML>\n<APPLETINFO>\nn=info\ni=info\nh=info\n</APPLETINFO>\n"
        "<GENERATED>\nn=gen\ng=gen\ni=gen\n</GENERATED>\n<ACTIONSCRIPT>\nn=script\n</ACTIONSCRIPT>\n");
    // "n" is in all four stores and script wins; "i" shows generated before applet info; "h" shows
    // applet info before HTML. "N" shows names are case-sensitive.
    EXPECT_EQ(d.getStringParameter("n"), "script");
    EXPECT_EQ(d.getStringParameter("i"), "gen");
    EXPECT_EQ(d.getStringParameter("h"), "info");
    EXPECT_EQ(d.getStringParameter("N"), std::nullopt);
    EXPECT_EQ(d.getHTMLParameter("n"), "html");
    EXPECT_EQ(d.getHTMLParameter("g"), std::nullopt);
    EXPECT_EQ(d.getGeneratedParameter("n"), "gen");
    EXPECT_EQ(d.getGeneratedParameter("h"), std::nullopt);
}

TEST(kveffectdata, StoreTablesEnumerateInHashOrder) {
    kveffectdata d;
    d.setBuffer("<ACTIONSCRIPT>\nb=1\na=2\nb=3\n");
    // The repeated b keeps its single slot but takes the later value 3.
    EXPECT_EQ(d.actionscriptparameters.keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(d.actionscriptparameters.values(), (std::vector<std::string>{"3", "2"}));
}

TEST(kveffectdata, FontMeasureBufferCollectsPlainScriptValues) {
    kveffectdata d;
    // The buffer stays empty until a script value is parsed.
    EXPECT_EQ(d.fontmeasurebuffer, std::nullopt);
    d.setBuffer("<ACTIONSCRIPT>\nx[2]=9\nx=abca\ny=\"b\xe9\"\n</ACTIONSCRIPT>\n<HTML>\nz=Q\n");
    // The indexed x[2] and the HTML z add nothing. "abca" adds a, b, c once each, and "b\xe9" adds
    // only \xe9.
    EXPECT_EQ(d.fontmeasurebuffer, "abc\xe9");
    d.setBuffer("<ACTIONSCRIPT>\nw=dz\n");  // a new parse adds to what is there
    // The reparse appends d and z rather than resetting.
    EXPECT_EQ(d.fontmeasurebuffer,
              "abc\xe9"
              "dz");
    d.addToFontMeasureBuffer("zzy");
    // Of "zzy", only y is new.
    EXPECT_EQ(d.fontmeasurebuffer,
              "abc\xe9"
              "dzy");
}

TEST(kveffectdata, MisplacedBracketInAScriptNameStopsTheParse) {
    kveffectdata d;
    const std::string data = "<HTML>\nh=1\n</HTML>\n<ACTIONSCRIPT>\na=1\nb]x[=2\nc=3\n";
    // The bad name throws kveffectdataerror: stores filled by earlier lines stay, and c=3 is never
    // read.
    EXPECT_THROW(d.setBuffer(data), kveffectdataerror);
    EXPECT_EQ(d.getHTMLParameter("h"), "1");
    EXPECT_EQ(d.getStringParameter("a"), "1");
    EXPECT_EQ(d.getStringParameter("c"), std::nullopt);
    EXPECT_NO_THROW(d.setBuffer("<HTML>\nb]x[=2\n"));  // other sections take names as they are
    EXPECT_EQ(d.getHTMLParameter("b]x["), "2");
}

TEST(kveffectdata, ParameterLineSplit) {
    EXPECT_EQ(kveffectdata::parseParameterLine("no equals"), std::nullopt);
    // Outer blanks go, then one trailing ';', then the quotes.
    EXPECT_EQ(kveffectdata::parseParameterLine(" a=\"b\"; "), (kvparameter{"a", "b"}));
    EXPECT_EQ(kveffectdata::parseParameterLine("="), (kvparameter{"", ""}));
    // Every quote character is removed, not only a matching pair.
    EXPECT_EQ(kveffectdata::removeQuotes("\"\"\""), "");
}

TEST(kveffectdata, GeneratorParameterFields) {
    struct Case {
        std::optional<std::string> text;
        int k;
        std::optional<std::string> field;
    } cases[] = {
        {"5;;M", 1, "M"},
        {"5", 1, std::nullopt},
        {"2;;Arial", 0, "2"},
        {";a;", 0, "a"},
        {";a;", 1, std::nullopt},
        {" a ; b", 1, " b"},
        {std::nullopt, 0, std::nullopt},
        {"", 0, std::nullopt},
    };
    // Empty fields are skipped when counting: "5;;M" at k=1 gives "M", ";a;" has only field 0, and
    // blanks inside a field stay.
    for (const Case& c : cases)
        EXPECT_EQ(kveffectdata::getGeneratorParameter(c.text, c.k), c.field) << c.text.value_or("(none)") << " " << c.k;
}

TEST(kveffectdata, TreeParametersFromScriptElseGenerated) {
    kveffectdata d;
    d.setBuffer(
        "<ACTIONSCRIPT>\nmenu_0=Home\nmenu_gs=1;x\nMenu_1=no\nmenu_1=News\nmenu_0=Again\n</ACTIONSCRIPT>\n"
        "<GENERATED>\nmenu_0=gen\n");
    // Only names that start with "menu_" in this case are collected. "menu_gs" and "Menu_1" are
    // left out, repeats stay in order, and the generated menu_0 is not used while the script store
    // has matches.
    auto found = d.getStringParameterForTrees("menu");
    EXPECT_EQ(found.names, (std::vector<std::string>{"menu_0", "menu_1", "menu_0"}));
    EXPECT_EQ(found.values, (std::vector<std::string>{"Home", "News", "Again"}));

    found = d.getStringParameterForTrees("tree");
    EXPECT_TRUE(found.names.empty());
    // With no script store, the tree names come from the generated store; the _GS line is not
    // among them.
    d.setBuffer("<GENERATED>\ntree_GS=7\ntree_a=A\nother=x\ntree_b=B\n");
    found = d.getStringParameterForTrees("tree");
    EXPECT_EQ(found.names, (std::vector<std::string>{"tree_a", "tree_b"}));
    EXPECT_EQ(found.values, (std::vector<std::string>{"A", "B"}));
}

TEST(kveffectdata, EmbeddedBlockEndsAtTheMarkerLine) {
    const std::string head = "junk<APPLETINFO>\r\nappletname=x\r\n</APPLETINFO>\r\n<GENERATED>\r\n";
    struct Case {
        std::string text;
        const char* endMarker;
        std::optional<std::string> block;
    } cases[] = {
        {head + "w=1\r\n</GENERATED>\r\n<HTML>\r\n", "</GENERATED>", head.substr(4) + "w=1\r\n</GENERATED>"},
        // A value holding the marker's text is neither the end nor a reason to stop early.
        {head + "t=see </GENERATED> here\r\n</GENERATED>tail\r\n", "</GENERATED>",
         head.substr(4) + "t=see </GENERATED> here\r\n</GENERATED>"},
        {head + "t=</GENERATED>\r\n", "</GENERATED>", std::nullopt},
        {"<GENERATED>\n</GENERATED>\n", "</GENERATED>", std::nullopt},
        {"<APPLETINFO>\n</APPLETINFO>\n<HTMLGENERATOR>\n</HTMLGENERATOR>\n", "</HTMLGENERATOR>",
         "<APPLETINFO>\n</APPLETINFO>\n<HTMLGENERATOR>\n</HTMLGENERATOR>"},
    };
    // A block starts at <APPLETINFO> and ends at a line that begins with the marker, dropping
    // "tail". The marker inside a value does not count. The fourth case has no <APPLETINFO> and
    // gives none.
    for (const Case& c : cases) EXPECT_EQ(kveffectdata::embeddedBlock(c.text, c.endMarker), c.block) << c.text;

    // What the embedded copy holds parses back to the same stores.
    kveffectdata d;
    // A round trip: the extracted block parses back to the same values.
    d.setBuffer(*kveffectdata::embeddedBlock(cases[1].text, "</GENERATED>"));
    EXPECT_EQ(d.getGeneratedParameter("t"), "see </GENERATED> here");
    EXPECT_EQ(d.getStringParameter("appletname"), "x");
}

TEST(kveffectdata, UnsafeNamesAreRefusedWithALogLine) {
    kveffectdata d;
    EXPECT_TRUE(d.checkBareName("appletname", "scroller"));
    EXPECT_EQ(d.log, "");
    // Returns false and logs the name, with the control character shown as '?'.
    EXPECT_FALSE(d.checkBareName("appletfilename", "../../evil\x01"));
    EXPECT_EQ(d.log, "log : Error, appletfilename is not a plain file name : ../../evil?\r\n");
}

}  // namespace
