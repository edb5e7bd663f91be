/*
 * Supplies the built-in applet-type texts as a map of keyed strings and turns any such map into an
 * ordered table of types. Each type is found by its number, and its tag-configuration and
 * parameter lines by "<type>,<line>" keys, all read up to the first missing number.
 */
#include "shell/model/kvapplettypes.h"

// The values are comma-separated lines whose fields are read elsewhere; here they are only
// collected by key.
std::map<std::string, std::string> appletTypeSource() {
    return {
        {"applettype0", "FLASH"},
        {"applettype1", "JAVASCRIPT"},
        {"applettypetagconfiguration0,0", "ACTIONSCRIPT;HTML;GENERATED,255,s;s;m,i;h;h,n;n;s,m;n;n,s;m;s"},
        {"applettypetagconfiguration0,1", "ACTIONSCRIPT,0,s,i,n,m,s"},
        {"applettypetagconfiguration0,2", "GENERATED,1,m,i,s,n,s"},
        {"applettypetagconfiguration0,3", "ACTIONSCRIPT;GENERATED,2,s;m,i;i,n;s,m;n,s;s"},
        {"applettypetagconfiguration1,0", "JAVASCRIPT,3,s,i,n,m,s"},
        {"applettypetagconfiguration1,1", "HTMLGENERATOR,4,m,h,s,n,m"},
        {"applettypetagconfiguration1,2", "JAVASCRIPT;HTMLGENERATOR,5,s;m,i;h,n;s,m;n,s;m"},
        {"applettypepeq0,0", "integer,width,General,Applet Width,The applet width.,255,0;-"},
        {"applettypepeq0,1", "integer,height,General,Applet Height,The applet height.,255,0;-"},
        {"applettypepeq0,2",
         "selection,quality,General,Applet Quality,Lower quality gives higher speed (affects anti-aliasing).,"
         "Best;High;Medium;AutoHigh;AutoLow;Low,1,255,0;-"},
        {"applettypepeq0,3",
         "selection,mode,General,Window Mode,The window mode (only Internet Explorer 4 or later).,"
         "opaque;transparent,1,255,0;-"},
        {"applettypepeq0,4",
         "text,appletfilename,General,File name,The applet's file name (change to create a new file).,-1,0;-"},
        {"applettypepeq1,0",
         "text,appletfilename,General,File name,The applet's file name (change to create a new file).,-1,0;-"},
    };
}

namespace {

// Values of prefix + "0", prefix + "1", ... up to the first missing key.
std::vector<std::string> numbered(const std::map<std::string, std::string>& source, const std::string& prefix) {
    std::vector<std::string> values;
    // Because the search stops at the first gap, "applettypepeq0,5" being absent ends type 0's
    // parameters at five lines.
    for (size_t j = 0;; ++j) {
        auto it = source.find(prefix + std::to_string(j));
        if (it == source.end()) return values;
        values.push_back(it->second);
    }
}

}  // namespace

kvapplettypetable appletTypesFrom(const std::map<std::string, std::string>& source) {
    kvapplettypetable table;
    // With the built-in source this gives "FLASH" and "JAVASCRIPT", in that order.
    const std::vector<std::string> names = numbered(source, "applettype");
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string n = std::to_string(i);
        // Type 0 gets four tag-configuration lines and five parameter lines; type 1 gets three and
        // one.
        table.push_back({names[i], numbered(source, "applettypetagconfiguration" + n + ","),
                         numbered(source, "applettypepeq" + n + ",")});
    }
    return table;
}
