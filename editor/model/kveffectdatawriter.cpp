/*
 * Builds the effect data text. A collector gathers lines per section tag, keyed by the tag name
 * the parser gives for each configuration number and tag index, and sections() emits them in the
 * parser's configuration order with each tag once. write walks the plan's controls family by
 * family in a fixed order; leaders of area and filelist groups first set group counts, which then
 * fix how many numbered items each member writes and the project-wide maxitems value. Text for a
 * configuration and index without a tag name is dropped.
 */
#include "editor/model/kveffectdatawriter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "editor/model/kvparameterreader.h"
#include "editor/model/kvvelumoparser.h"
#include "flash/util/CaseFolding.h"
#include "generator/kvtexttable.h"
#include "generator/kvutil.h"

namespace {

constexpr const char* crlf = "\r\n";

// Every character of text that occurs in from becomes to; the length never changes.
std::string replaced(std::string_view text, std::string_view from, char to) {
    std::string out(text);
    for (char& c : out)
        if (from.find(c) != std::string_view::npos) c = to;
    return out;
}

class collector {
public:
    // Keeps a reference, so the parser must outlive the collector.
    collector(const kvvelumoparser& tags) : tags(tags) {}

    void addToOutput(const std::string& text, int32_t number, int32_t k) {
        // Text for a number or index without a tag name is dropped silently; text for the same tag
        // accumulates in call order.
        if (const std::optional<std::string> tag = tags.getTagName(number, k)) output[*tag] += text;
    }

    // A negative tag count reads as zero, so loops over the tags then do nothing.
    int32_t count(int32_t number) const { return std::max(0, tags.numberOfTags(number)); }

    // Into every tag of the configuration, one after the other.
    template <class F>
    void perTag(int32_t number, F line) {
        // The callback is asked once per tag, so it can choose its form by tag index k.
        for (int32_t k = 0; k < count(number); ++k) addToOutput(line(k), number, k);
    }

    std::string gsLine(const std::string& name, const std::optional<std::string>& gs, int32_t number, int32_t k) const {
        // Empty when the tag does not take generator strings; an absent string writes an empty
        // value.
        return tags.useGeneratorString(number, k) ? name + "_GS=" + kveffectdatawriter::lineSafe(gs.value_or("")) + crlf
                                                  : std::string();
    }

    // Configurations with one tag only, whose flag is on: where single lines of the whole
    // project (maxitems, tree generator strings) go.
    template <class Flag>
    std::vector<int32_t> singleTagConfigurations(Flag flag) const {
        std::vector<int32_t> out;
        for (int32_t number : tags.tagsusedinthisapplet)
            if (tags.numberOfTags(number) == 1 && (tags.*flag)(number, 0)) out.push_back(number);
        return out;
    }

    int32_t& group(int32_t g, const std::string& name) {
        // Range check before indexing the fixed array of ngroups counters.
        if (g < 0 || g >= kveffectdatawriter::ngroups)
            throw kvcollecterror("The parameter \"" + name + "\" names the group " + std::to_string(g) +
                                 "; groups are numbered 0 to " + std::to_string(kveffectdatawriter::ngroups - 1));
        return groups[static_cast<std::size_t>(g)];
    }

    std::string sections() const {
        std::string out;
        std::set<std::string> written;
        for (int32_t number : tags.tagsusedinthisapplet) {
            for (int32_t k = 0; k < count(number); ++k) {
                const std::string tag = tags.getTagName(number, k).value_or("");
                // A tag shared by several configurations is written once, where it first appears;
                // a tag with no collected text still gets an empty section.
                if (!written.insert(tag).second) continue;
                auto it = output.find(tag);
                out += "<" + tag + ">" + crlf + (it == output.end() ? std::string() : it->second) + "</" + tag + ">" +
                       crlf;
            }
        }
        return out;
    }

    const kvvelumoparser& tags;
    std::map<std::string, std::string> output;
    // One counter per group holding the leader's item count minus one; zero until a leader sets
    // it.
    std::array<int32_t, kveffectdatawriter::ngroups> groups{};
};

// The items of a text area: its lines, without "|" (which separates items in the one-line form).
std::vector<std::string> areaItems(const std::string& text) {
    // Pipes become blanks first, since the single-line form joins items with "|".
    const std::string t = replaced(text, "|", ' ');
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t lf = t.find('\n'); lf != std::string::npos; lf = t.find('\n', start)) {
        items.push_back(kvparameterreader::removeEnterChars(t.substr(start, lf - start)));
        start = lf + 1;
    }
    // A trailing newline adds no empty last item, and text without a newline is one item; empty
    // text gives no items.
    if (start < t.size()) items.push_back(kvparameterreader::removeEnterChars(t.substr(start)));
    return items;
}

// The name a tree's single-line values are gathered under: the sub-parameter whose name
// (with the separator) begins the full name, so a name that itself holds the separator is
// kept whole; failing that, the full name up to its first separator.
std::string treeBase(const std::string& fullname, const kvcontrolspec& tree) {
    std::string best;
    for (const auto& sub : tree.treevalues.subparameters) {
        const std::string prefix = sub[0] + tree.separator;
        // The longest matching sub-parameter wins: with subs "a" and "a_b" and separator "_", the
        // name "a_b_c" gives "a_b".
        if (fullname.compare(0, prefix.size(), prefix) == 0 && sub[0].size() > best.size()) best = sub[0];
    }
    if (!best.empty()) return best;
    const std::size_t at = fullname.find(tree.separator);
    if (at == std::string::npos)
        throw kvcollecterror("The tree value \"" + fullname + "\" of \"" + tree.name + "\" lacks the separator \"" +
                             tree.separator + "\"");
    return fullname.substr(0, at);
}

}  // namespace

std::string kveffectdatawriter::lineSafe(std::string_view value) {
    // The explicit length 3 puts the NUL byte into the set of replaced characters.
    return replaced(value, std::string_view("\r\n\0", 3), ' ');
}

std::string kveffectdatawriter::colorText(int32_t color, bool hex) {
    // Only the low 24 bits are written: -1 becomes ffffff in hex or 16777215 in decimal.
    const unsigned c = static_cast<unsigned>(color) & 0xFFFFFFu;
    char digits[16];
    // Sixteen bytes hold the longest result, eight decimal digits plus the terminator.
    std::snprintf(digits, sizeof digits, hex ? "%06x" : "%u", c);
    return digits;
}

std::string kveffectdatawriter::write(const kvvelumoparser& tags, const kvprojectplan& plan, int64_t created) {
    collector out(tags);
    // Controls of one kind in plan order, as pointers into plan.controls.
    const auto family = [&plan](kvcontrolspec::family f) {
        std::vector<const kvcontrolspec*> list;
        for (const kvcontrolspec& c : plan.controls)
            if (c.kind == f) list.push_back(&c);
        return list;
    };
    const auto simple = [&out](const std::string& name, const std::string& value, int32_t number,
                               const std::optional<std::string>& gs) {
        // Each tag gets name=value followed by the optional _GS line.
        out.perTag(number,
                   [&](int32_t k) { return name + "=" + lineSafe(value) + crlf + out.gsLine(name, gs, number, k); });
    };

    // The header lines go to configuration -1, tag 0.
    out.addToOutput("appletname=" + lineSafe(plan.appletname) + crlf + "applettype=" + lineSafe(tags.applettype) +
                        crlf + "created=" + std::to_string(created) + crlf,
                    -1, 0);

    for (const kvcontrolspec* c : family(kvcontrolspec::field))
        simple(c->name, c->text, c->generator, c->generatorstring);
    for (const auto& c : plan.constants) simple(c.name, c.value, c.generator, c.generatorstring);
    for (const kvcontrolspec* c : family(kvcontrolspec::filefield))
        simple(c->name, c->text, c->generator, c->generatorstring);

    for (const kvcontrolspec* c : family(kvcontrolspec::area)) {
        if (!c->leader) continue;
        const std::string trimmed = kvparameterreader::removeEnterCharsFromEnd(c->text);
        // A leader's value is its newline count after trailing line ends are trimmed: three lines
        // give 2, the item count minus one.
        out.group(c->group, c->name) = static_cast<int32_t>(std::count(trimmed.begin(), trimmed.end(), '\n'));
    }
    // Filelist leaders count their non-empty rows minus one, so an empty list gives -1.
    for (const kvcontrolspec* c : family(kvcontrolspec::filelist))
        if (c->leader)
            out.group(c->group, c->name) =
                static_cast<int32_t>(
                    std::count_if(c->items.begin(), c->items.end(), [](const std::string& r) { return !r.empty(); })) -
                1;
    if (plan.maxitemsname) {
        // The largest group value, floored at 0, plus one: group values 2 and 4 give maxitems=5.
        const int32_t m = std::max(0, *std::max_element(out.groups.begin(), out.groups.end()));
        for (int32_t number : out.singleTagConfigurations(&kvvelumoparser::useMaxitems))
            out.addToOutput(*plan.maxitemsname + "=" + std::to_string(m + 1) + crlf, number, 0);
    }

    for (const kvcontrolspec* c : family(kvcontrolspec::area)) {
        // Every member writes as many items as its group's leader: a stored 2 means 3 items.
        const int32_t n = std::max(0, out.group(c->group, c->name) + 1);
        const int32_t g = c->generator;
        out.perTag(g, [&](int32_t k) {
            // Single-line tags open a name= line here; multiline tags get only the _GS line.
            return out.gsLine(c->name, c->generatorstring, g, k) + (tags.isareamultiline(g, k) ? "" : c->name + "=");
        });
        const std::vector<std::string> items = areaItems(c->text);
        int32_t i = 0;
        // Items beyond the group's count are cut; missing ones are padded below with empty
        // entries.
        for (; i < n && static_cast<std::size_t>(i) < items.size(); ++i)
            out.perTag(g, [&](int32_t k) {
                const std::string& item = items[static_cast<std::size_t>(i)];
                // Multiline tags get one numbered line per item; single-line tags append item| to
                // the open line.
                return tags.isareamultiline(g, k) ? c->name + std::to_string(i) + "=" + item + crlf : item + "|";
            });
        for (; i < n; ++i)
            out.perTag(g, [&](int32_t k) {
                return tags.isareamultiline(g, k) ? c->name + std::to_string(i) + "=" + crlf : std::string(" |");
            });
        // Ends the open line of the single-line form.
        out.perTag(g, [&](int32_t k) { return tags.isareamultiline(g, k) ? std::string() : std::string(crlf); });
    }

    for (const kvcontrolspec* c : family(kvcontrolspec::book)) {
        const int32_t g = c->generator;
        out.perTag(g, [&](int32_t k) { return out.gsLine(c->name, c->generatorstring, g, k) + c->name + "="; });
        for (const std::string& page : c->items) {
            if (page.empty()) continue;
            // Pipes and braces are blanked so that CR and LF can stand as "{" and "}" without
            // clashing with real text.
            std::string p = replaced(page, "|{}", ' ');
            // CR becomes "{" and LF becomes "}", so a CRLF is written as "{}".
            for (char& ch : p) ch = ch == '\r' ? '{' : ch == '\n' ? '}' : ch;
            out.perTag(g, [&](int32_t) { return lineSafe(p) + "|"; });
        }
        out.perTag(g, [](int32_t) { return std::string(crlf); });
    }

    for (const kvcontrolspec* c : family(kvcontrolspec::filelist)) {
        const int32_t g = c->generator;
        // No floor at 0 here: a group value of -1 gives n = 0 and only the _GS line is written.
        const int32_t n = out.group(c->group, c->name) + 1;
        // Filelists write their _GS line to every tag, without asking useGeneratorString.
        out.perTag(g, [&](int32_t) { return c->name + "_GS=" + lineSafe(c->generatorstring.value_or("")) + crlf; });
        // Empty rows are skipped before counting, so a gap in the list does not push the rows
        // after it out of the group's count.
        int32_t i = 0;
        // Rows stop once the group's count is reached, even when more remain.
        for (const std::string& row : c->items) {
            if (i >= n) break;
            if (row.empty()) continue;
            out.perTag(g, [&](int32_t) { return c->name + std::to_string(i) + "=" + lineSafe(row) + crlf; });
            ++i;
        }
        for (; i < n; ++i) out.perTag(g, [&](int32_t) { return c->name + std::to_string(i) + "=" + crlf; });
    }

    for (const kvcontrolspec* c : family(kvcontrolspec::selection)) {
        const int32_t g = c->generator;
        // A non-zero selection type writes the chosen text; zero writes the selected number.
        const std::string value = c->selectiontype != 0 ? lineSafe(c->text) : std::to_string(c->number);
        out.perTag(
            g, [&](int32_t k) { return c->name + "=" + value + crlf + out.gsLine(c->name, c->generatorstring, g, k); });
    }

    for (const kvcontrolspec* c : family(kvcontrolspec::color)) {
        const int32_t g = c->generator;
        out.perTag(g, [&](int32_t k) {
            return out.gsLine(c->name, c->generatorstring, g, k) + c->name + "=" +
                   colorText(c->number, tags.useHexColorOutput(g, k)) + crlf;
        });
        // The name is compared without regard to case.
        if (!flash::equalsIgnoreLatin1Case(c->name, "backgroundcolor")) continue;
        // Every section but APPLETINFO gets one background colour line, in its own form.
        std::set<std::string> marked;
        // Tags that already hold this control's line are marked so they get no second one.
        for (int32_t k = 0; k < out.count(g); ++k) marked.insert(tags.getTagName(g, k).value_or(""));
        for (int32_t number : tags.tagsusedinthisapplet) {
            // Configuration -1, where the header lines go, is skipped.
            if (number == -1) continue;
            for (int32_t k = 0; k < out.count(number); ++k) {
                if (!marked.insert(tags.getTagName(number, k).value_or("")).second) continue;
                out.addToOutput("backgroundcolor=" + colorText(c->number, tags.useHexColorOutput(number, k)) + crlf,
                                number, k);
            }
        }
    }

    for (const kvcontrolspec* c : family(kvcontrolspec::box))
        out.perTag(c->generator, [&](int32_t) { return c->name + "=" + (c->checked ? "1" : "0") + crlf; });

    for (const kvcontrolspec* c : family(kvcontrolspec::tree)) {
        const kvtreeparameters& p = c->treevalues;
        // Each sub-parameter's generator string goes to every single-tag configuration that wants
        // generator strings.
        for (const auto& sub : p.subparameters)
            for (int32_t number : out.singleTagConfigurations(&kvvelumoparser::useGeneratorString))
                out.addToOutput(sub[0] + "_GS=" + lineSafe(sub[1]) + crlf, number, 0);
        kvtexttable<std::string> lines;
        std::optional<int32_t> singleline;
        for (std::size_t i = 0; i < p.names.size() && i < p.values.size() && i < p.generators.size(); ++i) {
            const int32_t g = p.generators[i];
            // Multiline generators get one name=value line per value; only tag 0 is asked.
            if (tags.ismultiline(g, 0)) {
                out.addToOutput(p.names[i] + "=" + lineSafe(p.values[i]) + crlf, g, 0);
                continue;
            }
            const std::string base = treeBase(p.names[i], *c);
            if (!lines.contains(base)) lines.put(base, base + "=");
            *lines.get(base) += p.names[i] + "|" + lineSafe(replaced(p.values[i], "|", ' ')) + "|";
            // All gathered single lines go to the last single-line generator seen.
            singleline = g;
        }
        if (singleline)
            for (const auto& [base, line] : lines) out.addToOutput(line + crlf, *singleline, 0);
    }

    return out.sections();
}
