/*
 * Keeps the data behind a tree field: the sub-parameters registered for each kind, and for each
 * kind one table of values keyed by node path and sub-parameter index. After the add calls,
 * addComplete builds the nodes of the image tree from the leader's stored names and fills the
 * tables. The node methods then keep tree and tables in step, renumbering siblings so their
 * numbers run from the base without gaps. getParameters turns every node back into flat names and
 * values in the naming that addComplete reads. readNodeValues splits a stored line into such name
 * and value pairs.
 */
#include "editor/model/kvtreefieldmodel.h"

#include "generator/kvutil.h"

#include <cstdio>
#include <iostream>
#include <utility>

namespace {

// Indexed by kind, in the enum's order, for the error texts.
const char* const kindNames[kvtreefieldmodel::kinds] = {"text", "file", "selection", "color", "condition"};

// Values by full name; the first of equal names counts, as a search from the front finds it.
std::unordered_map<std::string, std::string> byName(const kvtreevalues& stored) {
    std::unordered_map<std::string, std::string> out;
    out.reserve(stored.names.size());
    // emplace leaves an existing key alone, which keeps the first of equal names. Equal counts of
    // names and values were checked by add.
    for (std::size_t i = 0; i < stored.names.size(); ++i) out.emplace(stored.names[i], stored.values[i]);
    return out;
}

std::string replaceAll(std::string_view text, char from, std::string_view to) {
    std::string out;
    for (char c : text) {
        if (c == from)
            out += to;
        else
            out += c;
    }
    return out;
}

void collectPaths(const kvimagetreemodel::itemlist& list, std::vector<std::string>& out) {
    for (const auto& item : list) {
        // Pre-order: each node comes before its subtree, which is the order getParameters writes.
        out.push_back(item->path);
        collectPaths(item->subtree, out);
    }
}

void collectNodes(kvimagetreeitem& item, std::vector<kvimagetreeitem*>& out) {
    out.push_back(&item);
    for (auto& child : item.subtree) collectNodes(*child, out);
}

}  // namespace

// Splits the selection items on ";".
std::vector<std::string> kvtreefieldmodel::subparameter::items() const { return kvutil::tokenize(selectionitems, ";"); }

kvtreefieldmodel::kvtreefieldmodel(kvimagetreemodel& tree, std::string separator, int32_t base)
    : items(tree), sep(std::move(separator)), first(base) {
    // Names and node numbers are joined by the separator, so an empty one could not split them.
    if (sep.empty()) throw kvtreevalueerror("A tree needs a separator between names and node numbers");
    // Every node of a menu tree stays unfolded, so each one can be selected.
    items.forceopen = true;
}

void kvtreefieldmodel::add(kind k, subparameter s) {
    // Every later lookup pairs names[i] with values[i], so unequal counts are refused before the
    // sub-parameter is kept.
    if (s.parameters.names.size() != s.parameters.values.size())
        throw kvtreevalueerror("Malformed tree values for the " + std::string(kindNames[k]) + " \"" + s.name +
                               "\": " + std::to_string(s.parameters.names.size()) + " names but " +
                               std::to_string(s.parameters.values.size()) + " values");
    registry[k].push_back(std::move(s));
}

void kvtreefieldmodel::addText(const std::string& name, const std::string& tag, const std::string& info,
                               kvtreevalues stored, const std::string& leader, int32_t generator,
                               const std::string& generatorstring) {
    add(text, {name, tag, info, std::move(stored), leader, "", "", generator, generatorstring});
}

void kvtreefieldmodel::addFile(const std::string& name, const std::string& tag, const std::string& info,
                               kvtreevalues stored, const std::string& leader, int32_t generator,
                               const std::string& generatorstring) {
    add(file, {name, tag, info, std::move(stored), leader, "", "", generator, generatorstring});
}

void kvtreefieldmodel::addSelection(const std::string& name, const std::string& tag, const std::string& itemtext,
                                    const std::string& type, kvtreevalues stored, int32_t generator,
                                    const std::string& generatorstring) {
    add(selection, {name, tag, "", std::move(stored), "", type, itemtext, generator, generatorstring});
}

void kvtreefieldmodel::addColor(const std::string& name, const std::string& tag, const std::string& info,
                                kvtreevalues stored, int32_t generator, const std::string& generatorstring) {
    add(color, {name, tag, info, std::move(stored), "", "", "", generator, generatorstring});
}

void kvtreefieldmodel::addCondition(const std::string& name, const std::string& tag, const std::string& info,
                                    kvtreevalues stored, int32_t generator, const std::string& generatorstring) {
    add(condition, {name, tag, info, std::move(stored), "", "", "", generator, generatorstring});
}

std::size_t kvtreefieldmodel::registeredCount() const {
    std::size_t n = 0;
    for (const auto& list : registry) n += list.size();
    return n;
}

bool kvtreefieldmodel::addComplete() {
    const subparameter* leader = nullptr;
    for (kind k : {text, file})
        for (const subparameter& s : registry[k])
            if (s.isLeader()) leader = &s;
    if (leader == nullptr) {
        std::cout << "Error, you must have a leader for tree" << std::endl;
        return false;
    }

    // Every sub-parameter's stored values by full name, for the lookups per node.
    std::array<std::vector<std::unordered_map<std::string, std::string>>, kinds> stored;
    for (std::size_t k = 0; k < kinds; ++k)
        for (const subparameter& s : registry[k]) stored[k].push_back(byName(s.parameters));
    // The leader's values are the node captions, so a node exists only where the leader has a
    // stored name.
    const std::unordered_map<std::string, std::string> captions = byName(leader->parameters);

    // Tree order: depth first, siblings numbered from the base without gaps; a node after a
    // gap is never reached. Walked with an explicit stack, as the depth comes from the data.
    // Each node is appended straight to its parent, found on the walk, so a long list of
    // siblings costs no search per node.
    struct level {
        std::string name;
        std::string path;
        kvimagetreeitem* node;
        int64_t next;
    };
    // The root level carries the leader's name, an empty path and a null node, so first-level
    // nodes are appended at the top.
    std::vector<level> stack{{leader->name, "", nullptr, 0}};
    while (!stack.empty()) {
        // Adding in 64 bits keeps the base plus the sibling count from overflowing 32 bits.
        const std::string number = std::to_string(int64_t{first} + stack.back().next);
        std::string name = stack.back().name + sep + number;
        const auto caption = captions.find(name);
        // The first missing number ends this sibling run, and the walk returns to the parent's
        // next sibling. With leader "menu", separator "_" and base 1, names menu_1, menu_1_1 and
        // menu_2 give nodes "1", "1/1" and "2". With menu_3 stored but no menu_2, menu_3 is never
        // reached.
        if (caption == captions.end()) {
            stack.pop_back();
            continue;
        }
        ++stack.back().next;
        std::string path = stack.back().path.empty() ? number : stack.back().path + "/" + number;
        kvimagetreeitem* node = items.appendFolder(stack.back().node, path, " : " + caption->second);

        // The suffix after the leader's name finds every other sub-parameter's value at this node:
        // "menu_1_2" gives "_1_2", so "link" is looked up as "link_1_2".
        const std::string relative = name.substr(leader->name.size());
        for (std::size_t k = 0; k < kinds; ++k) {
            for (std::size_t i = 0; i < registry[k].size(); ++i) {
                const subparameter& s = registry[k][i];
                const auto found = stored[k][i].find(s.name + relative);
                // A sub-parameter with no stored value at this node gets an empty text, which is
                // then read like any other.
                const std::string v = found == stored[k][i].end() ? std::string() : found->second;
                kvtreevalue& cell = tables[k][key(path, i)];
                switch (static_cast<kind>(k)) {
                    case text:
                    case file: cell.text = v; break;
                    case selection:
                        if (s.selectiontype == "0")
                            cell.number = kvutil::getInteger(v, 10);
                        else
                            cell.text = v;
                        break;
                    case color: cell.number = kvutil::getInteger(v, 16); break;
                    case condition:
                        // Written as "1"; older data marks a checked box with a "Y".
                        cell.checked = v == "1" || v.find('Y') != std::string::npos;
                        break;
                }
            }
        }
        // Pushing the node makes its children the next names tried, which gives depth-first order.
        stack.push_back({std::move(name), std::move(path), node, 0});
    }
    items.initHelpVector();
    return true;
}

kvtreevalue kvtreefieldmodel::value(kind k, std::size_t index, const std::string& path) const {
    const auto found = tables[k].find(key(path, index));
    // A path or index with no entry gives a default value, not an error.
    return found == tables[k].end() ? kvtreevalue{} : found->second;
}

void kvtreefieldmodel::setValue(kvimagetreeitem& node, kind k, std::size_t index, const kvtreevalue& v) {
    tables[k][key(node.path, index)] = v;
    // Only the leader's text becomes the node's caption, in the same " : " form that addComplete
    // gives.
    if ((k == text || k == file) && index < registry[k].size() && registry[k][index].isLeader())
        node.comment = " : " + v.text;
}

void kvtreefieldmodel::addEmptyFields(const std::string& path) {
    for (std::size_t k = 0; k < kinds; ++k) {
        for (std::size_t i = 0; i < registry[k].size(); ++i) {
            kvtreevalue v;
            const subparameter& s = registry[k][i];
            // Selections of types other than "0" and "2" start on their first choice. The others
            // start empty.
            if (k == selection && s.selectiontype != "0" && s.selectiontype != "2") {
                const std::vector<std::string> choices = s.items();
                if (!choices.empty()) v.text = choices.front();
            }
            tables[k][key(path, i)] = v;
        }
    }
}

kvimagetreeitem* kvtreefieldmodel::addChild(const kvimagetreeitem* selected) {
    if (items.empty() || selected == nullptr) return nullptr;
    // The new child takes the next number after its siblings: base 1 and two children give
    // "parent/3".
    const std::string path =
        selected->path + "/" + std::to_string(int64_t{first} + static_cast<int64_t>(selected->subtree.size()));
    kvimagetreeitem* node = items.addFolder(path, " : ");
    addEmptyFields(path);
    items.initHelpVector();
    return node;
}

kvimagetreeitem* kvtreefieldmodel::addSibling(const kvimagetreeitem* selected) {
    std::string path;
    // A top-level node, or no selection, adds the new node at the top level.
    if (selected != nullptr && selected->parent != nullptr)
        path = selected->parent->path + "/" +
               std::to_string(int64_t{first} + static_cast<int64_t>(selected->parent->subtree.size()));
    else
        path = std::to_string(int64_t{first} + static_cast<int64_t>(items.topItems().size()));
    kvimagetreeitem* node = items.addFolder(path, " : ");
    addEmptyFields(path);
    items.initHelpVector();
    return node;
}

void kvtreefieldmodel::remove(const kvimagetreeitem* node) {
    if (node == nullptr) return;
    kvimagetreeitem* parent = node->parent;
    std::unique_ptr<kvimagetreeitem> gone = items.remove(node);
    if (!gone) return;
    std::vector<kvimagetreeitem*> dropped;
    collectNodes(*gone, dropped);
    // Values are erased for the removed node and its whole subtree, for every kind and index.
    for (const kvimagetreeitem* n : dropped)
        for (std::size_t k = 0; k < kinds; ++k)
            for (std::size_t i = 0; i < registry[k].size(); ++i) tables[k].erase(key(n->path, i));

    // The remaining siblings are numbered again from the base, since the walk in addComplete would
    // stop at the gap and lose the later nodes when the data is read again.
    renumber(parent != nullptr ? parent->subtree : items.topItems(), parent != nullptr ? parent->path : "");
    items.initHelpVector();
}

void kvtreefieldmodel::renumber(const kvimagetreemodel::itemlist& siblings, const std::string& parentpath) {
    // Every node whose path changes, with its new path. Their values are all taken out before
    // any is put back, so no move can land on a key that is still to be moved.
    std::vector<std::pair<kvimagetreeitem*, std::string>> moves;
    for (std::size_t k = 0; k < siblings.size(); ++k) {
        kvimagetreeitem& sibling = *siblings[k];
        // For example, after removing "1" from "1", "2" and "3" with base 1, "2" becomes "1" and
        // "3" becomes "2", and their descendants move with them.
        const std::string number = std::to_string(int64_t{first} + static_cast<int64_t>(k));
        const std::string newpath = parentpath.empty() ? number : parentpath + "/" + number;
        sibling.text = number;
        if (newpath == sibling.path) continue;
        const std::string oldpath = sibling.path;
        std::vector<kvimagetreeitem*> nodes;
        collectNodes(sibling, nodes);
        for (kvimagetreeitem* n : nodes) {
            // Only paths under the old prefix are rewritten; the rest of each path, such as "/4"
            // under "2/4", is kept.
            if (n->path.compare(0, oldpath.size(), oldpath) == 0)
                moves.emplace_back(n, newpath + n->path.substr(oldpath.size()));
        }
    }

    std::vector<std::array<std::vector<std::pair<std::size_t, kvtreevalue>>, kinds>> taken(moves.size());
    for (std::size_t m = 0; m < moves.size(); ++m) {
        for (std::size_t k = 0; k < kinds; ++k) {
            for (std::size_t i = 0; i < registry[k].size(); ++i) {
                auto found = tables[k].find(key(moves[m].first->path, i));
                if (found != tables[k].end()) {
                    taken[m][k].emplace_back(i, std::move(found->second));
                    tables[k].erase(found);
                }
            }
        }
    }
    for (std::size_t m = 0; m < moves.size(); ++m) {
        // The item's path changes only here, after every old key has been taken out.
        moves[m].first->path = moves[m].second;
        for (std::size_t k = 0; k < kinds; ++k)
            for (auto& [i, v] : taken[m][k]) tables[k][key(moves[m].second, i)] = std::move(v);
    }
}

std::vector<std::string> kvtreefieldmodel::getAllPaths() const {
    std::vector<std::string> out;
    collectPaths(items.topItems(), out);
    return out;
}

std::string kvtreefieldmodel::fullName(const std::string& name, const std::string& path) const {
    // Turns a path back into the names that addComplete reads: "link", "_" and "1/2" give
    // "link_1_2".
    return name + sep + replaceAll(path, '/', sep);
}

std::string kvtreefieldmodel::valueText(const subparameter& s, kind k, const kvtreevalue& v) {
    switch (k) {
        case text:
        case file: return v.text;
        case selection: return s.selectiontype == "0" ? std::to_string(v.number) : v.text;
        case color: {
            char digits[16];
            // Colours are written as at most six lower-case hex digits without leading zeros:
            // 0x00FF00 gives "ff00".
            std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(v.number) & 0xFFFFFFu);
            return digits;
        }
        case condition: return v.checked ? "1" : "0";
    }
    return {};
}

kvtreeparameters kvtreefieldmodel::getParameters() const {
    kvtreeparameters out;
    // Every node writes one name, one value and one generator for each registered sub-parameter,
    // kind by kind in enum order.
    for (const std::string& path : getAllPaths()) {
        for (std::size_t k = 0; k < kinds; ++k) {
            for (std::size_t i = 0; i < registry[k].size(); ++i) {
                const subparameter& s = registry[k][i];
                out.names.push_back(fullName(s.name, path));
                out.values.push_back(valueText(s, static_cast<kind>(k), value(static_cast<kind>(k), i, path)));
                out.generators.push_back(s.generator);
            }
        }
    }
    for (const auto& list : registry)
        for (const subparameter& s : list)
            out.subparameters.push_back({s.name, s.generatorstring, std::to_string(s.generator)});
    return out;
}

kvtreevalues kvtreefieldmodel::readNodeValues(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    // Each '|' ends one field, and empty fields between bars are kept: "a_1|x|a_2|y|" gives a_1,
    // x, a_2 and y.
    for (std::size_t bar = line.find('|'); bar != std::string_view::npos; bar = line.find('|', start)) {
        fields.emplace_back(line.substr(start, bar - start));
        start = bar + 1;
    }
    // Every pair ends with a "|", so only text after the last one is a field of its own.
    if (start < line.size()) fields.emplace_back(line.substr(start));
    // A field left without its value (a line cut short or edited by hand) is dropped: the
    // pairs before it still build their nodes.
    kvtreevalues out;
    // Fields pair up two at a time. An odd last field, as in "a_1|x|a_2", is dropped.
    for (std::size_t i = 0; i + 1 < fields.size(); i += 2) {
        out.names.push_back(std::move(fields[i]));
        out.values.push_back(std::move(fields[i + 1]));
    }
    return out;
}
