#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "generator/kvtexttable.h"

// One name=value line of effect data, as stored in the file-order lists.
struct kvparameter {
    std::string name;
    std::string value;
    bool operator==(const kvparameter&) const = default;
};

// A script line whose name holds "]" before "[": the parse stops there, keeping what it had.
class kveffectdataerror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Effect data: the CR LF text that describes one effect instance, split into its four value
// stores. The generator (kvgenerate) is built on this class; the shell uses it alone to read
// values out of saved files (setBuffer, then the lookups).
//
// Effect data is outside input: it comes inside .swf, .js and .prm files that users open and
// e-mail. Parsing never fails except as stated for parseParameters, and nothing in it decides a
// path; names that become paths go through checkBareName first.
class kveffectdata {
public:
    using table = kvtexttable<std::string>;
    using list = std::vector<kvparameter>;

    // The effect data with NUL replaced by blank: the source of the embedded copy.
    std::string buffer;
    // The generator log: lines "log : ..." ending in CR LF.
    std::string log;

    // Each store is a table (a later line with the same name replaces the value, keeping its
    // place; enumeration order as kvtexttable) and a list in file order with duplicates kept.
    table actionscriptparameters;  // ACTIONSCRIPT and JAVASCRIPT sections
    list actionscriptparameters_asvector;
    table generatedparameters;  // GENERATED and HTMLGENERATOR sections
    list generatedparameters_asvector;
    table htmlparameters;  // HTML section
    list htmlparameters_asvector;
    table appletinfoparameters;  // APPLETINFO section
    list appletinfoparameters_asvector;

    // The distinct characters, in order of first appearance, that an embedded font may have to
    // draw; no text until the first character is added. A new parse does not clear it.
    std::optional<std::string> fontmeasurebuffer;

    // Cleans the text into `buffer`, starts a fresh log and parses. The parse failure of
    // parseParameters reaches the caller.
    void setBuffer(std::string_view text);

    // Fills the four stores from fresh, empty ones. Throws kveffectdataerror for a script line
    // whose name holds "]" before "["; the stores keep the lines before it.
    void parseParameters(std::string_view text);

    // name=value: the trimmed line without one trailing ";", split at the first "=", quotes
    // removed from the value; no "=" gives no result. Name and value are not trimmed further.
    static std::optional<kvparameter> parseParameterLine(std::string_view line);

    static std::string removeQuotes(std::string_view text);

    // Script, generated, APPLETINFO and HTML tables, the first that holds the name.
    std::optional<std::string> getStringParameter(std::string_view name) const;
    std::optional<std::string> getHTMLParameter(std::string_view name) const;
    std::optional<std::string> getGeneratedParameter(std::string_view name) const;

    // Field k (from 0) of a ";"-separated descriptor as kvutil::tokenize splits it; no text when
    // there are k or fewer fields.
    static std::optional<std::string> getGeneratorParameter(const std::optional<std::string>& text, int k);

    struct treeparameters {
        std::vector<std::string> names;
        std::vector<std::string> values;
    };
    // Script list entries (file order) whose name begins with the prefix, except prefix + "_GS"
    // in any case; when there are none, the same from the generated list.
    treeparameters getStringParameterForTrees(std::string_view prefix) const;

    void addToFontMeasureBuffer(std::string_view text);

    // True when the value is a bare file name (kvutil::isBareFileName). Otherwise appends
    // "log : Error, <what> is not a plain file name : <value>" to the log, control characters
    // shown as "?", and answers false; the caller then refuses the value.
    bool checkBareName(std::string_view what, std::string_view value);

    // The text with every NUL replaced by a blank.
    static std::string withoutNul(std::string_view text);

    // The embedded copy: from the first "<APPLETINFO>" through the end marker ("</GENERATED>" for
    // movies, "</HTMLGENERATOR>" for scripts) that begins a line after it, as the parser only
    // takes a marker at a line start: a value that happens to hold the marker's text can then
    // neither cut the copy short nor end it. No text when either end is missing. A copy too long
    // for one action string stands in a movie as pieces joined by the movie; the bytes between
    // two pieces (a terminating NUL, which effect data never holds, then an optional StringAdd
    // and a push header) are left out, so the copy reads back whole.
    static std::optional<std::string> embeddedBlock(std::string_view text, std::string_view endMarker);
};
