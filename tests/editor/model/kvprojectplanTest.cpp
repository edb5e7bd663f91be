#include "editor/model/kvprojectplan.h"

#include <gtest/gtest.h>

#include "EditorFixtures.h"

using editortest::crlf;
using editortest::project;
using editortest::readData;

namespace {

const std::string flashData = crlf(R"(<APPLETINFO>
appletname=scroller
</APPLETINFO>
<ACTIONSCRIPT>
quality=High
</ACTIONSCRIPT>
<HTML>
mode=opaque
</HTML>
<GENERATED>
</GENERATED>
)");

TEST(kvpagegrid, placesFromTheTopLeftAndKeepsFootprintsApart) {
    using h = kvpagegrid;
    const struct {
        std::vector<kvpagegrid::heightclass> before;
        kvpagegrid::heightclass next;
        std::optional<kvpagegrid::cell> at;
    } cases[] = {
        {{}, h::single, kvpagegrid::cell{0, 0}},
        {{h::single, h::single, h::single, h::single}, h::single, kvpagegrid::cell{0, 1}},
        // Class-1 controls never reach the seventh row: 24 fit, the 25th is left out.
        {std::vector<kvpagegrid::heightclass>(24, h::single), h::single, std::nullopt},
        {{h::single}, h::area, kvpagegrid::cell{0, 1}},
        {{h::area}, h::area, kvpagegrid::cell{2, 0}},
        // A wide control is tested on every column it covers: none reaches past the edge.
        {{h::area, h::single}, h::area, kvpagegrid::cell{2, 2}},
        {{h::tree}, h::area, std::nullopt},
        // A single-line control cannot start in the tree's row, only below it.
        {{h::tree}, h::single, kvpagegrid::cell{3, 1}},
        {{h::tree}, h::tree, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        kvpagegrid g(640, 460);
        ASSERT_EQ(g.columns(), 4);
        ASSERT_EQ(g.rows(), 7);
        for (auto c : cases[i].before) g.place(c, 2);
        EXPECT_EQ(g.place(cases[i].next, 2), cases[i].at) << "case " << i;
        EXPECT_EQ(g.findspace(h::single, 3), (kvpagegrid::cell{0, 0})) << "pages are apart";
    }
}

TEST(kvprojectplan, builtInFlashControlsOnTheGeneralPage) {
    const project p("FLASH", "{sections,Texts;Colours}{integer,speed,Nowhere,Speed,.,0,0;-}", flashData);
    EXPECT_EQ(p.plan.sectionnames, (std::vector<std::string>{"General", "Texts", "Colours"}));
    const struct {
        const char* name;
        kvpagegrid::cell cell;
    } cases[] = {{"width", {0, 0}},          {"height", {1, 0}},  {"speed", {2, 0}},
                 {"appletfilename", {3, 0}}, {"quality", {0, 1}}, {"mode", {1, 1}}};
    ASSERT_EQ(p.plan.controls.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(p.plan.controls[i].name, cases[i].name);
        EXPECT_EQ(p.plan.controls[i].section, 0);
        EXPECT_EQ(p.plan.controls[i].cell, cases[i].cell) << cases[i].name;
    }
    EXPECT_EQ(p.control("quality")->text, "High");
    EXPECT_EQ(p.control("mode")->text, "opaque");
    EXPECT_EQ(p.control("appletfilename")->text, "");
    EXPECT_EQ(p.plan.appletfilename, "scroller");  // none stored: the applet's name
}

TEST(kvprojectplan, storedValuesInEachForm) {
    const std::string peq =
        "{sections,A;B}{color,hexcolor,General,C,.,4,0;-}{color,deccolor,General,C,.,3,0;-}"
        "{texts,items,A,I,.,3,0;-,0,0}{texts,lines,A,L,.,4,0;-,0,0}"
        "{selection,pick,B,P,.,a;b;c,0,0,0;-}{selection,far,B,P,.,a;b,0,0,0;-}{condition,on,B,O,.}";
    const std::string data = crlf(R"(<APPLETINFO>
</APPLETINFO>
<JAVASCRIPT>
deccolor=65280
items=a|b||c|
pick=2
far=7
on=1x
</JAVASCRIPT>
<HTMLGENERATOR>
hexcolor=00ff00
lines0=one
lines1=two
</HTMLGENERATOR>
)");
    project p("JAVASCRIPT", peq, data);
    EXPECT_EQ(p.control("hexcolor")->number, 0x00FF00);
    EXPECT_EQ(p.control("deccolor")->number, 0x00FF00);
    EXPECT_EQ(p.control("items")->text, "a\r\nb\r\nc");
    EXPECT_EQ(p.control("lines")->text, "one\r\ntwo\r\n");
    EXPECT_EQ(p.control("pick")->number, 2);
    EXPECT_EQ(p.control("far")->number, -1);
    EXPECT_TRUE(p.control("on")->checked);
}

// Five areas fill the page of an editor of the usual size and leave no row for what follows:
// the parameters without room get no place but keep the values they were loaded with, and the
// project writes exactly what an editor tall enough to show them all writes. The notice names
// each of them once.
TEST(kvprojectplan, parametersWithoutRoomKeepTheirValues) {
    const project p("FLASH", readData("overflow.peq"), readData("overflow.prm"));
    std::vector<std::string> unshown;
    for (const kvcontrolspec& c : p.plan.controls)
        if (!c.shown) unshown.push_back(c.name);
    EXPECT_EQ(unshown, (std::vector<std::string>{"t5", "title", "style", "pages", "logo", "images"}));

    const kvprojectplan tall = kvprojectplan::build(p.definitions, p.values, p.tags, 640, 1000);
    for (const kvcontrolspec& c : tall.controls) EXPECT_TRUE(c.shown) << c.name;
    EXPECT_EQ(p.write(), kveffectdatawriter::write(p.tags, tall, 1000));
    for (const char* kept : {"t5=kept one|kept two|", "title=Kept title", "style=2", "pages=Kept page|Line a{}line b|",
                             "logo=kept.gif", "images0=kept1.jpg", "images1=kept2.jpg"})
        EXPECT_NE(p.write().find(kept), std::string::npos) << kept;

    EXPECT_EQ(p.plan.unshownNotice(),
              "Warning! No room on the page for \"Fifth lines\" (page Texts), \"Title\" (page Texts), \"Style\" "
              "(page Texts), \"Pages\" (page Texts), \"Logo\" (page Texts), \"Images\" (page Texts): they are not "
              "shown, and the project keeps their values as loaded.");
    EXPECT_EQ(tall.unshownNotice(), std::nullopt);
}

TEST(kvprojectplan, unusableProjectsRaiseClearErrors) {
    EXPECT_THROW(project("FLASH", "{integer,a,General,A,.}", flashData), kvprojecterror);
    EXPECT_THROW(project("FLASH", "{sections,1;2;3;4;5;6;7;8;9;10}", flashData), kvprojecterror);
    EXPECT_THROW(project("FLASH", "{sections,A}", "<A>\r\na=1\r\n</A>\r\n</B>\r\n"), kveffectdatareaderror);
}

// A one-line tree value whose last name lost its value (cut short, or edited by hand) keeps the
// nodes before it instead of refusing the whole project.
TEST(kvprojectplan, aTreeValueCutShortKeepsItsWholePairs) {
    const std::string tree = "{sections,General}{tree,menu,General,M,.,_,1}{treesubtype,menu,text,caption,C,.,1,2,0;-}";
    const project p("FLASH", tree,
                    "<ACTIONSCRIPT>\r\ncaption=caption_1|Home|caption_2|Shop|caption_3|\r\n</ACTIONSCRIPT>\r\n");
    const std::string written = p.write();
    EXPECT_NE(written.find("caption_1|Home|caption_2|Shop|"), std::string::npos) << written;
    EXPECT_EQ(written.find("caption_3"), std::string::npos) << written;
}

// The editor refuses a stage or font size the generator would not read as the number typed.
TEST(kvprojectplan, wholeNumbersAsTheGeneratorReadsThem) {
    struct Case {
        const char* text;
        bool whole;
    };
    const Case cases[] = {{"0", true},           {"-0", true},         {"120", true},  {"-15", true},
                          {"2147483647", true},  {"", false},          {"-", false},   {"1.5", false},
                          {"12a", false},        {" 1", false},        {"--1", false}, {"99999999999", false},
                          {"-2147483648", true}, {"2147483648", false}};
    for (const Case& c : cases) EXPECT_EQ(kvcontrolspec::isWholeNumber(c.text), c.whole) << c.text;
}

}  // namespace
