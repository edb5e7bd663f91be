/*
 * Turns parsed parameter definitions and the values of a saved file into a kvprojectplan. build
 * checks the sections, then drives an anonymous planner through the parameter families in a fixed
 * order. Each family method makes a spec with labelled, reads its stored value into text, number,
 * checked or items, and hands it to add, which asks the page grid for a cell and marks the spec
 * unshown when it gets none. Tree data is checked by building a tree model without a widget, so
 * bad data throws before the plan is returned. The remaining functions answer questions about one
 * spec or the finished plan.
 */
#include "editor/model/kvprojectplan.h"

#include <algorithm>
#include <cstdio>

#include "editor/model/kvimagetreemodel.h"
#include "editor/model/kvparameterreader.h"
#include "editor/model/kvvelumoparser.h"
#include "flash/util/CaseFolding.h"
#include "generator/kvdescriptor.h"
#include "generator/kvutil.h"

namespace {

// Joins with CR LF between items, and after the last one too when trailing is set: {"a","b"} gives
// "a\r\nb", or "a\r\nb\r\n" with trailing. No items give "".
std::string joinedLines(const std::vector<std::string>& items, bool trailing) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        out += items[i];
        if (trailing || i + 1 < items.size()) out += "\r\n";
    }
    return out;
}

// A book page is one piece of the "|"-joined value, with its line breaks carried as "{" (CR)
// and "}" (LF).
std::vector<std::string> bookPagesFromLine(const std::string& line) {
    // Each '{' becomes CR and each '}' becomes LF in every piece, so "x{}y|z" gives the pages
    // "x\r\ny" and "z".
    std::vector<std::string> pages = kvutil::tokenize(line, "|");
    for (std::string& page : pages)
        for (char& c : page) c = c == '{' ? '\r' : c == '}' ? '\n' : c;
    return pages;
}

// The colour as the configuration's first tag writes it: six hexadecimal digits, or a decimal
// number that is read as the hexadecimal digits of its 32 bits.
int32_t storedColor(const std::optional<std::string>& value, bool hex) {
    // The decimal path prints the read number as hex digits and reads them back in base 16. For
    // example, "16711680" becomes "ff0000" and then 0xFF0000.
    if (hex) return kvutil::getInteger(value, 16);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(kvutil::getInteger(value, 10)));
    return kvutil::getInteger(std::string(digits), 16);
}

// Shared by one build call. Every family method appends to plan.controls through add, and the one
// grid is filled in the order the methods are called.
class planner {
public:
    planner(const kvvelumoobject& o, const kvparameterreader& v, const kvvelumoparser& t, kvprojectplan& p, int w,
            int h)
        : o(o), values(v), tags(t), plan(p), grid(w, h) {}

    void colors() {
        for (std::size_t i = 0; i < o.colors.size(); ++i) {
            // Colours marked as several items get no control here.
            if (o.severalitemscolor[i]) continue;
            kvcontrolspec c =
                labelled(kvcontrolspec::color, o.colors[i], o.colortexts[i], o.colorsinfo[i], o.colorsections[i]);
            c.generator = o.colorgenerators[i];
            c.generatorstring = o.colorgeneratorstrings[i];
            // The stored colour is looked up through the tags with the generator and index 0. The
            // tags also decide whether the text is hex or decimal.
            c.number = storedColor(values.getStringParameter(tags, c.generator, 0, c.name),
                                   tags.useHexColorOutput(c.generator, 0));
            add(std::move(c), kvpagegrid::single);
        }
    }

    void trees() {
        for (std::size_t i = 0; i < o.trees.size(); ++i) {
            kvcontrolspec c =
                labelled(kvcontrolspec::tree, o.trees[i], o.treetexts[i], o.treeinfo[i], o.treesections[i]);
            c.separator = o.treeseparators[i];
            c.base = o.treebases[i];
            for (const kvdefinition& d : o.treesubtypes[i]) {
                // Definitions of an unknown kind come back empty and are skipped, so the tree does
                // not register them.
                std::optional<kvtreesubparameter> s = subparameter(d);
                if (!s) continue;
                s->stored = values.getStringParameterForTrees(tags, s->name, s->generator);
                c.subparameters.push_back(std::move(*s));
            }
            // Stored values the tree cannot take refuse the project here, before any widget
            // exists. A tree without a leader has no nodes and says so when its field is built.
            const bool led = std::any_of(c.subparameters.begin(), c.subparameters.end(), [](const auto& s) {
                return (s.kind == kvtreefieldmodel::text || s.kind == kvtreefieldmodel::file) &&
                       flash::equalsIgnoreLatin1Case(s.leader, "1");
            });
            if (led) {
                // Building the values runs the whole tree model (registration, node walk, reading
                // back), so its errors throw here.
                c.treevalues = kvtreevaluesOf(c);
            } else {
                kvimagetreemodel items;
                // This model exists only for the check. Its constructor refuses an empty
                // separator, and each registration refuses stored names and values of unequal
                // counts.
                kvtreefieldmodel check(items, c.separator, c.base);
                registerSubparameters(check, c);
            }
            add(std::move(c), kvpagegrid::tree);
        }
    }

    void fonts() {
        for (std::size_t i = 0; i < o.fonts.size(); ++i)
            add(labelled(kvcontrolspec::choice, o.fonts[i], o.fonttexts[i], o.fontsinfo[i], o.fontsections[i]),
                kvpagegrid::single);
    }

    void numbers(const std::vector<std::string>& names, const std::vector<std::string>& sections,
                 const std::vector<std::string>& labels, const std::vector<std::string>& infos,
                 const std::vector<bool>& several, const std::vector<int32_t>& groups, const std::vector<bool>& leaders,
                 const std::vector<int32_t>& generators, const std::vector<std::string>& generatorstrings) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            // The several-items flag makes an area, with group, leader and joined lines. Otherwise
            // the spec is a single-line field.
            const bool isArea = several[i];
            kvcontrolspec c = labelled(isArea ? kvcontrolspec::area : kvcontrolspec::field, names[i], labels[i],
                                       infos[i], sections[i]);
            c.generator = generators[i];
            c.generatorstring = generatorstrings[i];
            if (isArea) {
                c.group = groups[i];
                c.leader = leaders[i];
                // Items after the last real one are the padding a follower of a longer group
                // was written with: they are not read as lines, so writing again pads the
                // same way instead of adding them to the text.
                const bool multiline = tags.isareamultiline(c.generator, 0);
                std::vector<std::string> items =
                    multiline ? values.getStringParameters(c.name).values
                              : kvutil::tokenize(values.getStringParameter(c.name).value_or(""), "|");
                const std::string padding = multiline ? "" : " ";
                while (!items.empty() && items.back() == padding) items.pop_back();
                // Only multiline text gets a CR LF after its last line.
                c.text = joinedLines(items, multiline);
                add(std::move(c), kvpagegrid::area);
            } else {
                c.text = values.getStringParameter(c.name).value_or("");
                add(std::move(c), kvpagegrid::single);
            }
        }
    }

    void conditions() {
        for (std::size_t i = 0; i < o.conditions.size(); ++i) {
            kvcontrolspec c = labelled(kvcontrolspec::box, o.conditions[i], o.conditiontexts[i], o.conditionsinfo[i],
                                       o.conditionsections[i]);
            c.generator = o.conditiongenerators[i];
            const std::string v = values.getStringParameter(c.name).value_or("");
            // Only a value whose first character is '1' checks the box. An empty or missing value
            // leaves it unchecked.
            c.checked = !v.empty() && v[0] == '1';
            add(std::move(c), kvpagegrid::single);
        }
    }

    void selections() {
        for (std::size_t i = 0; i < o.selections.size(); ++i) {
            kvcontrolspec c = labelled(kvcontrolspec::selection, o.selections[i], o.selectiontexts[i],
                                       o.selectionsinfo[i], o.selectionsections[i]);
            c.generator = o.selectiongenerators[i];
            c.generatorstring = o.selectiongeneratorstrings[i];
            c.selectiontype = o.selectiontypes[i];
            // Selections of type 2 keep no item list.
            c.selectionitems = c.selectiontype == 2 ? std::string() : o.selectionitems[i];
            const std::optional<std::string> v = values.getStringParameter(c.name);
            if (c.selectiontype == 0) {
                c.number = kvutil::getInteger(v);
                // A type 0 value is a position in the ";" list, and anything outside it becomes
                // -1. With "red;green", a stored 2 gives -1 and a stored 1 gives 1.
                if (c.number < 0 ||
                    static_cast<std::size_t>(c.number) >= kvutil::tokenize(c.selectionitems, ";").size())
                    c.number = -1;
            } else {
                c.text = v.value_or("");
            }
            add(std::move(c), kvpagegrid::single);
        }
    }

    void constants() {
        // Constants are copied as they are and take no place on the grid.
        for (std::size_t i = 0; i < o.constants.size(); ++i)
            plan.constants.push_back({o.constants[i], o.constantvalues[i], o.constantvisibility[i],
                                      o.constantgenerators[i], o.constantgeneratorstrings[i]});
    }

    void books() {
        for (std::size_t i = 0; i < o.textbooks.size(); ++i) {
            kvcontrolspec c = labelled(kvcontrolspec::book, o.textbooks[i], o.textbooktexts[i], o.textbooksinfo[i],
                                       o.textbooksections[i]);
            c.generator = o.textbookgenerators[i];
            c.generatorstring = o.textbookgeneratorstrings[i];
            // The writer only knows the "|"-joined form; a book of switch 0 reads the form of
            // one line per page line when the data has it, and the written form otherwise.
            if (o.textbookswitch[i] != 0 || !values.getStringParameter(c.name + "0,0")) {
                c.items = bookPagesFromLine(values.getStringParameter(c.name).value_or(""));
            } else {
                // Pages are read while key p,0 exists, and lines while key p,l exists. For a book
                // "bk" with bk0,0, bk0,1 and bk1,0, this gives two pages, "l0\r\nl1\r\n" and
                // "l2\r\n". A missing bk1,0 would end the book after one page.
                for (int p = 0; values.getStringParameter(c.name + std::to_string(p) + ",0"); ++p) {
                    std::string page;
                    for (int l = 0;; ++l) {
                        const auto line =
                            values.getStringParameter(c.name + std::to_string(p) + "," + std::to_string(l));
                        if (!line) break;
                        page += *line + "\r\n";
                    }
                    c.items.push_back(std::move(page));
                }
            }
            add(std::move(c), kvpagegrid::area);
        }
    }

    void files() {
        for (std::size_t i = 0; i < o.files.size(); ++i) {
            const bool isList = o.severalitemsfile[i];
            kvcontrolspec c = labelled(isList ? kvcontrolspec::filelist : kvcontrolspec::filefield, o.files[i],
                                       o.filetexts[i], o.filesinfo[i], o.filesections[i]);
            c.generator = o.filegenerators[i];
            c.generatorstring = o.filegeneratorstrings[i];
            c.extensions = o.fileextensions[i];
            if (isList) {
                c.group = o.filegroups[i];
                c.leader = o.fileleaders[i];
                // File lists read every stored value of their name as one item each.
                c.items = values.getStringParameters(c.name).values;
                add(std::move(c), kvpagegrid::area);
            } else {
                c.text = values.getStringParameter(c.name).value_or("");
                add(std::move(c), kvpagegrid::single);
            }
        }
    }

private:
    kvcontrolspec labelled(kvcontrolspec::family kind, const std::string& name, const std::string& label,
                           const std::string& info, const std::string& section) const {
        kvcontrolspec c;
        c.kind = kind;
        c.name = name;
        c.label = label;
        c.info = info;
        // A section name that is not listed falls into "General" (0).
        c.section = plan.getIntSection(section);
        return c;
    }

    void add(kvcontrolspec c, kvpagegrid::heightclass h) {
        // The grid is given the height class and page. A parameter with no cell left keeps its
        // spec but is not shown.
        const std::optional<kvpagegrid::cell> at = grid.place(h, c.section);
        if (at)
            c.cell = *at;
        else
            c.shown = false;
        plan.controls.push_back(std::move(c));
    }

    static std::optional<kvtreesubparameter> subparameter(const kvdefinition& d) {
        // Missing positions read as an empty text and as 0, so a short definition never indexes
        // past its end.
        const auto f = [&d](std::size_t i) { return i < d.size() ? d[i] : std::string(); };
        const auto n = [&d](std::size_t i) { return i < d.size() ? kvvelumoparser::getInteger(d[i]) : 0; };
        kvtreesubparameter s;
        // The kind is compared in lower case, so "Text" and "TEXT" are also read as text.
        const std::string kind = flash::latin1LowerCase(f(0));
        s.name = f(1);
        s.tag = f(2);
        if (kind == "text" || kind == "file") {
            s.kind = kind == "text" ? kvtreefieldmodel::text : kvtreefieldmodel::file;
            s.info = f(3);
            // The short form of four fields or fewer never leads. It gets generator 1 for text and
            // 0 for file, and no generator string.
            const bool shortForm = d.size() <= 4;
            s.leader = shortForm ? "0" : f(4);
            s.generator = shortForm ? (kind == "text" ? 1 : 0) : n(5);
            s.generatorstring = shortForm ? std::string() : f(6);
        } else if (kind == "color" || kind == "condition") {
            s.kind = kind == "color" ? kvtreefieldmodel::color : kvtreefieldmodel::condition;
            s.info = f(3);
            // Colours and conditions have no leader field, so their generator sits at position 4
            // and not 5.
            s.generator = n(4);
            s.generatorstring = f(5);
        } else if (kind == "selection") {
            s.kind = kvtreefieldmodel::selection;
            s.items = f(3);
            // The selection type stays text. The tree model compares it with "0" and "2" to decide
            // how to read and fill values.
            s.selectiontype = f(4);
            s.generator = n(5);
            s.generatorstring = f(6);
        } else {
            return std::nullopt;
        }
        return s;
    }

    const kvvelumoobject& o;
    const kvparameterreader& values;
    const kvvelumoparser& tags;
    kvprojectplan& plan;
    kvpagegrid grid;
};

}  // namespace

bool kvcontrolspec::isWholeNumber(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    // The sign is only stripped once, so "--5" fails here, as do "" and "-".
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
    // The generator reads what it cannot read as 0: only a text of zeros is really 0.
    return text.find_first_not_of("-0") == std::string_view::npos || kvutil::getInteger(std::string(text)) != 0;
}

bool kvcontrolspec::generatorReadsWholeNumber(std::string_view applettype) const {
    // Only single-line fields of a FLASH effect qualify. The applet type is compared without
    // regard to Latin-1 case, but "width" and "height" must match exactly.
    if (kind != field || !flash::equalsIgnoreLatin1Case(applettype, "FLASH")) return false;
    if (name == "width" || name == "height") return true;
    constexpr int fontsizedescriptor = 4;
    const std::optional<kvdescriptor> d =
        generatorstring ? kvdescriptor::parse(name + "_GS", *generatorstring) : std::nullopt;
    return d && d->type == fontsizedescriptor;
}

bool kvcontrolspec::isAppletFileName() const {
    return kind == field && flash::equalsIgnoreLatin1Case(name, "appletfilename");
}

int kvprojectplan::getIntSection(const std::string& name) const {
    for (std::size_t i = 0; i < sectionnames.size(); ++i)
        if (sectionnames[i] == name) return static_cast<int>(i);
    return 0;
}

std::string kvprojectplan::unshownNames() const {
    std::string names;
    for (const kvcontrolspec& c : controls) {
        if (c.shown) continue;
        const std::size_t section = static_cast<std::size_t>(c.section);
        // The label is used when there is one and the name otherwise. The page is its name, or its
        // number when the section index has no name. For example: "Speed" (page Motion), "x" (page
        // 7).
        names += std::string(names.empty() ? "" : ", ") + "\"" + (c.label.empty() ? c.name : c.label) + "\" (page " +
                 (section < sectionnames.size() ? sectionnames[section] : std::to_string(c.section)) + ")";
    }
    return names;
}

std::optional<std::string> kvprojectplan::unshownNotice() const {
    const auto count = std::count_if(controls.begin(), controls.end(), [](const kvcontrolspec& c) { return !c.shown; });
    if (count == 0) return std::nullopt;
    // The count picks singular or plural, as in "...: it is not shown, and the project keeps its
    // value as loaded."
    return "Warning! No room on the page for " + unshownNames() + (count == 1 ? ": it is" : ": they are") +
           " not shown, and the project keeps " + (count == 1 ? "its value" : "their values") + " as loaded.";
}

kvprojectplan kvprojectplan::build(const kvvelumoobject& o, const kvparameterreader& values, const kvvelumoparser& tags,
                                   int editorwidth, int editorheight) {
    kvprojectplan plan;
    // A definition set that is not configurable gives an empty plan with no sections or controls.
    if (!o.configurable) return plan;
    plan.appletname = values.getStringParameter("appletname").value_or("");
    // Without a stored file name the applet name is used.
    plan.appletfilename = values.getStringParameter("appletfilename").value_or(plan.appletname);

    if (!o.sections) throw kvprojecterror("The parameter definitions have no \"sections\" definition");
    plan.sectionnames.push_back("General");
    // "General" is prepended at index 0, so the listed sections start at 1. A spec with an unknown
    // section therefore lands on General.
    for (std::string& s : kvutil::tokenize(*o.sections, ";")) plan.sectionnames.push_back(std::move(s));
    // The count includes "General": with a limit of 8, seven listed sections fit and eight are
    // refused.
    if (plan.sectionnames.size() > kvpagegrid::maxsections)
        throw kvprojecterror("The parameter definitions name " + std::to_string(plan.sectionnames.size()) +
                             " sections; an editor has room for " + std::to_string(kvpagegrid::maxsections));

    planner p(o, values, tags, plan, editorwidth, editorheight);
    // The order of these calls is the order in which specs go to the grid, and so the order of
    // plan.controls. Integer, double and text parameters share numbers() with their own lists.
    p.colors();
    p.trees();
    p.fonts();
    p.numbers(o.intparams, o.intparamsections, o.intparamtexts, o.intparamsinfo, o.severalitemsintparam, o.intgroups,
              o.intleaders, o.intgenerators, o.intgeneratorstrings);
    p.numbers(o.doubleparams, o.doubleparamsections, o.doubleparamtexts, o.doubleparamsinfo, o.severalitemsdoubleparam,
              o.doublegroups, o.doubleleaders, o.doublegenerators, o.doublegeneratorstrings);
    p.conditions();
    p.numbers(o.texts, o.textsections, o.texttexts, o.textsinfo, o.severalitemstext, o.textgroups, o.textleaders,
              o.textgenerators, o.textgeneratorstrings);
    p.selections();
    p.constants();
    p.books();
    p.files();
    // The name is kept only when the definitions give one. Otherwise maxitemsname stays empty.
    if (o.maxitems) plan.maxitemsname = o.maxitems;
    return plan;
}

kvtreeparameters kvtreevaluesOf(const kvcontrolspec& tree) {
    kvimagetreemodel items;
    // A throwaway image tree holds the nodes, since there is no widget. The constructor throws on
    // an empty separator.
    kvtreefieldmodel model(items, tree.separator, tree.base);
    registerSubparameters(model, tree);
    // Without a leader the tree stays empty and only the sub-parameter list comes back.
    model.addComplete();
    return model.getParameters();
}
