#pragma once

#include "editor/model/kvimagetreemodel.h"

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Named values as effect data carries them for a tree: two equally long lists, full names
// (sub-parameter name, separator, node path) and values.
struct kvtreevalues {
    std::vector<std::string> names;
    std::vector<std::string> values;
    bool operator==(const kvtreevalues&) const = default;
};

// One sub-parameter's value at one node. Which member counts depends on the kind: `text` for
// texts, files and selections of other types than "0"; `number` for colours (0xRRGGBB) and
// the chosen index of a type "0" selection (-1 for typed text that is no item); `checked`
// for conditions.
struct kvtreevalue {
    std::string text;
    int32_t number = 0;
    bool checked = false;
    bool operator==(const kvtreevalue&) const = default;
};

// What the tree hands to the effect-data writer: per node value its full name, its text and
// its sub-parameter's configuration number; and per registered sub-parameter the triple
// (name, generator string, configuration number in decimal).
struct kvtreeparameters {
    std::vector<std::string> names;
    std::vector<std::string> values;
    std::vector<int32_t> generators;
    std::vector<std::array<std::string, 3>> subparameters;
};

// Tree values that cannot be read. Raised before anything is changed.
class kvtreevalueerror : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The menu tree behind the tree field: the registered sub-parameters, the nodes (in the
// image tree's items) and every node's values, keyed path + "#" + the sub-parameter's index
// within its kind. Node numbers run from `base` without gaps among siblings; deleting a node
// renumbers the siblings after it and carries their values along.
//
// The separator stands between a sub-parameter's name and the path and between the numbers of
// the path, whole at every level, both when names are read and when they are written, so that
// a longer separator reads back what it wrote.
class kvtreefieldmodel {
public:
    enum kind { text = 0, file, selection, color, condition };
    static constexpr std::size_t kinds = 5;

    struct subparameter {
        std::string name;
        std::string tag;   // caption of its control
        std::string info;  // help text, kept but not shown
        kvtreevalues parameters;
        std::string leader;          // texts and files: "1" marks the leader
        std::string selectiontype;   // "0": the value is the chosen index; else the text
        std::string selectionitems;  // ";"-separated
        int32_t generator = 0;
        std::string generatorstring;

        bool isLeader() const { return leader == "1"; }
        std::vector<std::string> items() const;
    };

    // The model works on the items of `tree`, which the image tree shows, and keeps all its
    // folders open. An empty separator
    // could not tell names from paths and is refused.
    kvtreefieldmodel(kvimagetreemodel& tree, std::string separator, int32_t base);

    // Registration; stored lists of unequal length are refused and register nothing.
    void addText(const std::string& name, const std::string& tag, const std::string& info, kvtreevalues stored,
                 const std::string& leader, int32_t generator, const std::string& generatorstring);
    void addFile(const std::string& name, const std::string& tag, const std::string& info, kvtreevalues stored,
                 const std::string& leader, int32_t generator, const std::string& generatorstring);
    void addSelection(const std::string& name, const std::string& tag, const std::string& items,
                      const std::string& type, kvtreevalues stored, int32_t generator,
                      const std::string& generatorstring);
    void addColor(const std::string& name, const std::string& tag, const std::string& info, kvtreevalues stored,
                  int32_t generator, const std::string& generatorstring);
    void addCondition(const std::string& name, const std::string& tag, const std::string& info, kvtreevalues stored,
                      int32_t generator, const std::string& generatorstring);

    const std::vector<subparameter>& registered(kind k) const { return registry[k]; }
    std::size_t registeredCount() const;

    // Builds the nodes in tree order from the leader's stored values, with every node's values.
    // Without a leader, prints "Error, you must have a leader for tree" and builds nothing.
    // Answers whether there was a leader.
    bool addComplete();

    kvimagetreemodel& tree() { return items; }
    const std::string& separator() const { return sep; }
    int32_t base() const { return first; }

    kvtreevalue value(kind k, std::size_t index, const std::string& path) const;
    // Stores a value at the node; a leader's text also becomes the node's caption.
    void setValue(kvimagetreeitem& node, kind k, std::size_t index, const kvtreevalue& v);

    // New nodes come last among their siblings, with empty values. Adding a child needs a
    // selected node; a sibling of nothing or of a top-level node is a new top-level node.
    kvimagetreeitem* addChild(const kvimagetreeitem* selected);
    kvimagetreeitem* addSibling(const kvimagetreeitem* selected);
    // Removes the node, its descendants and their values, and renumbers the siblings after it.
    void remove(const kvimagetreeitem* node);

    kvtreeparameters getParameters() const;
    std::vector<std::string> getAllPaths() const;

    static std::string key(const std::string& path, std::size_t index) { return path + "#" + std::to_string(index); }

    // Reads one single-line tree value ("fullname|value|fullname|value|...") into its pairs.
    // Empty values stay in place; a last name without its value is left out.
    static kvtreevalues readNodeValues(std::string_view line);

private:
    void add(kind k, subparameter s);
    void addEmptyFields(const std::string& path);
    void renumber(const kvimagetreemodel::itemlist& siblings, const std::string& parentpath);
    std::string fullName(const std::string& name, const std::string& path) const;
    static std::string valueText(const subparameter& s, kind k, const kvtreevalue& v);

    kvimagetreemodel& items;
    std::string sep;
    int32_t first;
    std::array<std::vector<subparameter>, kinds> registry;
    std::array<std::unordered_map<std::string, kvtreevalue>, kinds> tables;
};
