/*
 * Checks the effect data writer in three ways: exact output for the built-in FLASH and JAVASCRIPT
 * types, a write-read-write round trip over a file holding every parameter kind, and the
 * generator's kveffectdata reader finding each written value in the section it reads from. Other
 * cases edit a built project's controls directly to exercise specific rules. These cover padding
 * of area groups and file lists to their leader, kvcollecterror for group numbers out of range,
 * values with line breaks or section tags kept on their own line, and the hex and decimal colour
 * forms.
 */
#include "editor/model/kveffectdatawriter.h"

#include <gtest/gtest.h>

#include "EditorFixtures.h"
#include "generator/kveffectdata.h"

using editortest::crlf;
using editortest::project;
using editortest::readData;

namespace {

// Stored data in the writer's CRLF form. write replaces created=5 with its own argument and fills
// the empty GENERATED section from the plan.
const std::string flashData = crlf(R"(<APPLETINFO>
appletname=scroller
applettype=FLASH
created=5
appletfilename=scroller1.swf
</APPLETINFO>
<ACTIONSCRIPT>
width=400
height=300
quality=High
mode=opaque
</ACTIONSCRIPT>
<GENERATED>
</GENERATED>
)");

TEST(kveffectdatawriter, builtInFlashDefinitions) {
    const project p("FLASH", "{sections,General}", flashData);
    // The built-in FLASH parameters land in ACTIONSCRIPT, HTML and GENERATED, though the input had
    // no HTML section. Only GENERATED carries a _GS line for each of them, and appletfilename
    // stays in APPLETINFO.
    EXPECT_EQ(p.write(1234567890123), crlf(R"(<APPLETINFO>
appletname=scroller
applettype=FLASH
created=1234567890123
appletfilename=scroller1.swf
</APPLETINFO>
<ACTIONSCRIPT>
width=400
height=300
quality=High
mode=opaque
</ACTIONSCRIPT>
<HTML>
width=400
height=300
quality=High
mode=opaque
</HTML>
<GENERATED>
width=400
width_GS=0;-
height=300
height_GS=0;-
quality=High
quality_GS=0;-
mode=opaque
mode_GS=0;-
</GENERATED>
)"));
}

TEST(kveffectdatawriter, builtInJavaScriptDefinitions) {
    // The input has no applettype line, so the writer takes it from the project. Both other
    // sections come out empty, because the only built-in JAVASCRIPT parameter, appletfilename, is
    // written to APPLETINFO.
    const project p("JAVASCRIPT", "{sections,General}",
                    "<APPLETINFO>\r\nappletname=clock\r\nappletfilename=clock1.js\r\n</APPLETINFO>\r\n");
    EXPECT_EQ(p.write(42), crlf(R"(<APPLETINFO>
appletname=clock
applettype=JAVASCRIPT
created=42
appletfilename=clock1.js
</APPLETINFO>
<JAVASCRIPT>
</JAVASCRIPT>
<HTMLGENERATOR>
</HTMLGENERATOR>
)"));
}

TEST(kveffectdatawriter, everyKindSurvivesWritingAndReading) {
    const project first("FLASH", readData("everykind.peq"), readData("everykind.prm"));
    const std::string written = first.write();
    // The second project is read from the first one's output; equal output from both shows that no
    // value is lost or changed on the way.
    const project second("FLASH", readData("everykind.peq"), written);
    EXPECT_EQ(second.write(), written);

    // Values that used to be lost on the way back.
    const auto* menu = second.control("menu");
    ASSERT_NE(menu, nullptr);
    const kvtreeparameters& t = menu->treevalues;
    // The "<missing>" marker tells a name that is absent apart from one whose value is empty.
    const auto value = [&t](const std::string& name) {
        for (std::size_t i = 0; i < t.names.size(); ++i)
            if (t.names[i] == name) return t.values[i];
        return std::string("<missing>");
    };
    EXPECT_EQ(value("bold_2"), "1");   // stored as "Y", written "1", read back checked
    EXPECT_EQ(value("icon_1_1"), "");  // an empty value keeps its place
    EXPECT_EQ(value("icon_2"), "prod.gif");
    EXPECT_EQ(value("itemcolor_1_1"), "ff00");
    // Each item keeps its own CRLF line ends.
    EXPECT_EQ(second.control("story")->items, (std::vector<std::string>{"Once upon\r\na time\r\n", "The end\r\n"}));

    // The generator's reader finds each value in the store it expects.
    kveffectdata d;
    d.setBuffer(written);
    // The same colour is written in each section's own form: 0x336699 is "336699" in HTML, and in
    // ACTIONSCRIPT and GENERATED it is 3×65536 + 102×256 + 153 = 3368601. In the same way,
    // textcolor ff0000 is 16711680. List values end each item with "|", and lines inside a page
    // item are joined by "{}".
    const struct {
        const kveffectdata::table& store;
        const char* name;
        const char* value;
    } cases[] = {
        {d.appletinfoparameters, "appletname", "everykind"},
        {d.appletinfoparameters, "applettype", "FLASH"},
        {d.appletinfoparameters, "appletfilename", "everykind1.swf"},
        {d.actionscriptparameters, "width", "400"},
        {d.htmlparameters, "width", "400"},
        {d.generatedparameters, "width_GS", "0;-"},
        {d.htmlparameters, "backgroundcolor", "336699"},
        {d.actionscriptparameters, "backgroundcolor", "3368601"},
        {d.generatedparameters, "backgroundcolor", "3368601"},
        {d.actionscriptparameters, "textcolor", "16711680"},
        {d.htmlparameters, "textcolor", "ff0000"},
        {d.generatedparameters, "textcolor_GS", "2;-"},
        {d.actionscriptparameters, "speed", "5"},
        {d.actionscriptparameters, "delay", "250"},
        {d.actionscriptparameters, "scale", "1.5"},
        {d.actionscriptparameters, "loop", "1"},
        {d.actionscriptparameters, "title", "Hello world"},
        {d.generatedparameters, "title", "Hello world"},
        {d.generatedparameters, "title_GS", "1;Arial"},
        {d.actionscriptparameters, "lines", "first|second|third|"},
        {d.actionscriptparameters, "links", "a.html|b.html| |"},
        {d.htmlparameters, "links2", ""},
        {d.actionscriptparameters, "count", "3"},
        {d.actionscriptparameters, "style", "2"},
        {d.actionscriptparameters, "align", "center"},
        {d.actionscriptparameters, "fontname", "Verdana"},
        {d.actionscriptparameters, "pages", "Page one|Line a{}line b|"},
        {d.actionscriptparameters, "story", "Once upon{}a time{}|The end{}|"},
        {d.actionscriptparameters, "images1", "b.jpg"},
        {d.generatedparameters, "images_GS", "0;-"},
        {d.actionscriptparameters, "thumbs1", ""},
        {d.generatedparameters, "logo", "logo.gif"},
        {d.actionscriptparameters, "icon", "icon_1|home.gif|icon_1_1||icon_2|prod.gif|"},
        {d.actionscriptparameters, "bold", "bold_1|1|bold_1_1|0|bold_2|1|"},
        {d.actionscriptparameters, "itemcolor", "itemcolor_1|ff0000|itemcolor_1_1|ff00|itemcolor_2|0|"},
        {d.generatedparameters, "caption_GS", "5;Arial"},
        {d.generatedparameters, "label_1_1", "Child"},
        {d.generatedparameters, "active_1", "1"},
        {d.generatedparameters, "active_1_1", "0"},
    };
    for (const auto& c : cases) {
        const std::string* v = c.store.get(c.name);
        // ASSERT ends the test at the first missing name, and the message names it.
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_EQ(*v, c.value) << c.name;
    }
    // APPLETINFO receives only the applet's own lines, not parameter values.
    EXPECT_FALSE(d.appletinfoparameters.contains("backgroundcolor"));
    // The maxitems line goes only where one tag alone takes it.
    EXPECT_FALSE(d.htmlparameters.contains("count"));
    EXPECT_FALSE(d.generatedparameters.contains("count"));
    EXPECT_EQ(written.find("linecolor"), std::string::npos);  // "colors" rows have no control
}

TEST(kveffectdatawriter, areaGroupsPadFollowersToTheLeader) {
    const std::string peq =
        "{sections,Other}{texts,lead,General,Lead,.,255,0;-,3,1}{texts,follow,General,Follow,.,255,0;-,3,0}"
        "{texts,alone,Other,Alone,.,0,0;-,4,0}";
    // Not const, because the loop below edits the controls' values in place.
    project p("FLASH", peq, flashData);
    for (kvcontrolspec& c : p.plan.controls) {
        if (c.name == "lead") c.text = "one\r\ntwo\r\nthree\r\n";
        if (c.name == "follow") c.text = "\r\nx|y";
        if (c.name == "alone") c.text = "a\nb";
    }
    const std::string out = p.write();
    // lead's three CRLF-ended lines become three items, each followed by "|".
    EXPECT_NE(out.find("lead=one|two|three|\r\n"), std::string::npos) << out;
    // follow is padded to lead's three items. The padding item shows as a blank between bars in
    // the joined line, while its indexed line follow2 below is empty.
    EXPECT_NE(out.find("follow=|x y| |\r\n"), std::string::npos) << out;  // empty first item, "|" as blank
    EXPECT_NE(out.find("follow0=\r\nfollow1=x y\r\nfollow2=\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("alone=a|\r\n"), std::string::npos) << out;  // no leader: one item

    for (kvcontrolspec& c : p.plan.controls)
        if (c.name == "alone") c.group = 20;
    // Moving alone to group 20 makes the whole write throw kvcollecterror.
    EXPECT_THROW(p.write(), kvcollecterror);
}

TEST(kveffectdatawriter, fileListsSkipEmptyRowsAndPadToTheLeader) {
    const std::string peq =
        "{sections,General}{files,pics,General,P,.,.jpg,0,0;-,2,1}{files,more,General,M,.,.jpg,0,1;-,2,0}";
    project p("FLASH", peq, flashData);
    for (kvcontrolspec& c : p.plan.controls) {
        if (c.name == "pics") c.items = {"a.jpg", "", "c.jpg", ""};
        if (c.name == "more") c.items = {"", "x.jpg", "y.jpg", "z.jpg"};
    }
    const std::string out = p.write();
    // The empty rows of pics are skipped, so a.jpg and c.jpg become rows 0 and 1. more drops its
    // empty first row, so x.jpg becomes more0.
    EXPECT_NE(out.find("pics_GS=0;-\r\npics0=a.jpg\r\npics1=c.jpg\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("more_GS=1;-\r\nmore0=x.jpg\r\nmore1=y.jpg\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("pics2"), std::string::npos) << out;
}

TEST(kveffectdatawriter, groupNumbersOutsideTheirRangeStopTheCollection) {
    // A group number of -1 makes the write throw, just as group 20 does above.
    project p("FLASH", "{sections,General}{files,pics,General,P,.,.jpg,0,0;-,-1,1}", flashData);
    EXPECT_THROW(p.write(), kvcollecterror);
}

TEST(kveffectdatawriter, hostileValuesStayOnTheirLine) {
    const std::string peq =
        "{sections,General}{text,title,General,Title,.,255,0;-}{selection,pick,General,Pick,.,a;b,1,255,0;-}"
        "{book,pages,General,Pages,.,1,255,0;-}";
    project p("FLASH", peq, flashData);
    // The value holds CRLF, a bare LF, and closing and opening section tags, to check that none of
    // them can start a new line in the output.
    const std::string evil = "x\r\n</GENERATED>\r\n<APPLETINFO>\nappletname=evil\r\n<HTML>";
    for (kvcontrolspec& c : p.plan.controls) {
        if (c.name == "title" || c.name == "pick") c.text = evil;
        if (c.name == "pages") c.items = {evil, "|{}"};
    }
    const std::string out = p.write();
    kveffectdata d;
    d.setBuffer(out);
    // appletname is still the original, so the embedded "appletname=evil" did not reach
    // APPLETINFO.
    EXPECT_EQ(*d.appletinfoparameters.get("appletname"), "scroller");
    // In a one-line value, each CR and each LF becomes a space, so "x\r\n</GENERATED>" comes out
    // as "x  </GENERATED>".
    EXPECT_EQ(*d.generatedparameters.get("title"), "x  </GENERATED>  <APPLETINFO> appletname=evil  <HTML>");
    EXPECT_EQ(*d.htmlparameters.get("pick"), *d.generatedparameters.get("title"));
    // The second item "|{}" comes out as three spaces, so its "|", "{" and "}" can neither split
    // the list nor read as a line join.
    EXPECT_EQ(*d.generatedparameters.get("pages"), "x{}</GENERATED>{}<APPLETINFO>}appletname=evil{}<HTML>|   |");
    EXPECT_TRUE(d.generatedparameters.contains("width_GS"));  // nothing after the values was cut off
    // The embedded copy still ends at the real end of the data.
    EXPECT_EQ(kveffectdata::embeddedBlock(out, "</GENERATED>"), out.substr(0, out.size() - 2));
}

TEST(kveffectdatawriter, colorsInEachTagsForm) {
    // The hex form is six lowercase, zero-padded digits and the decimal form is the plain number:
    // 0x00FF00 gives "00ff00" and 65280. The -1 case shows that hex keeps only the low 24 bits.
    EXPECT_EQ(kveffectdatawriter::colorText(0x00FF00, true), "00ff00");
    EXPECT_EQ(kveffectdatawriter::colorText(0x00FF00, false), "65280");
    EXPECT_EQ(kveffectdatawriter::colorText(-1, true), "ffffff");
}

}  // namespace
