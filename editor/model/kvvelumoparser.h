#pragma once
// The two small languages that describe an effect to the editor: parameter definitions
// ("{kind,name,section,label,info,...}" blocks, the type's built-in lines followed by the
// effect's .peq file) and the applet type's tag configuration lines (which effect data
// sections a value of a configuration number goes to, and in which form).
//
// Plain code without widgets; the editor panel inherits it, so these are its methods.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/kvvelumoobject.h"

// One applet type of the shell's applet-type table.
struct kvapplettype {
    std::string name;                           // "FLASH", "JAVASCRIPT"
    std::vector<std::string> tagconfiguration;  // tag configuration lines
    std::vector<std::string> peqlines;          // built-in definitions, without braces
};
using kvapplettypetable = std::vector<kvapplettype>;

// A malformed definition text or tag configuration line.
class kvdefinitionerror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class kvvelumoparser {
public:
    // The line every type's configuration list starts with: the editor's own section.
    static constexpr const char* appletinfoline = "APPLETINFO,-1,s,i,n,n,m";

    // [tag, f0, f1, f2, f3, f4] for one tag of one configuration line.
    using tagentry = std::array<std::string, 6>;

    std::string applettype;  // set with every project

    // Keyed by the configuration number's text as written in its line ("255", "-1").
    std::map<std::string, std::vector<tagentry>> applettypetags;
    std::vector<int32_t> tagsusedinthisapplet;
    std::vector<std::string> applettypepeqlines;

    // Rebuilds the tag table for `applettype`. Puts the APPLETINFO line at the head of every
    // type's list in the table (once), so the table is changed in place.
    void parseAppletConfiguration(kvapplettypetable& table);

    // Parses the type's built-in definitions followed by the effect's definitions text.
    kvvelumoobject parsePEQScriptFile(std::string_view text) const;

    static std::vector<kvdefinition> getConfigurationParameters(std::string_view text);

    int32_t numberOfTags(int32_t number) const;
    std::optional<std::string> getTagName(int32_t number, int32_t k) const;
    bool ismultiline(int32_t number, int32_t k) const { return flag(number, k, 1, "m"); }
    bool useHexColorOutput(int32_t number, int32_t k) const { return flag(number, k, 2, "h"); }
    bool useGeneratorString(int32_t number, int32_t k) const { return flag(number, k, 3, "s"); }
    bool useMaxitems(int32_t number, int32_t k) const { return flag(number, k, 4, "m"); }
    bool isareamultiline(int32_t number, int32_t k) const { return flag(number, k, 5, "m"); }

    // The text as a whole integer in the radix; anything else (blanks, a sign "+", out of
    // range) is 0, as the shared number helpers read it.
    static int32_t getInteger(std::string_view text, int radix = 10);

private:
    const tagentry* entry(int32_t number, int32_t k) const;
    bool flag(int32_t number, int32_t k, int column, std::string_view on) const;
};
