/*
 * Checks kvvelumoparser, which splits brace-delimited, comma-separated definitions into fields and
 * files each definition by its kind into the parallel arrays of a kvvelumoobject. The parse helper
 * also passes built-in definition lines through applettypepeqlines, and their definitions land in
 * the same arrays as those of the script text. Separately, the parser reads a type's tag lines
 * into tables keyed by number and answers per-tag queries from them. Malformed definitions and tag
 * lines raise kvdefinitionerror, while kinds and types it does not know are skipped.
 */
#include "editor/model/kvvelumoparser.h"

#include <gtest/gtest.h>

namespace {

kvvelumoobject parse(const std::string& text, std::vector<std::string> builtin = {}) {
    kvvelumoparser p;
    p.applettypepeqlines = std::move(builtin);
    return p.parsePEQScriptFile(text);
}

// Only text that is an entire decimal int32 counts, with an optional leading '-'. A '+', any
// blank, a fraction or a value beyond the range gives 0, while leading zeros are accepted ("01" is
// 1). The second argument sets the base.
TEST(kvvelumoparser, getIntegerIsWholeTextOrZero) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"255", 255},
                 {"01", 1},
                 {"+5", 0},
                 {"-1", -1},
                 {" 1", 0},
                 {"1 ", 0},
                 {"", 0},
                 {"abc", 0},
                 {"-", 0},
                 {"+", 0},
                 {"2147483647", 2147483647},
                 {"2147483648", 0},
                 {"-2147483648", INT32_MIN},
                 {"-2147483649", 0},
                 {"99999999999999999999", 0},
                 {"1.5", 0}};
    for (const auto& c : cases) EXPECT_EQ(kvvelumoparser::getInteger(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(kvvelumoparser::getInteger("ff", 16), 255);
}

// Fields are split at braces, commas and line breaks, and empty fields vanish, so "text,,b,, c ,"
// yields three fields. A piece of only "~" is dropped, and so is a piece with one field, such as
// "{x}". "single" joins "loose,piece" because the line break only separates fields.
TEST(kvvelumoparser, splittingDropsTildesAndSingleFieldPieces) {
    const auto defs = kvvelumoparser::getConfigurationParameters(
        "{integer,a,General}\r\n{~}{{text,,b,, c ,}}\r\nloose,piece\r\nsingle\r\n{x}");
    ASSERT_EQ(defs.size(), 3u);
    EXPECT_EQ(defs[0], (kvdefinition{"integer", "a", "General"}));
    // Runs of separators collapse; blanks are kept.
    EXPECT_EQ(defs[1], (kvdefinition{"text", "b", " c "}));
    // Text outside braces is a piece too, and line breaks split fields like commas.
    EXPECT_EQ(defs[2], (kvdefinition{"loose", "piece", "single"}));
}

// The sixth field is read as the generator number only when a seventh follows. The first line
// gives 255 and "0;-"; the six-field line gives 0 and still the string "0;-".
TEST(kvvelumoparser, integerGeneratorNeedsMoreThanSixFields) {
    const auto o = parse("", {"integer,width,General,Applet Width,The applet width.,255,0;-",
                              "integer,height,General,Applet Height,The applet height.,255"});
    ASSERT_EQ(o.nintparams, 2);
    EXPECT_EQ(o.intparams[0], "width");
    EXPECT_EQ(o.intparamsections[0], "General");
    EXPECT_EQ(o.intparamtexts[0], "Applet Width");
    EXPECT_EQ(o.intparamsinfo[0], "The applet width.");
    EXPECT_EQ(o.intgenerators[0], 255);
    EXPECT_EQ(o.intgeneratorstrings[0], "0;-");
    EXPECT_EQ(o.intgenerators[1], 0);
    EXPECT_EQ(o.intgeneratorstrings[1], "0;-");
    EXPECT_TRUE(o.configurable);
}

// Empty fields are dropped before the fields are assigned, so a blank section moves each later
// field one place left: the label becomes the section and the generator number becomes the info.
TEST(kvvelumoparser, emptySectionShiftsTheFields) {
    const auto o = parse("{integer,speed,,Speed,How fast.,3,0;-}");
    EXPECT_EQ(o.intparamsections[0], "Speed");
    EXPECT_EQ(o.intparamtexts[0], "How fast.");
    EXPECT_EQ(o.intparamsinfo[0], "3");
}

// One definition of each kind, checked in the object's parallel arrays. The plural kinds (colors,
// texts, files) carry a group count and a leader flag, and their severalitems entry is true.
TEST(kvvelumoparser, everyKindFillsItsRow) {
    const auto o = parse(
        "{sections,Texts;Colours}"
        "{dependencies,a;b}"
        "{color,bg,Colours,Background,info,2,gs}"
        "{colors,c,Colours,Item colour,info,4,01,7,gs7}"
        "{colors,d,Colours,Follower,info,4}"
        "{constant,k,value,1,9,gsk}"
        "{texts,lines,Texts,Lines,info,1,gs1,3,1}"
        "{textcoordinate,pos,Texts,Position,info}"
        "{file,img,Images,Image,info,jpg;gif,2,gsf}"
        "{files,imgs,Images,Images,info,jpg,2,gsfs,5,1}"
        "{double,ratio,General,Ratio,info,4,gsd}"
        "{condition,loop,General,Loop,info}"
        "{font,fnt,General,Font,info}"
        "{grid,g,General,Grid,info}"
        "{book,bk,Texts,Book,info,1}"
        "{book,bk2,Texts,Book,info,0,6}"
        "{tree,menu,Menu,Menu,info,.,10}"
        "{treesubtype,MENU,text,caption,Caption,info}"
        "{selection,q,General,Quality,info,Best;Low,1,255,gss}"
        "{maxitems,count,General,Count,How many}");
    EXPECT_EQ(o.sections, "Texts;Colours");
    EXPECT_EQ(o.dependencies, "a;b");
    ASSERT_EQ(o.ncolors, 3);
    EXPECT_FALSE(o.severalitemscolor[0]);
    EXPECT_EQ(o.colorgenerators[0], 2);
    EXPECT_EQ(o.colorgeneratorstrings[0], "gs");
    EXPECT_TRUE(o.severalitemscolor[1]);
    EXPECT_EQ(o.colorgroups[1], 4);
    EXPECT_TRUE(o.colorleaders[1]);  // "01" reads as the number 1
    EXPECT_EQ(o.colorgenerators[1], 7);
    EXPECT_EQ(o.colorgeneratorstrings[1], "gs7");
    EXPECT_FALSE(o.colorleaders[2]);
    EXPECT_EQ(o.colorgeneratorstrings[2], "");

    ASSERT_EQ(o.nconstants, 1);
    EXPECT_EQ(o.constantvalues[0], "value");
    EXPECT_TRUE(o.constantvisibility[0]);
    EXPECT_EQ(o.constantgenerators[0], 9);

    ASSERT_EQ(o.ntexts, 2);  // "texts" and "textcoordinate"
    EXPECT_TRUE(o.severalitemstext[0]);
    EXPECT_EQ(o.textgroups[0], 3);
    EXPECT_TRUE(o.textleaders[0]);
    EXPECT_EQ(o.texts[1], "pos");
    EXPECT_FALSE(o.severalitemstext[1]);
    ASSERT_EQ(o.ntextcoordinates, 1);
    EXPECT_EQ(o.ditems[0], "pos");
    EXPECT_EQ(o.ditemsections[0], "Texts");

    ASSERT_EQ(o.nfiles, 2);
    EXPECT_EQ(o.fileextensions[0], "jpg;gif");
    EXPECT_EQ(o.filegenerators[0], 2);
    EXPECT_FALSE(o.severalitemsfile[0]);
    EXPECT_TRUE(o.severalitemsfile[1]);
    EXPECT_EQ(o.filegroups[1], 5);
    EXPECT_TRUE(o.fileleaders[1]);

    ASSERT_EQ(o.ndoubleparams, 1);
    EXPECT_EQ(o.doublegenerators[0], 4);
    ASSERT_EQ(o.nconditions, 1);
    // A five-field condition gets generator 0 and no generator string at all, not an empty one.
    EXPECT_EQ(o.conditiongenerators[0], 0);
    EXPECT_FALSE(o.conditiongeneratorstrings[0]);
    ASSERT_EQ(o.nfonts, 1);
    EXPECT_EQ(o.fonttexts[0], "Font");
    ASSERT_EQ(o.ntextgrids, 1);

    // A book with a seventh field takes it as the generator number and gets an empty string rather
    // than none.
    ASSERT_EQ(o.ntextbooks, 2);
    EXPECT_EQ(o.textbookswitch[0], 1);
    EXPECT_FALSE(o.textbookgeneratorstrings[0]);  // six fields: no generator string at all
    EXPECT_EQ(o.textbookgenerators[1], 6);
    EXPECT_EQ(o.textbookgeneratorstrings[1], "");

    ASSERT_EQ(o.ntrees, 1);
    EXPECT_EQ(o.treeseparators[0], ".");
    EXPECT_EQ(o.treebases[0], 10);
    ASSERT_EQ(o.treesubtypes[0].size(), 1u);
    EXPECT_EQ(o.treesubtypes[0][0], (kvdefinition{"text", "caption", "Caption", "info"}));

    ASSERT_EQ(o.nselections, 1);
    EXPECT_EQ(o.selectionitems[0], "Best;Low");
    EXPECT_EQ(o.selectiontypes[0], 1);
    EXPECT_EQ(o.selectiongenerators[0], 255);

    EXPECT_EQ(o.maxitems, "count");
    EXPECT_EQ(o.maxiteminfo, "How many");
}

// A subtype joins every tree defined before it whose name matches when case is ignored, here both
// Menu and MENU. A subtype before any such tree, or naming no tree, is dropped, and a tree defined
// later gets none.
TEST(kvvelumoparser, treeSubtypesAttachOnlyToEarlierTreesOfThatName) {
    const auto o = parse(
        "{treesubtype,menu,text,early,Early,info}"
        "{tree,Menu,M,Menu,info,.,0}"
        "{tree,MENU,M,Menu,info,/,0}"
        "{treesubtype,menu,color,c,Colour,info,1,gs}"
        "{treesubtype,nothing,text,x,X,info}"
        "{tree,menu,M,Menu,info,.,0}");
    ASSERT_EQ(o.ntrees, 3);
    ASSERT_EQ(o.treesubtypes[0].size(), 1u);
    ASSERT_EQ(o.treesubtypes[1].size(), 1u);
    EXPECT_EQ(o.treesubtypes[0][0][1], "c");
    EXPECT_TRUE(o.treesubtypes[2].empty());
}

TEST(kvvelumoparser, kindsWithoutASlotAreLeftOut) {
    // "context" contains "tex" without beginning so; "xfile" likewise for "fil".
    const auto o = parse("{context,a,S,L,I}{xfile,b,S,L,I,jpg,1,gs}{text,c,S,L,I}");
    ASSERT_EQ(o.ntexts, 1);
    EXPECT_EQ(o.texts[0], "c");
    EXPECT_EQ(o.nfiles, 0);
}

// Each text lacks a field that its kind requires. Parsing must throw kvdefinitionerror with
// "Malformed" in its message, and accepting any of them fails the test.
TEST(kvvelumoparser, malformedDefinitionsRaiseClearErrors) {
    const char* cases[] = {
        "{ab,name,S,L,I}",                                   // kind shorter than three characters
        "{colors,c,S,L,I}",                                  // group field missing
        "{texts,t,S,L,I,1,gs}",                              // group field 7 missing
        "{file,f,S,L,I,jpg,1}",                              // generator string missing
        "{files,f,S,L,I,jpg,1,gs}",                          // group field 8 missing
        "{book,b,S,L,I}",                                    // switch missing
        "{tree,t,S,L,I,.}",                                  // base missing
        "{selection,s,S,L,I,a;b}",                           // type missing
        "{tree,t,S,L,I,.,0}{treesubtype,t,text,n,L,I,1,2}",  // long-form subtype too short
        "{tree,t,S,L,I,.,0}{treesubtype,t,color,n,L,I}",     // colour subtype too short
        "{tree,t,S,L,I,.,0}{treesubtype,t,selection,n,L,a;b,1,2}",
    };
    for (const char* text : cases) {
        try {
            parse(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const kvdefinitionerror& e) {
            EXPECT_NE(std::string(e.what()).find("Malformed"), std::string::npos) << e.what();
        }
    }
}

// Each entry holds a type name, its tag lines and its definition lines. A tag line starts with its
// names and its number, and in each later field a ';' list gives one entry per name.
kvapplettypetable sampleTable() {
    return {{"FLASH",
             {"ACTIONSCRIPT;HTML,255,s;s,i;h,n;n,m;n,s;m", "GENERATED,2,m,i,s,n,s", "ACTIONSCRIPT,2,s,i,n,m,s",
              "HTML,02,s,h,n,n,m"},
             {"integer,width,General,Width,info,255,0;-"}},
            {"JAVASCRIPT", {"JAVASCRIPT,3,s,i,n,m,s"}, {}}};
}

// The type is matched ignoring case. tagsusedinthisapplet holds one number per line, starting with
// -1 for the APPLETINFO line that the parser adds. "02" counts as 2 there but keys its own list,
// so the number 2 finds only the two "2" lines. An unknown number gives -1 tags and no name.
TEST(kvvelumoparser, tagTableIsKeyedByTheNumberText) {
    kvvelumoparser p;
    p.applettype = "flash";
    kvapplettypetable table = sampleTable();
    p.parseAppletConfiguration(table);
    EXPECT_EQ(p.tagsusedinthisapplet, (std::vector<int32_t>{-1, 255, 2, 2, 2}));
    EXPECT_EQ(p.applettypepeqlines, table[0].peqlines);
    EXPECT_EQ(p.numberOfTags(-1), 1);
    EXPECT_EQ(p.getTagName(-1, 0), "APPLETINFO");
    EXPECT_TRUE(p.isareamultiline(-1, 0));
    EXPECT_EQ(p.numberOfTags(255), 2);
    EXPECT_EQ(p.getTagName(255, 1), "HTML");
    EXPECT_TRUE(p.useHexColorOutput(255, 1));
    EXPECT_FALSE(p.useHexColorOutput(255, 0));
    EXPECT_TRUE(p.useMaxitems(255, 0));
    EXPECT_TRUE(p.isareamultiline(255, 1));
    // Lines "2" share one list; "02" makes its own that the number 2 never finds.
    EXPECT_EQ(p.numberOfTags(2), 2);
    EXPECT_EQ(p.getTagName(2, 1), "ACTIONSCRIPT");
    EXPECT_TRUE(p.ismultiline(2, 0));
    EXPECT_TRUE(p.useGeneratorString(2, 0));
    EXPECT_EQ(p.numberOfTags(7), -1);
    EXPECT_FALSE(p.getTagName(7, 0));
    EXPECT_FALSE(p.ismultiline(7, 0));
    EXPECT_FALSE(p.getTagName(255, 5));
}

// parseAppletConfiguration writes appletinfoline into the table it is given. Parsing FLASH twice
// must still leave only one such line, at the front of each parsed type.
TEST(kvvelumoparser, appletInfoLineIsAddedOncePerType) {
    kvvelumoparser p;
    kvapplettypetable table = sampleTable();
    for (const char* type : {"FLASH", "JAVASCRIPT", "FLASH"}) {
        p.applettype = type;
        p.parseAppletConfiguration(table);
    }
    for (const kvapplettype& type : table) {
        EXPECT_EQ(type.tagconfiguration[0], kvvelumoparser::appletinfoline);
        EXPECT_NE(type.tagconfiguration[1], kvvelumoparser::appletinfoline);
    }
    // JAVASCRIPT had one tag line, so the added line makes two.
    EXPECT_EQ(table[1].tagconfiguration.size(), 2u);
}

// Both a line with too few fields and a ';' list shorter than its names are refused.
TEST(kvvelumoparser, malformedTagLinesRaise) {
    for (const char* line : {"HTML,1,s,i,n,m", "A;B,1,s;s,i;i,n,m;m,s;s"}) {
        kvvelumoparser p;
        p.applettype = "FLASH";
        kvapplettypetable table{{"FLASH", {line}, {}}};
        EXPECT_THROW(p.parseAppletConfiguration(table), kvdefinitionerror) << line;
    }
}

// A type missing from the table yields no tags, and queries then find none.
TEST(kvvelumoparser, unknownTypeLeavesAnEmptyTable) {
    kvvelumoparser p;
    p.applettype = "SILVERLIGHT";
    kvapplettypetable table = sampleTable();
    p.parseAppletConfiguration(table);
    EXPECT_TRUE(p.tagsusedinthisapplet.empty());
    EXPECT_EQ(p.numberOfTags(-1), -1);
}

}  // namespace
