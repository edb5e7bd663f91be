/*
 * Tests appletTypesFrom, which builds the applet-type table from numbered key/value entries, and
 * how kvvelumoparser reads that table. The built-in source gives FLASH and then JAVASCRIPT, and a
 * gap in any numbering ends that list. The tests also read each tag's five flags and the general
 * fields that an empty script yields. Before any per-tag query, the parser needs applettype set
 * and parseAppletConfiguration called with the table.
 */
#include "shell/model/kvapplettypes.h"

#include <gtest/gtest.h>

namespace {

TEST(kvapplettypes, builtInTableHoldsFlashThenJavascript) {
    const kvapplettypetable table = appletTypesFrom(appletTypeSource());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].name, "FLASH");
    ASSERT_EQ(table[0].tagconfiguration.size(), 4u);
    // Fields are split by commas: the tag names joined by semicolons, the tag number, then one
    // semicolon list per flag. For ACTIONSCRIPT the first entry of each flag list gives s, i, n,
    // m, s, which is the "sinms" row checked below.
    EXPECT_EQ(table[0].tagconfiguration[0], "ACTIONSCRIPT;HTML;GENERATED,255,s;s;m,i;h;h,n;n;s,m;n;n,s;m;s");
    EXPECT_EQ(table[0].tagconfiguration[3], "ACTIONSCRIPT;GENERATED,2,s;m,i;i,n;s,m;n,s;s");
    ASSERT_EQ(table[0].peqlines.size(), 5u);
    EXPECT_EQ(table[0].peqlines[4].substr(0, 19), "text,appletfilename");
    EXPECT_EQ(table[1].name, "JAVASCRIPT");
    ASSERT_EQ(table[1].tagconfiguration.size(), 3u);
    // A single-tag line carries one letter per flag field, which is the "mhsnm" expected for
    // HTMLGENERATOR under number 4.
    EXPECT_EQ(table[1].tagconfiguration[1], "HTMLGENERATOR,4,m,h,s,n,m");
    ASSERT_EQ(table[1].peqlines.size(), 1u);
}

TEST(kvapplettypes, aGapInTheNumberingEndsAList) {
    // Numbering starts at 0, so an applettype1 with no applettype0 gives an empty table.
    EXPECT_TRUE(appletTypesFrom({{"applettype1", "JAVASCRIPT"}}).empty());
    // Each list stops at its first missing number: applettype2 is lost after the gap at 1,
    // configuration 0,2 is lost after the gap at 0,1, and peq 0,1 is lost because 0,0 is absent.
    const kvapplettypetable table = appletTypesFrom({{"applettype0", "FLASH"},
                                                     {"applettype2", "LOST"},
                                                     {"applettypetagconfiguration0,0", "a"},
                                                     {"applettypetagconfiguration0,2", "c"},
                                                     {"applettypepeq0,1", "p"}});
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].tagconfiguration, std::vector<std::string>{"a"});
    EXPECT_TRUE(table[0].peqlines.empty());
}

// The built-in lines read per tag as documented for the applet types.
TEST(kvapplettypes, builtInTagConfigurationsReadPerTag) {
    const struct {
        const char* type;
        int32_t number;
        const char* tag;
        // Letters in order: m for multi-line, h for hex colour output, s for generator string, m
        // for maxitems, m for area multi-line; any other letter means the flag is off.
        const char* flags;  // f0..f4
    } rows[] = {
        {"FLASH", -1, "APPLETINFO", "sinnm"},     {"FLASH", 255, "ACTIONSCRIPT", "sinms"},
        {"FLASH", 255, "HTML", "shnnm"},          {"FLASH", 255, "GENERATED", "mhsns"},
        {"FLASH", 0, "ACTIONSCRIPT", "sinms"},    {"FLASH", 1, "GENERATED", "misns"},
        {"FLASH", 2, "ACTIONSCRIPT", "sinms"},    {"FLASH", 2, "GENERATED", "misns"},
        {"JAVASCRIPT", 3, "JAVASCRIPT", "sinms"}, {"JAVASCRIPT", 4, "HTMLGENERATOR", "mhsnm"},
        {"JAVASCRIPT", 5, "JAVASCRIPT", "sinms"}, {"JAVASCRIPT", 5, "HTMLGENERATOR", "mhsnm"},
    };
    kvapplettypetable table = appletTypesFrom(appletTypeSource());
    kvvelumoparser p;
    for (const auto& row : rows) {
        p.applettype = row.type;
        // Parsed again for every row because the rows switch between the two types.
        p.parseAppletConfiguration(table);
        int32_t k = 0;
        while (k < p.numberOfTags(row.number) && p.getTagName(row.number, k) != row.tag) ++k;
        ASSERT_LT(k, p.numberOfTags(row.number)) << row.type << " " << row.number << " " << row.tag;
        const std::string f = row.flags;
        EXPECT_EQ(p.ismultiline(row.number, k), f[0] == 'm') << row.tag << row.number;
        EXPECT_EQ(p.useHexColorOutput(row.number, k), f[1] == 'h') << row.tag << row.number;
        EXPECT_EQ(p.useGeneratorString(row.number, k), f[2] == 's') << row.tag << row.number;
        EXPECT_EQ(p.useMaxitems(row.number, k), f[3] == 'm') << row.tag << row.number;
        EXPECT_EQ(p.isareamultiline(row.number, k), f[4] == 'm') << row.tag << row.number;
    }
    p.applettype = "FLASH";
    p.parseAppletConfiguration(table);
    EXPECT_EQ(p.numberOfTags(255), 3);
    EXPECT_EQ(p.getTagName(255, 1), "HTML");
    EXPECT_TRUE(p.useHexColorOutput(255, 1));
    // A number with no configuration under this type reports -1 rather than 0 tags.
    EXPECT_EQ(p.numberOfTags(7), -1);
    // Numbers come in the order the parser found them, not sorted: 255 comes before 0.
    EXPECT_EQ(p.tagsusedinthisapplet, (std::vector<int32_t>{-1, 255, 0, 1, 2}));
}

TEST(kvapplettypes, builtInDefinitionsGiveTheGeneralFields) {
    kvapplettypetable table = appletTypesFrom(appletTypeSource());
    kvvelumoparser p;
    p.applettype = "FLASH";
    p.parseAppletConfiguration(table);
    // With an empty script, every field comes from the type's own peq lines; the last FLASH line
    // begins the appletfilename text field.
    const kvvelumoobject flash = p.parsePEQScriptFile("");
    EXPECT_EQ(flash.intparams, (std::vector<std::string>{"width", "height"}));
    EXPECT_EQ(flash.intgenerators, (std::vector<int32_t>{255, 255}));
    EXPECT_EQ(flash.selections, (std::vector<std::string>{"quality", "mode"}));
    EXPECT_EQ(flash.selectionitems[0], "Best;High;Medium;AutoHigh;AutoLow;Low");
    EXPECT_EQ(flash.selectiontypes, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(flash.texts, std::vector<std::string>{"appletfilename"});
    EXPECT_EQ(flash.textgenerators, std::vector<int32_t>{-1});
    EXPECT_EQ(flash.texttexts[0], "File name");

    p.applettype = "JAVASCRIPT";
    p.parseAppletConfiguration(table);
    const kvvelumoobject script = p.parsePEQScriptFile("");
    // JAVASCRIPT's single peq line defines only the text field, so the script has no integer
    // parameters.
    EXPECT_EQ(script.nintparams, 0);
    EXPECT_EQ(script.texts, std::vector<std::string>{"appletfilename"});
}

}  // namespace
