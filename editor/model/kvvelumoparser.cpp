/*
 * Turns an effect's parameter script into a kvvelumoobject and keeps the tag table of the chosen
 * applet type. The script is cut at braces into definitions, and each definition into comma
 * fields. parsePEQScriptFile puts the applet type's peq lines ahead of the script and then makes
 * three passes over the definitions: count per kind, allocate every array to its count, then fill
 * the rows in definition order. The peq lines come from the last parseAppletConfiguration call,
 * which also builds the per-number tag entries that entry, numberOfTags, getTagName and flag read.
 * Malformed input raises kvdefinitionerror.
 */
#include "editor/model/kvvelumoparser.h"

#include <iostream>

#include "flash/util/CaseFolding.h"
#include "generator/kvutil.h"

namespace {

// Puts the fields back together with commas so that error messages show the definition, e.g.
// {"text","a","b"} gives "text,a,b".
std::string joined(const kvdefinition& d) {
    std::string s;
    for (const std::string& f : d) {
        if (!s.empty()) s += ',';
        s += f;
    }
    return s;
}

// Field access for one definition: optional fields default, required ones raise.
struct Fields {
    const kvdefinition& d;

    size_t size() const { return d.size(); }
    // A missing optional field yields the fallback, empty unless one is given.
    std::string text(size_t i, std::string fallback = {}) const { return i < d.size() ? d[i] : fallback; }
    int32_t number(size_t i) const { return i < d.size() ? kvvelumoparser::getInteger(d[i]) : 0; }
    // True only for the value 1; a missing field reads 0 and so counts as false.
    bool one(size_t i) const { return number(i) == 1; }
    // Reports the count needed as i + 1, e.g. asking for field 5 of a five-field definition gives
    // "needs at least 6 fields, it has 5".
    const std::string& required(size_t i) const {
        if (i >= d.size())
            throw kvdefinitionerror("Malformed parameter definition \"" + joined(d) + "\": the kind \"" + d[0] +
                                    "\" needs at least " + std::to_string(i + 1) + " fields, it has " +
                                    std::to_string(d.size()));
        return d[i];
    }
    int32_t requiredNumber(size_t i) const { return kvvelumoparser::getInteger(required(i)); }

    using Column = std::vector<std::string>;
    // Fields 1 to 4 into row i: name, section, label, info.
    void labelled(size_t i, Column& names, Column& sections, Column& labels, Column& infos) const {
        // Four assignments joined by the comma operator; missing trailing fields leave empty
        // strings.
        names[i] = text(1), sections[i] = text(2), labels[i] = text(3), infos[i] = text(4);
    }
    // Integers, doubles and texts: fields 5 and 6 count only when the definition has more than six.
    void shortGenerator(size_t i, std::vector<int32_t>& numbers, Column& strings) const {
        // E.g. "integer,n,s,l,i,5" has six fields, so its generator stays 0 and its string becomes
        // "0;-", and field 5 is ignored.
        numbers[i] = size() > 6 ? number(5) : 0;
        strings[i] = size() > 6 ? text(6) : "0;-";
    }
};

// The fields that a tree subtype of each kind reads, so the tree field can take them as they are.
void checkSubtype(const kvdefinition& whole, const kvdefinition& subtype) {
    // An empty subtype or an unknown kind needs no fields and always passes.
    const std::string& kind = subtype.empty() ? std::string() : subtype[0];
    size_t needed = 0;
    // A text or file subtype is either short (exactly four fields) or complete (seven); five or
    // six fields ask for seven and raise.
    if (flash::equalsIgnoreLatin1Case(kind, "text") || flash::equalsIgnoreLatin1Case(kind, "file"))
        needed = subtype.size() <= 4 ? 4 : 7;
    else if (flash::equalsIgnoreLatin1Case(kind, "color") || flash::equalsIgnoreLatin1Case(kind, "condition"))
        needed = 6;
    else if (flash::equalsIgnoreLatin1Case(kind, "selection"))
        needed = 7;
    if (subtype.size() < needed)
        throw kvdefinitionerror("Malformed tree subtype definition \"" + joined(whole) + "\": the subtype \"" + kind +
                                "\" needs " + std::to_string(needed) + " fields after the tree name, it has " +
                                std::to_string(subtype.size()));
}

template <typename T>
void sized(std::vector<T>& v, int32_t n) {
    // assign drops any earlier contents and leaves n default values: empty strings, false, 0 or an
    // unset optional.
    v.assign(static_cast<size_t>(n), T{});
}

// Every array of a kind gets the size of that kind's count, so that fill can write rows by index.
// This has to run after count and before fill.
void allocate(kvvelumoobject& o) {
    for (auto* v : {&o.colors, &o.colorsections, &o.colortexts, &o.colorsinfo, &o.colorgeneratorstrings})
        sized(*v, o.ncolors);
    sized(o.severalitemscolor, o.ncolors), sized(o.colorleaders, o.ncolors);
    sized(o.colorgroups, o.ncolors), sized(o.colorgenerators, o.ncolors);

    for (auto* v : {&o.texts, &o.textsections, &o.texttexts, &o.textsinfo, &o.textgeneratorstrings})
        sized(*v, o.ntexts);
    sized(o.severalitemstext, o.ntexts), sized(o.textleaders, o.ntexts);
    sized(o.textgroups, o.ntexts), sized(o.textgenerators, o.ntexts);

    for (auto* v : {&o.intparams, &o.intparamsections, &o.intparamtexts, &o.intparamsinfo, &o.intgeneratorstrings})
        sized(*v, o.nintparams);
    sized(o.severalitemsintparam, o.nintparams), sized(o.intleaders, o.nintparams);
    sized(o.intgroups, o.nintparams), sized(o.intgenerators, o.nintparams);

    for (auto* v :
         {&o.doubleparams, &o.doubleparamsections, &o.doubleparamtexts, &o.doubleparamsinfo, &o.doublegeneratorstrings})
        sized(*v, o.ndoubleparams);
    sized(o.severalitemsdoubleparam, o.ndoubleparams), sized(o.doubleleaders, o.ndoubleparams);
    sized(o.doublegroups, o.ndoubleparams), sized(o.doublegenerators, o.ndoubleparams);

    for (auto* v : {&o.files, &o.filesections, &o.filetexts, &o.filesinfo, &o.fileextensions, &o.filegeneratorstrings})
        sized(*v, o.nfiles);
    sized(o.severalitemsfile, o.nfiles), sized(o.fileleaders, o.nfiles);
    sized(o.filegroups, o.nfiles), sized(o.filegenerators, o.nfiles);

    // Text coordinates keep only a name and a section.
    sized(o.ditems, o.ntextcoordinates), sized(o.ditemsections, o.ntextcoordinates);

    for (auto* v : {&o.conditions, &o.conditionsections, &o.conditiontexts, &o.conditionsinfo})
        sized(*v, o.nconditions);
    sized(o.conditiongenerators, o.nconditions), sized(o.conditiongeneratorstrings, o.nconditions);

    for (auto* v : {&o.fonts, &o.fontsections, &o.fonttexts, &o.fontsinfo}) sized(*v, o.nfonts);
    sized(o.fontgenerators, o.nfonts), sized(o.fontgeneratorstrings, o.nfonts);

    for (auto* v : {&o.textgrids, &o.textgridsections, &o.textgridtexts, &o.textgridsinfo}) sized(*v, o.ntextgrids);

    for (auto* v : {&o.textbooks, &o.textbooksections, &o.textbooktexts, &o.textbooksinfo}) sized(*v, o.ntextbooks);
    sized(o.textbookswitch, o.ntextbooks), sized(o.textbookgenerators, o.ntextbooks);
    sized(o.textbookgeneratorstrings, o.ntextbooks);

    for (auto* v : {&o.trees, &o.treesections, &o.treetexts, &o.treeinfo, &o.treeseparators}) sized(*v, o.ntrees);
    sized(o.treesubtypes, o.ntrees), sized(o.treebases, o.ntrees);

    for (auto* v : {&o.selections, &o.selectionsections, &o.selectiontexts, &o.selectionsinfo, &o.selectionitems,
                    &o.selectiongeneratorstrings})
        sized(*v, o.nselections);
    sized(o.selectiontypes, o.nselections), sized(o.selectiongenerators, o.nselections);

    for (auto* v : {&o.constants, &o.constantvalues, &o.constantgeneratorstrings}) sized(*v, o.nconstants);
    sized(o.constantvisibility, o.nconstants), sized(o.constantgenerators, o.nconstants);
}

// d[0] exists because getConfigurationParameters keeps only definitions of two or more fields.
// Colours, texts and files are counted by their first three letters, so "color" and "colors" both
// count; every other kind must match exactly. Kinds such as "sections" match nothing.
void count(kvvelumoobject& o, const kvdefinition& d) {
    const std::string& kind = d[0];
    // A kind shorter than three characters aborts the whole parse.
    if (kind.size() < 3)
        throw kvdefinitionerror("Malformed parameter definition \"" + joined(d) + "\": the kind \"" + kind +
                                "\" is shorter than three characters");
    const std::string_view head = std::string_view(kind).substr(0, 3);
    // Each comparison adds 1 when it holds and 0 otherwise.
    o.ncolors += head == "col";
    o.nintparams += kind == "integer";
    o.ntexts += head == "tex";
    o.ndoubleparams += kind == "double";
    o.ntextcoordinates += kind == "textcoordinate";
    o.nconditions += kind == "condition";
    o.nselections += kind == "selection";
    o.ntextbooks += kind == "book";
    o.nfonts += kind == "font";
    o.ntextgrids += kind == "grid";
    o.nconstants += kind == "constant";
    o.nfiles += head == "fil";
    o.ntrees += kind == "tree";
}

// Running index per kind. The fill tests for colours, texts and files look for the stem
// anywhere in the kind while the count looks at its start; a kind such as "context" would
// take a slot counted for another definition, so it is left out instead.
bool startsWith(std::string_view kind, std::string_view stem) { return kind.substr(0, stem.size()) == stem; }

// Hands out rows 0 to limit - 1 in definition order. Once the kind's count is used up, take
// refuses, and the definition is skipped instead of being written past the arrays.
struct Slot {
    int32_t next = 0;
    int32_t limit;
    explicit Slot(int32_t n) : limit(n) {}
    bool take(size_t& i) {
        if (next >= limit) return false;
        i = static_cast<size_t>(next++);
        return true;
    }
};

// The row index i is shared by all kinds; it is valid only inside the block whose take just set
// it. For "sections" and "dependencies" the last definition wins.
void fill(kvvelumoobject& o, const std::vector<kvdefinition>& defs) {
    Slot colour(o.ncolors), constant(o.nconstants), integer(o.nintparams), text(o.ntexts), file(o.nfiles),
        dbl(o.ndoubleparams), coordinate(o.ntextcoordinates), condition(o.nconditions), font(o.nfonts),
        grid(o.ntextgrids), book(o.ntextbooks), tree(o.ntrees), selection(o.nselections);
    size_t i = 0;
    for (const kvdefinition& d : defs) {
        const Fields f{d};
        const std::string& kind = d[0];
        if (kind == "sections") o.sections = f.text(1);
        if (kind == "dependencies") o.dependencies = f.text(1);
        // "color" and "colors" pass both tests. The "colo" test also keeps out kinds that start
        // with "col" but are no colour.
        if (kind.find("colo") != std::string::npos && startsWith(kind, "col") && colour.take(i)) {
            f.labelled(i, o.colors, o.colorsections, o.colortexts, o.colorsinfo);
            // A single colour has its generator in fields 5 and 6; "colors" puts the group and the
            // leader there, so its generator moves to 7 and 8.
            if (kind != "colors") {
                o.colorgenerators[i] = f.number(5), o.colorgeneratorstrings[i] = f.text(6);
            } else {
                o.severalitemscolor[i] = true;
                o.colorgroups[i] = f.requiredNumber(5);
                o.colorleaders[i] = f.one(6);
                o.colorgenerators[i] = f.number(7), o.colorgeneratorstrings[i] = f.text(8);
            }
        }
        if (kind == "constant" && constant.take(i)) {
            o.constants[i] = f.text(1), o.constantvalues[i] = f.text(2);
            // Visible only when field 3 is exactly "1".
            o.constantvisibility[i] = f.text(3) == "1";
            o.constantgenerators[i] = f.number(4), o.constantgeneratorstrings[i] = f.text(5);
        }
        if (kind == "integer" && integer.take(i)) {
            f.labelled(i, o.intparams, o.intparamsections, o.intparamtexts, o.intparamsinfo);
            f.shortGenerator(i, o.intgenerators, o.intgeneratorstrings);
        }
        if (startsWith(kind, "tex") && text.take(i)) {
            f.labelled(i, o.texts, o.textsections, o.texttexts, o.textsinfo);
            f.shortGenerator(i, o.textgenerators, o.textgeneratorstrings);
            // A grouped text needs at least eight fields, because the group in field 7 is
            // required.
            if (kind == "texts") {
                o.severalitemstext[i] = true;
                o.textgroups[i] = f.requiredNumber(7);
                o.textleaders[i] = f.one(8);
            }
        }
        if (startsWith(kind, "fil") && file.take(i)) {
            f.labelled(i, o.files, o.filesections, o.filetexts, o.filesinfo);
            // Extension, generator and generator string are all required, so any file definition
            // under eight fields raises.
            o.fileextensions[i] = f.required(5);
            o.filegenerators[i] = f.requiredNumber(6);
            o.filegeneratorstrings[i] = f.required(7);
            if (kind == "files") {
                o.severalitemsfile[i] = true;
                o.filegroups[i] = f.requiredNumber(8);
                o.fileleaders[i] = f.one(9);
            }
        }
        if (kind == "double" && dbl.take(i)) {
            f.labelled(i, o.doubleparams, o.doubleparamsections, o.doubleparamtexts, o.doubleparamsinfo);
            f.shortGenerator(i, o.doublegenerators, o.doublegeneratorstrings);
        }
        if (kind == "textcoordinate" && coordinate.take(i)) o.ditems[i] = f.text(1), o.ditemsections[i] = f.text(2);
        if (kind == "condition" && condition.take(i))
            f.labelled(i, o.conditions, o.conditionsections, o.conditiontexts, o.conditionsinfo);
        if (kind == "font" && font.take(i)) f.labelled(i, o.fonts, o.fontsections, o.fonttexts, o.fontsinfo);
        if (kind == "grid" && grid.take(i))
            f.labelled(i, o.textgrids, o.textgridsections, o.textgridtexts, o.textgridsinfo);
        if (kind == "book" && book.take(i)) {
            f.labelled(i, o.textbooks, o.textbooksections, o.textbooktexts, o.textbooksinfo);
            o.textbookswitch[i] = f.requiredNumber(5);
            // A book with six fields keeps generator 0 and an unset generator string.
            if (f.size() > 6) {
                o.textbookgenerators[i] = f.number(6);
                o.textbookgeneratorstrings[i] = f.text(7);
            }
        }
        if (kind == "tree" && tree.take(i)) {
            f.labelled(i, o.trees, o.treesections, o.treetexts, o.treeinfo);
            o.treesubtypes[i].clear();
            o.treeseparators[i] = f.required(5);
            o.treebases[i] = f.requiredNumber(6);
        }
        // d has at least two fields, so begin() + 2 is valid. Only trees already filled (below
        // tree.next) are searched, so a subtype listed before its tree is dropped; a subtype whose
        // name matches several trees is attached to each of them.
        if (kind == "treesubtype") {
            const kvdefinition subtype(d.begin() + 2, d.end());
            for (int32_t t = 0; t < tree.next; ++t) {
                if (!flash::equalsIgnoreLatin1Case(o.trees[static_cast<size_t>(t)], d[1])) continue;
                // The check runs only once a tree matches, so a subtype that belongs to no tree is
                // never checked.
                checkSubtype(d, subtype);
                o.treesubtypes[static_cast<size_t>(t)].push_back(subtype);
            }
        }
        if (kind == "selection" && selection.take(i)) {
            f.labelled(i, o.selections, o.selectionsections, o.selectiontexts, o.selectionsinfo);
            o.selectionitems[i] = f.required(5);
            o.selectiontypes[i] = f.requiredNumber(6);
            o.selectiongenerators[i] = f.number(7), o.selectiongeneratorstrings[i] = f.text(8);
        }
        // Fields 2 and 3 of maxitems are not read.
        if (kind == "maxitems") o.maxitems = f.text(1), o.maxiteminfo = f.text(4);
    }
    // Set even when the script gave no definitions.
    o.configurable = true;
}

}  // namespace

// Copies the view into a string for kvutil::getInteger, passing the radix through.
int32_t kvvelumoparser::getInteger(std::string_view text, int radix) {
    return kvutil::getInteger(std::string(text), radix);
}

// "~" pieces are skipped, and pieces with fewer than two fields are dropped, so that later code
// may read d[0] and d[1] without checks.
std::vector<kvdefinition> kvvelumoparser::getConfigurationParameters(std::string_view text) {
    std::vector<kvdefinition> definitions;
    for (const std::string& piece : kvutil::tokenize(text, "{}")) {
        if (piece == "~") continue;
        kvdefinition fields = kvutil::tokenize(piece, ",\r\n");
        if (fields.size() >= 2) definitions.push_back(std::move(fields));
    }
    return definitions;
}

kvvelumoobject kvvelumoparser::parsePEQScriptFile(std::string_view text) const {
    std::string all;
    // Each peq line is wrapped in braces and comes before the script, so the applet type's
    // definitions take the lowest rows of their kinds.
    for (const std::string& line : applettypepeqlines) all += "{" + line + "}\r\n";
    all += text;
    const std::vector<kvdefinition> definitions = getConfigurationParameters(all);

    kvvelumoobject o;
    // The count must be complete before allocate sizes the arrays that fill writes into.
    for (const kvdefinition& d : definitions) count(o, d);
    allocate(o);
    fill(o, definitions);
    return o;
}

// Changes the table: every type gets appletinfoline at the front of its tag configuration unless
// it is already first, so repeated calls do not insert it twice.
void kvvelumoparser::parseAppletConfiguration(kvapplettypetable& table) {
    applettypetags.clear();
    for (kvapplettype& type : table)
        if (type.tagconfiguration.empty() || type.tagconfiguration.front() != appletinfoline)
            type.tagconfiguration.insert(type.tagconfiguration.begin(), appletinfoline);

    tagsusedinthisapplet.clear();
    applettypepeqlines.clear();
    // Only the first type whose name matches applettype, ignoring case, is used. If none matches,
    // the tags and the peq lines stay empty.
    for (const kvapplettype& type : table) {
        if (!flash::equalsIgnoreLatin1Case(type.name, applettype)) continue;
        std::cout << "Creating tags" << std::endl;
        applettypepeqlines = type.peqlines;
        for (const std::string& line : type.tagconfiguration) {
            const std::vector<std::string> fields = kvutil::tokenize(line, ",");
            // Field 0 holds the ";"-separated tag names, field 1 the tag number, and fields 2 to 6
            // five flag columns.
            if (fields.size() < 7)
                throw kvdefinitionerror("Malformed tag configuration line \"" + line +
                                        "\": it needs 7 fields, it has " + std::to_string(fields.size()));
            tagsusedinthisapplet.push_back(getInteger(fields[1]));
            const std::vector<std::string> tags = kvutil::tokenize(fields[0], ";");
            std::array<std::vector<std::string>, 5> flags;
            for (size_t f = 0; f < 5; ++f) {
                flags[f] = kvutil::tokenize(fields[2 + f], ";");
                // Every flag column needs one value per tag; extra values are ignored.
                if (flags[f].size() < tags.size())
                    throw kvdefinitionerror("Malformed tag configuration line \"" + line + "\": flag field " +
                                            std::to_string(f) + " has fewer values than the line has tags");
            }
            // Keyed by field 1 as written, while lookups use std::to_string(number), so an entry
            // is found only when its number is written as "7" and not as "07". Lines that share a
            // number add to the same list.
            std::vector<tagentry>& entries = applettypetags[fields[1]];
            for (size_t t = 0; t < tags.size(); ++t)
                entries.push_back({tags[t], flags[0][t], flags[1][t], flags[2][t], flags[3][t], flags[4][t]});
        }
        break;
    }
}

// Null for an unknown number or for a k outside 0 to count - 1.
const kvvelumoparser::tagentry* kvvelumoparser::entry(int32_t number, int32_t k) const {
    auto it = applettypetags.find(std::to_string(number));
    if (it == applettypetags.end() || k < 0 || static_cast<size_t>(k) >= it->second.size()) return nullptr;
    return &it->second[static_cast<size_t>(k)];
}

int32_t kvvelumoparser::numberOfTags(int32_t number) const {
    auto it = applettypetags.find(std::to_string(number));
    // -1 tells an unknown number apart from a number with zero tags.
    return it == applettypetags.end() ? -1 : static_cast<int32_t>(it->second.size());
}

std::optional<std::string> kvvelumoparser::getTagName(int32_t number, int32_t k) const {
    const tagentry* e = entry(number, k);
    if (!e) return std::nullopt;
    // Column 0 of an entry is the tag name.
    return (*e)[0];
}

// Column 0 is the name and columns 1 to 5 are the flag fields in line order. The answer is true
// only when the entry exists and that value equals on, ignoring Latin-1 case.
bool kvvelumoparser::flag(int32_t number, int32_t k, int column, std::string_view on) const {
    const tagentry* e = entry(number, k);
    return e && flash::equalsIgnoreLatin1Case((*e)[static_cast<size_t>(column)], on);
}
