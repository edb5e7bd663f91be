#pragma once
// The effect catalogue: the built-in categories and effects, and the tree they make.
//
// Both tables are text-keyed tables of the generator's kind, so the order in which the tree
// shows the effects of a category is the tables' enumeration order, not the order of entry.

#include <string>
#include <string_view>
#include <vector>

#include "generator/kvtexttable.h"

// One effect of the catalogue.
struct kvappletinfo {
    kvappletinfo(std::string systemappletname, std::string appletname, std::string categorypath)
        : appletname(std::move(appletname)),
          systemappletname(std::move(systemappletname)),
          categorypath(std::move(categorypath)) {}

    std::string appletname;        // shown in the tree: capitalised words run together
    std::string systemappletname;  // the display name in lower case: the stem of the effect's files
    std::string categorypath;      // "i" for a top category, "i_j" for a sub-category
};

class kvappletcatalog {
public:
    using categorytable = kvtexttable<std::string>;
    using applettable = kvtexttable<kvappletinfo>;

    // Enters the built-in categories and effects; tables that already hold the whole set are
    // left alone.
    static void readAppletDefinitions(categorytable& categories, applettable& appletdefinitions);

    // One item of the effect tree: a category (with its items) or an effect (no items).
    struct node {
        std::string text;
        bool effect = false;
        std::vector<node> children;
    };
    // The top categories "0", "1", ... while they exist; under each its sub-categories "i_j"
    // with their effects, then the top category's own effects.
    static std::vector<node> menuTree(const categorytable& categories, const applettable& appletdefinitions);

    // The first effect, in enumeration order, whose display name is exactly the text.
    static const kvappletinfo* findByDisplayName(const applettable& appletdefinitions, std::string_view text);
};
