/*
 * Tests the applet catalogue that readAppletDefinitions fills and the menu tree that menuTree
 * derives from it. The tree has seven top categories, each listing its sub-categories before its
 * own effects, with effects in the table's order. The tables hold 22 categories and 40 definitions
 * keyed by lower-case display name, reading them twice adds nothing, and lookup goes by exact
 * display name. Each test builds a fresh catalogue, so no state carries between tests.
 */
#include "shell/model/kvappletcatalog.h"

#include "flash/util/CaseFolding.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "generator/kvutil.h"

namespace {

using node = kvappletcatalog::node;

// Each construction reads the built-in definitions into its own empty tables; tree() builds a new
// tree on every call and leaves the tables untouched.
struct catalogue {
    kvappletcatalog::categorytable categories;
    kvappletcatalog::applettable appletdefinitions;
    catalogue() { kvappletcatalog::readAppletDefinitions(categories, appletdefinitions); }
    std::vector<node> tree() const { return kvappletcatalog::menuTree(categories, appletdefinitions); }
};

// Display texts of the nodes in their given order, so a whole level's order is checked by one
// comparison.
std::vector<std::string> texts(const std::vector<node>& nodes) {
    std::vector<std::string> out;
    for (const node& n : nodes) out.push_back(n.text);
    return out;
}

TEST(kvappletcatalog, treeShowsTheCategoriesInKeyOrderSubCategoriesFirst) {
    const std::vector<node> tree = catalogue().tree();
    EXPECT_EQ(texts(tree), (std::vector<std::string>{"Messengers", "Menus", "Scrollers", "Slide Shows", "Miscellaneous",
                                                     "Animations", "JavaScript"}));
    // Each top category: its sub-categories (with their effect counts), then its own effect count.
    struct expected {
        std::vector<std::pair<std::string, std::size_t>> subs;
        std::size_t own;
    };
    // Rows match the tree's top nodes by index; Messengers, for example, has 2 + 3 effects in its
    // sub-categories and 6 of its own, 11 effects in all.
    const expected shape[] = {
        {{{"3D", 2}, {"Image Processing", 3}}, 6},
        {{{"Tree Menus", 3}, {"Two Level Menus", 2}, {"Single Level Menus", 3}}, 0},
        {{}, 3},
        {{{"Image Processing", 3}, {"Geometrical", 2}, {"Twisters", 1}}, 1},
        {{{"Clocks", 1}, {"Games", 1}, {"Charts", 2}}, 0},
        {{{"Image Processing", 2}, {"Titles", 2}}, 0},
        {{{"Page Effects", 2}, {"Cursor Effects", 1}}, 0},
    };
    // Stops here if the counts differ, so the loop below never indexes shape out of range.
    ASSERT_EQ(tree.size(), std::size(shape));
    std::size_t effects = 0;
    for (std::size_t i = 0; i < tree.size(); ++i) {
        const std::vector<node>& items = tree[i].children;
        // Sub-categories come first, so index k below subs.size() must be a sub-category node and
        // every later index an effect.
        ASSERT_EQ(items.size(), shape[i].subs.size() + shape[i].own) << tree[i].text;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const bool sub = k < shape[i].subs.size();
            EXPECT_EQ(items[k].effect, !sub) << tree[i].text << " " << k;
            if (!sub) continue;
            EXPECT_EQ(items[k].text, shape[i].subs[k].first);
            EXPECT_EQ(items[k].children.size(), shape[i].subs[k].second) << items[k].text;
            // Effects under a sub-category are leaves: the tree never goes below sub-category
            // level.
            for (const node& e : items[k].children) EXPECT_TRUE(e.effect && e.children.empty()) << e.text;
            effects += items[k].children.size();
        }
        effects += shape[i].own;
    }
    // Sub-category effects give 5 + 8 + 0 + 6 + 4 + 4 + 3 = 30 and top-level effects 6 + 3 + 1 =
    // 10, which matches the 40 definitions counted in the test below.
    EXPECT_EQ(effects, 40u);
}

// The effects of a category come in the catalogue's hash-table order, not in the order of entry
// (the Messengers were entered as WaveMessage, BounceLetters, FadeMessage, TypeWriter, ...).
TEST(kvappletcatalog, effectsOfACategoryFollowTheTableOrder) {
    const std::vector<node> tree = catalogue().tree();
    std::vector<std::string> messengers;
    for (const node& n : tree[0].children)
        if (n.effect) messengers.push_back(n.text);
    // Worked out apart from the table's code, by a model of the classic chained hash table.
    EXPECT_EQ(messengers, (std::vector<std::string>{"SpiralText", "ShadowText", "TypeWriter", "FadeMessage",
                                                    "WaveMessage", "BounceLetters"}));
    std::vector<std::string> scrollers;
    // Scrollers has no sub-categories, so every child is an effect and no filter is needed.
    for (const node& n : tree[2].children) scrollers.push_back(n.text);
    EXPECT_EQ(scrollers, (std::vector<std::string>{"ImageScroller", "NewsTicker", "VerticalScroller"}));
}

TEST(kvappletcatalog, entriesAreKeyedByTheLowerCaseDisplayName) {
    catalogue c;
    // 22 is the 7 top categories plus the 2 + 3 + 0 + 3 + 3 + 2 + 2 = 15 sub-categories shown in
    // the tree.
    EXPECT_EQ(c.categories.size(), 22u);
    EXPECT_EQ(c.appletdefinitions.size(), 40u);
    std::set<std::string> shown;
    for (const auto& [key, info] : c.appletdefinitions) {
        EXPECT_EQ(key, info.systemappletname);
        EXPECT_EQ(info.systemappletname, flash::latin1LowerCase(info.appletname));
        EXPECT_TRUE(kvutil::isBareFileName(info.systemappletname));
        EXPECT_NE(c.categories.get(info.categorypath), nullptr) << info.categorypath;
        // insert reports false for a display name already seen, so any duplicate fails here.
        EXPECT_TRUE(shown.insert(info.appletname).second) << info.appletname;
    }
    // Entering again changes nothing.
    kvappletcatalog::readAppletDefinitions(c.categories, c.appletdefinitions);
    // The second read leaves both sizes unchanged, so entries with a key already present add
    // nothing.
    EXPECT_EQ(c.categories.size(), 22u);
    EXPECT_EQ(c.appletdefinitions.size(), 40u);
}

TEST(kvappletcatalog, effectsAreFoundByTheirExactDisplayName) {
    catalogue c;
    const kvappletinfo* found = kvappletcatalog::findByDisplayName(c.appletdefinitions, "NewsTicker");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->systemappletname, "newsticker");
    // NewsTicker appears under Scrollers in the test above, and its category path is "2".
    EXPECT_EQ(found->categorypath, "2");
    // The lower-case key, a trailing space, a category name and the empty string all miss:
    // matching is against the display name only, with case and spaces exact.
    for (const char* text : {"newsticker", "NewsTicker ", "Scrollers", ""})
        EXPECT_EQ(kvappletcatalog::findByDisplayName(c.appletdefinitions, text), nullptr) << text;
}

}  // namespace
