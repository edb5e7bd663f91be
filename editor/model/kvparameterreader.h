#pragma once
// The editor's own reader of effect data: every section of the text, whatever its name, into
// a table of its own, so that a project's controls can be filled with the values it was saved
// with. It differs from the generator's reader: no script-line rules, any section name, and
// sections are looked up by the tag names of the current applet type.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editor/model/kvtreefieldmodel.h"
#include "generator/kvtexttable.h"

class kvvelumoparser;

// Effect data the editor cannot read; the project it came with is refused.
class kveffectdatareaderror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class kvparameterreader {
public:
    using section = kvtexttable<std::string>;

    // Section name -> (name -> value), both in the shared table order.
    kvtexttable<section> allparameters;

    // Replaces `allparameters` with the sections of the text. Prints every pair read as
    // "name = value". A closing line while no section is open raises kveffectdatareaderror.
    void parseParameters(std::string_view text);

    // name=value of one line as the generator splits it; nothing without "=".
    static std::optional<std::pair<std::string, std::string>> parseParameterLine(std::string_view line);
    static std::string removeQuotes(std::string_view text);

    // The value in the first section (in table order) that holds the name.
    std::optional<std::string> getStringParameter(std::string_view name) const;
    // The value in the section that tag k of the configuration names.
    std::optional<std::string> getStringParameter(const kvvelumoparser& tags, int32_t number, int32_t k,
                                                  std::string_view name) const;
    // name0, name1, ... up to the first missing index, from the first section holding name0.
    kvtreevalues getStringParameters(std::string_view name) const;
    // The stored values of one tree sub-parameter: one line per node value where the
    // configuration's first tag writes trees so, else the "|"-joined pairs of every section; a
    // line with a name left without its value keeps the pairs before it.
    kvtreevalues getStringParameterForTrees(const kvvelumoparser& tags, std::string_view name, int32_t number) const;

    static std::string removeEnterChars(std::string_view text);
    // Trailing CR and LF go while the text is longer than one character.
    static std::string removeEnterCharsFromEnd(std::string_view text);
};
