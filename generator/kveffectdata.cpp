/*
 * Splits effect data text into four name/value stores by tracking which marker-delimited sections
 * are open, and answers lookups across those stores. setBuffer replaces NUL bytes into buffer,
 * clears the log and calls parseParameters. parseParameters rebuilds every table and list from
 * empty, logs each line, and lets each line either toggle a section flag or be parsed by
 * parseParameterLine into the table and file-order list of the first open section. Script lines
 * first lose their statement syntax, and non-indexed script values feed the font measure buffer,
 * which persists across parses. embeddedBlock separately cuts the stored copy out of raw text,
 * joining pieces split at NUL seams.
 */
#include "generator/kveffectdata.h"

#include "flash/api/action/ActionWriter.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/Util.h"
#include "generator/kvutil.h"

namespace {

// The values index the open flags and the tables and lists arrays in parseParameters; SectionCount
// also serves there as "no section".
enum Section { Script, Html, Generated, AppletInfo, SectionCount };

struct Marker {
    std::string_view text;
    Section section;
    // True for an opening marker, false for a closing one; the section's flag is set to this
    // value.
    bool opens;
};

// Tested in this order; "<HTMLGENERATOR>" does not begin with "<HTML>", so the two never clash.
constexpr Marker markers[] = {
    {"<APPLETINFO>", AppletInfo, true},
    {"</APPLETINFO>", AppletInfo, false},
    {"<ACTIONSCRIPT>", Script, true},
    {"</ACTIONSCRIPT>", Script, false},
    {"<JAVASCRIPT>", Script, true},
    {"</JAVASCRIPT>", Script, false},
    {"<GENERATED>", Generated, true},
    {"</GENERATED>", Generated, false},
    {"<HTMLGENERATOR>", Generated, true},
    {"</HTMLGENERATOR>", Generated, false},
    {"<HTML>", Html, true},
    {"</HTML>", Html, false},
};

// Every byte up to and including space counts as blank, so tabs and other control bytes are
// trimmed too; the cast keeps Latin-1 bytes above 0x7F, negative as signed char, from counting as
// blank.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

std::string_view trimStart(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    return s;
}

// Case-blind test for a word at the start of s that is followed by a blank (or, with
// endOk, by nothing), so "var x" and "new Array" match but "various" and "newsletter" do not.
bool startsWithWord(std::string_view s, std::string_view word, bool endOk = false) {
    if (s.size() < word.size()) return false;
    // Only s is folded, so word must be given in lower case.
    for (std::size_t i = 0; i < word.size(); ++i)
        if (flash::latin1Lower(s[i]) != word[i]) return false;
    // For an exact match endOk decides: startsWithWord("var", "var") is false unless endOk is set.
    return s.size() == word.size() ? endOk : isBlank(s[word.size()]);
}

// A script declaration of an empty list, "name = new Array(...)", which is no parameter. Only
// a value that is itself such an expression counts: a text that merely speaks of a new array
// is a value like any other.
bool isArrayDeclaration(std::string_view text) {
    // Tracing "list = new Array(3)": the value trims to "new Array(3)", "new" matches as a word,
    // "Array" matches case-blind and the rest starts with '(', so true; "x = new Arrays" leaves
    // "s" and gives false.
    const auto eq = text.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view value = trimStart(text.substr(eq + 1));
    if (!startsWithWord(value, "new")) return false;
    // Drops the three letters of "new"; trimStart then takes the blank that startsWithWord
    // required.
    value = trimStart(value.substr(3));
    constexpr std::string_view array = "array";
    if (value.size() < array.size() || flash::latin1LowerCase(value.substr(0, array.size())) != array) return false;
    value = trimStart(value.substr(array.size()));
    // Nothing after "array", an argument list, or a statement end all count.
    return value.empty() || value.front() == '(' || value.front() == ';';
}

}  // namespace

// NUL is replaced rather than removed, so the text keeps its length and offsets.
std::string kveffectdata::withoutNul(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\0') c = ' ';
    return out;
}

void kveffectdata::setBuffer(std::string_view text) {
    buffer = withoutNul(text);
    // The log restarts with each buffer; parseParameters then appends one line per input line.
    log.clear();
    // The cleaned copy is parsed; a kveffectdataerror leaves the stores partly filled and
    // propagates.
    parseParameters(buffer);
}

void kveffectdata::parseParameters(std::string_view text) {
    table* tables[SectionCount] = {&actionscriptparameters, &htmlparameters, &generatedparameters,
                                   &appletinfoparameters};
    list* lists[SectionCount] = {&actionscriptparameters_asvector, &htmlparameters_asvector,
                                 &generatedparameters_asvector, &appletinfoparameters_asvector};
    // All four stores are emptied first, so a reparse never mixes in old values.
    for (int s = 0; s < SectionCount; ++s) {
        *tables[s] = table();
        *lists[s] = list();
    }
    // All sections start closed, so lines before any opening marker are skipped.
    bool open[SectionCount] = {};

    for (const std::string& line : kvutil::tokenize(text, "\r\n")) {
        // Every line is logged, markers and skipped lines included.
        log += "log : Parsing line : ";
        log += line;
        log += "\r\n";

        bool isMarker = false;
        for (const Marker& m : markers) {
            // Markers count only at the very start of the line, without leading blanks and in
            // upper case; text after a marker on the same line is ignored.
            if (line.starts_with(m.text)) {
                // A closing marker closes its section whichever marker opened it, so
                // "</JAVASCRIPT>" closes a block opened by "<ACTIONSCRIPT>".
                open[m.section] = m.opens;
                isMarker = true;
                break;
            }
        }
        if (isMarker) continue;

        // Sections may overlap; a line goes to the first open one in this order.
        Section section = SectionCount;
        for (Section s : {Script, Html, Generated, AppletInfo}) {
            if (open[s]) {
                section = s;
                break;
            }
        }
        if (section == SectionCount) continue;

        std::optional<kvparameter> parameter;
        bool indexed = false;
        if (section != Script) {
            parameter = parseParameterLine(line);
        } else {
            // Script lines may be written as script statements: "var name = value;" and
            // "name[3] = value;". Only that syntax is undone; values are never touched.
            std::string_view statement = trimStart(line);
            // Only a whole word "var" is removed, so a name like "variable" keeps its letters.
            if (startsWithWord(statement, "var")) statement.remove_prefix(3);
            statement = flash::Util::trim(statement);
            // Array declarations are dropped before the "=" test.
            if (isArrayDeclaration(statement)) continue;
            const auto eq = statement.find('=');
            if (eq == std::string_view::npos) continue;

            std::string text(statement);
            const std::string_view name = statement.substr(0, eq);
            // Only brackets in the name part count, the first '[' and first ']'; "name[3] = v;"
            // becomes "name3 = v;", whose name is "name3 " with its blank before "=". With only
            // one bracket nothing changes.
            const auto bra = name.find('['), ket = name.find(']');
            if (bra != std::string_view::npos && ket != std::string_view::npos) {
                // Throwing ends the whole parse; stored lines stay.
                if (ket < bra) throw kveffectdataerror("misplaced ']' in the name of: " + line);
                text = std::string(statement.substr(0, bra)) + std::string(statement.substr(bra + 1, ket - bra - 1)) +
                       std::string(statement.substr(ket + 1));
                // Indexed entries add nothing to the font measure buffer.
                indexed = true;
            }
            parameter = parseParameterLine(text);
        }
        if (!parameter) continue;

        // The table keeps the latest value per name; the list keeps every occurrence in file
        // order.
        tables[section]->put(parameter->name, parameter->value);
        lists[section]->push_back(*parameter);
        if (section == Script && !indexed) addToFontMeasureBuffer(parameter->value);
    }
}

std::optional<kvparameter> kveffectdata::parseParameterLine(std::string_view line) {
    // The "=" test comes before trimming; the position is found again after trimming shifts the
    // offsets.
    if (line.find('=') == std::string_view::npos) return std::nullopt;
    line = flash::Util::trim(line);
    // Only one ";" goes, so "a=b;;" keeps the value "b;".
    if (line.ends_with(';')) line.remove_suffix(1);
    const auto eq = line.find('=');
    // The first "=" splits, so "a=b=c" gives name "a" and value "b=c".
    return kvparameter{std::string(line.substr(0, eq)), removeQuotes(line.substr(eq + 1))};
}

// Every double quote anywhere in the value is dropped, not only enclosing ones; single quotes
// stay.
std::string kveffectdata::removeQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '"') out += c;
    return out;
}

namespace {
std::optional<std::string> lookup(const kveffectdata::table& t, std::string_view name) {
    if (const std::string* v = t.get(name)) return *v;
    return std::nullopt;
}
}  // namespace

std::optional<std::string> kveffectdata::getStringParameter(std::string_view name) const {
    // Generated and APPLETINFO values shadow HTML ones, and the script table shadows all three.
    for (const table* t : {&actionscriptparameters, &generatedparameters, &appletinfoparameters, &htmlparameters})
        if (const std::string* v = t->get(name)) return *v;
    return std::nullopt;
}

std::optional<std::string> kveffectdata::getHTMLParameter(std::string_view name) const {
    return lookup(htmlparameters, name);
}

std::optional<std::string> kveffectdata::getGeneratedParameter(std::string_view name) const {
    return lookup(generatedparameters, name);
}

std::optional<std::string> kveffectdata::getGeneratorParameter(const std::optional<std::string>& text, int k) {
    // A missing descriptor or a negative index gives no text.
    if (!text || k < 0) return std::nullopt;
    std::vector<std::string> fields = kvutil::tokenize(*text, ";");
    if (static_cast<std::size_t>(k) >= fields.size()) return std::nullopt;
    return std::move(fields[static_cast<std::size_t>(k)]);
}

kveffectdata::treeparameters kveffectdata::getStringParameterForTrees(std::string_view prefix) const {
    const std::string descriptor = std::string(prefix) + "_GS";
    treeparameters found;
    for (const list* l : {&actionscriptparameters_asvector, &generatedparameters_asvector}) {
        for (const kvparameter& p : *l) {
            // The prefix match is case-sensitive while the exclusion is case-blind: for prefix
            // "tree", "TREE_gs" is dropped but "tree_GS2" and "treeA" are kept.
            if (p.name.starts_with(prefix) && !flash::equalsIgnoreLatin1Case(p.name, descriptor)) {
                found.names.push_back(p.name);
                found.values.push_back(p.value);
            }
        }
        // The generated list is searched only when the script list yielded nothing, so results
        // never mix the two lists.
        if (!found.names.empty()) break;
    }
    return found;
}

void kveffectdata::addToFontMeasureBuffer(std::string_view text) {
    for (char c : text) {
        // The first character creates the string, so an empty value leaves it without text; later
        // characters are added only once.
        if (!fontmeasurebuffer)
            fontmeasurebuffer.emplace(1, c);
        else if (fontmeasurebuffer->find(c) == std::string::npos)
            *fontmeasurebuffer += c;
    }
}

bool kveffectdata::checkBareName(std::string_view what, std::string_view value) {
    // An accepted name leaves the log untouched.
    if (kvutil::isBareFileName(value)) return true;
    std::string shown(value);
    for (char& c : shown)
        if (kvutil::isControlChar(static_cast<unsigned char>(c))) c = '?';
    log += "log : Error, ";
    log += what;
    log += " is not a plain file name : ";
    log += shown;
    log += "\r\n";
    return false;
}

namespace {

// The text as one piece where a movie's long text was pushed in pieces.
std::string withoutSeams(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        // Copies up to each NUL; textSeamAt gives the length of a seam starting at that NUL, or 0
        // when the NUL is no seam.
        const std::size_t nul = text.find('\0', at);
        if (nul == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        const std::size_t seam = flash::ActionWriter::textSeamAt(text, nul);
        // A seam is skipped whole, a lone NUL is kept: with a seam of 5 bytes at offset 10, bytes
        // 0 to 9 are copied and copying resumes at 15.
        out.append(text.substr(at, nul - at + (seam == 0 ? 1 : 0)));
        at = nul + (seam == 0 ? 1 : seam);
    }
    return out;
}

}  // namespace

std::optional<std::string> kveffectdata::embeddedBlock(std::string_view text, std::string_view endMarker) {
    // The start is the first "<APPLETINFO>" anywhere in the text, not only at a line start.
    const auto start = text.find("<APPLETINFO>");
    if (start == std::string_view::npos || endMarker.empty()) return std::nullopt;
    // Seams are removed before searching, so a marker split across two pieces is still found.
    const std::string joined = withoutSeams(text.substr(start));
    for (auto at = joined.find(endMarker); at != std::string::npos; at = joined.find(endMarker, at + 1)) {
        // Occurrences not preceded by CR or LF are passed over, including one at offset 0; the
        // result ends with the marker itself.
        if (at > 0 && (joined[at - 1] == '\r' || joined[at - 1] == '\n'))
            return joined.substr(0, at + endMarker.size());
    }
    return std::nullopt;
}
