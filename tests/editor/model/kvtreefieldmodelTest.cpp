/*
 * Checks kvtreefieldmodel, which reads flat names such as caption_1_2 into numbered nodes of a
 * kvimagetreemodel and writes them back as name/value parameters. Each test builds the model
 * through the Menu fixture, which registers seven fields and then calls addComplete. The helpers
 * read the result back two ways: the tree's paths and item comments, and the parameters that
 * getParameters writes. The tests cover reading stored values, round trips, deleting with
 * renumbering, adding nodes, editing the leader, other separators and bases, and refused input.
 */
#include "editor/model/kvtreefieldmodel.h"

#include <gtest/gtest.h>

#include <map>

using Lines = std::vector<std::string>;
using K = kvtreefieldmodel;

namespace {

// A menu tree as effects define one: the caption leads; a link, a target chosen by index, a
// style chosen by text, an icon, a colour and a check box per node.
struct Menu {
    // tree is declared before model, so it already exists when model is constructed from it.
    // Separator and base shape every name: "_" and 1 turn path 1/2 into caption_1_2.
    explicit Menu(std::map<std::string, std::string> stored, std::string separator = "_", int32_t base = 1)
        : model(tree, std::move(separator), base) {
        // Caption alone is registered with "1" in this argument, which makes it the leader. Its
        // value becomes each node's comment, and its stored names decide which nodes are built.
        // WithoutALeaderNoNodeIsBuilt passes "0" here and gets an empty tree.
        model.addText("caption", "Caption", "The entry's text", pick(stored, "caption"), "1", 1, "0;-");
        model.addText("link", "Link", "Where it leads", pick(stored, "link"), "0", 1, "0;-");
        model.addFile("icon", "Icon", "Picture", pick(stored, "icon"), "0", 0, "");
        // target and style are both selections, but target keeps an index (stored "1" reads back
        // as the number 1, and a new node writes 0). style keeps the item's text: "plain" stays as
        // it is, and a new node writes "bold", the first item.
        model.addSelection("target", "Target", "_self;_blank", "0", pick(stored, "target"), 1, "0;-");
        model.addSelection("style", "Style", "bold;plain", "1", pick(stored, "style"), 1, "0;-");
        model.addColor("color", "Colour", "Text colour", pick(stored, "color"), 255, "0;-");
        model.addCondition("open", "Open", "Starts open", pick(stored, "open"), 255, "0;-");
        model.addComplete();
    }

    // The stored values whose full names start with the prefix.
    static kvtreevalues pick(const std::map<std::string, std::string>& stored, const std::string& prefix) {
        kvtreevalues out;
        for (const auto& [name, value] : stored) {
            if (name.compare(0, prefix.size(), prefix) == 0) {
                out.names.push_back(name);
                out.values.push_back(value);
            }
        }
        return out;
    }

    // The nodes in depth-first order as path and caption.
    Lines nodes() const {
        Lines out;
        // Each path is looked up again to read its comment, which holds " : " plus the caption, so
        // node 1/2 captioned Team prints "1/2 : Team".
        for (const std::string& path : model.getAllPaths()) out.push_back(path + find(path)->comment);
        return out;
    }

    // Searches with an explicit stack, so items are not visited in tree order. Returns the first
    // item whose path matches exactly, or nullptr.
    kvimagetreeitem* find(const std::string& path) const {
        std::vector<const kvimagetreemodel::itemlist*> lists{&tree.topItems()};
        while (!lists.empty()) {
            const kvimagetreemodel::itemlist* list = lists.back();
            lists.pop_back();
            for (const auto& item : *list) {
                if (item->path == path) return item.get();
                lists.push_back(&item->subtree);
            }
        }
        return nullptr;
    }

    // The values written for one node, "name=value" in the written order.
    Lines written(const std::string& suffix) const {
        const kvtreeparameters p = model.getParameters();
        Lines out;
        for (std::size_t i = 0; i < p.names.size(); ++i) {
            const std::string& n = p.names[i];
            if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0 &&
                n.find('_') == n.size() - suffix.size())
                out.push_back(n + "=" + p.values[i]);
        }
        return out;
    }

    // Map order makes two outputs comparable however they were written. A name written twice keeps
    // its last value.
    std::map<std::string, std::string> all() const {
        const kvtreeparameters p = model.getParameters();
        std::map<std::string, std::string> out;
        for (std::size_t i = 0; i < p.names.size(); ++i) out[p.names[i]] = p.values[i];
        return out;
    }

    kvimagetreemodel tree;
    kvtreefieldmodel model;
};

}  // namespace

// The stored names arrive in lexical order, yet the nodes come out sorted by path, with children
// right after their parent. Numbering at a level stops at the first missing number, so caption_4
// is dropped because caption_3 is absent.
TEST(kvtreefieldmodel, StoredCaptionsBuildTheNodesInTreeOrder) {
    Menu m({{"caption_2", "Contact"},
            {"caption_1_2", "Team"},
            {"caption_1", "About"},
            {"caption_1_1", "History"},
            {"caption_4", "Lost"},  // after the gap at 3: never built
            {"caption_1_2_1", "Jobs"},
            {"link_1_2", "team.html"},
            {"target_1_2", "1"},
            {"style_1_2", "plain"},
            {"color_1_2", "FF00"},
            {"open_1_2", "Y"},
            {"icon_1_2", "team.gif"}});
    EXPECT_EQ(m.nodes(), (Lines{"1 : About", "1/1 : History", "1/2 : Team", "1/2/1 : Jobs", "2 : Contact"}));
    // value takes a field kind and an index among the fields of that kind: text 1 is link, because
    // caption is text 0.
    EXPECT_EQ(m.model.value(K::text, 1, "1/2").text, "team.html");
    EXPECT_EQ(m.model.value(K::file, 0, "1/2").text, "team.gif");
    EXPECT_EQ(m.model.value(K::selection, 0, "1/2").number, 1);
    EXPECT_EQ(m.model.value(K::selection, 1, "1/2").text, "plain");
    // The stored colour "FF00" is read as hexadecimal, giving 0x00FF00.
    EXPECT_EQ(m.model.value(K::color, 0, "1/2").number, 0x00FF00);
    EXPECT_TRUE(m.model.value(K::condition, 0, "1/2").checked);
    // Node 1 has no stored values but its caption: empty texts, index 0, black, unchecked.
    EXPECT_EQ(m.written("_1"),
              (Lines{"caption_1=About", "link_1=", "icon_1=", "target_1=0", "style_1=", "color_1=0", "open_1=0"}));
    // The leader is a node's caption in the tree: its number, a blank and " : " + caption.
    EXPECT_EQ(m.find("1/2")->text, "2");
}

// The first model normalises what it reads; for example, an unreadable colour becomes 0. A second
// model built from that output must give the same nodes and write the same values.
TEST(kvtreefieldmodel, WrittenValuesReadBackToTheSameTree) {
    const std::map<std::string, std::string> first{
        {"caption_1", "Home"},  {"caption_1_1", ""},      {"caption_2", "Shop"}, {"link_1_1", "a.html"},
        {"target_1", "-1"},     {"style_2", "bold"},      {"color_2", "ff00"},   {"open_1_1", "1"},
        {"icon_2", "shop.jpg"}, {"color_1", "notanumber"}};
    Menu once(first);
    const std::map<std::string, std::string> written = once.all();
    EXPECT_EQ(written.at("color_2"), "ff00");  // pure green: lower case, no leading zeros
    EXPECT_EQ(written.at("open_1_1"), "1");    // a checked box written as "1" reads back checked
    EXPECT_EQ(written.at("color_1"), "0");     // an unreadable number reads as 0
    EXPECT_EQ(written.at("caption_1_1"), "");
    EXPECT_EQ(written.at("target_1"), "-1");

    Menu again(written);
    EXPECT_EQ(again.nodes(), once.nodes());
    EXPECT_EQ(again.all(), written);
}

// Removing a node moves each later sibling down by one and renames the values of its whole subtree
// to match, and the highest old names disappear. "ninth of ten" checks that number 10 becomes 9
// for a child too: caption_10_1 becomes caption_9_1.
TEST(kvtreefieldmodel, DeletingRenumbersTheLaterSiblingsWithTheirValues) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> stored;
        const char* removed;
        Lines nodes;
        std::map<std::string, std::string> moved;  // full name -> value after the delete
        Lines gone;                                // full names no longer written
    } cases[] = {
        {"first child",
         {{"caption_1", "A"}, {"caption_1_1", "B"}, {"caption_1_2", "C"}, {"caption_1_2_1", "D"}, {"link_1_2_1", "d"}},
         "1/1",
         {"1 : A", "1/1 : C", "1/1/1 : D"},
         {{"caption_1_1", "C"}, {"link_1_1_1", "d"}},
         {"caption_1_2", "caption_1_2_1"}},
        {"ninth of ten at the top",
         {{"caption_1", "1"},
          {"caption_2", "2"},
          {"caption_3", "3"},
          {"caption_4", "4"},
          {"caption_5", "5"},
          {"caption_6", "6"},
          {"caption_7", "7"},
          {"caption_8", "8"},
          {"caption_9", "9"},
          {"caption_10", "10"},
          {"caption_10_1", "10.1"},
          {"color_10_1", "abc"}},
         "9",
         {"1 : 1", "2 : 2", "3 : 3", "4 : 4", "5 : 5", "6 : 6", "7 : 7", "8 : 8", "9 : 10", "9/1 : 10.1"},
         {{"caption_9", "10"}, {"caption_9_1", "10.1"}, {"color_9_1", "abc"}},
         {"caption_10", "caption_10_1"}},
        {"first of three with children",
         {{"caption_1", "A"},
          {"caption_1_1", "A1"},
          {"caption_2", "B"},
          {"caption_2_1", "B1"},
          {"caption_3", "C"},
          {"caption_3_1", "C1"},
          {"link_3_1", "c"}},
         "1",
         {"1 : B", "1/1 : B1", "2 : C", "2/1 : C1"},
         {{"caption_1_1", "B1"}, {"caption_2_1", "C1"}, {"link_2_1", "c"}},
         {"caption_3", "caption_3_1"}},
    };
    for (const Case& c : cases) {
        Menu m(c.stored);
        m.model.remove(m.find(c.removed));
        EXPECT_EQ(m.nodes(), c.nodes) << c.name;
        const std::map<std::string, std::string> after = m.all();
        for (const auto& [name, value] : c.moved) {
            ASSERT_TRUE(after.count(name)) << c.name << ": " << name;
            EXPECT_EQ(after.at(name), value) << c.name << ": " << name;
        }
        for (const std::string& name : c.gone) EXPECT_EQ(after.count(name), 0u) << c.name << ": " << name;
        EXPECT_EQ(m.find("1")->text, "1") << c.name;
    }
}

// addChild appends after the existing children, so node 2, which has two children, gets 2/3. A new
// node writes empty texts, index 0 and the first style item, unlike a stored node, whose missing
// style is written empty.
TEST(kvtreefieldmodel, AddedNodesComeLastWithEmptyValues) {
    Menu m({{"caption_1", "A"}, {"caption_2", "B"}, {"caption_2_1", "B1"}, {"caption_2_2", "B2"}});
    kvimagetreeitem* child = m.model.addChild(m.find("2"));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->path, "2/3");
    EXPECT_EQ(m.written("_2_3"), (Lines{"caption_2_3=", "link_2_3=", "icon_2_3=", "target_2_3=0", "style_2_3=bold",
                                        "color_2_3=0", "open_2_3=0"}));

    // addSibling appends at the end of the level, not right after the given node: the sibling of
    // 2/1 becomes 2/4.
    EXPECT_EQ(m.model.addSibling(m.find("2/1"))->path, "2/4");
    EXPECT_EQ(m.model.addSibling(m.find("1"))->path, "3");
    // Given nullptr, addSibling adds at the top level, while addChild returns nullptr.
    EXPECT_EQ(m.model.addSibling(nullptr)->path, "4");
    EXPECT_EQ(m.model.addChild(nullptr), nullptr);
    EXPECT_EQ(m.nodes(), (Lines{"1 : A", "2 : B", "2/1 : B1", "2/2 : B2", "2/3 : ", "2/4 : ", "3 : ", "4 : "}));
    EXPECT_EQ(m.tree.rows().size(), 8u);  // folders start open
}

// Only the leader field changes the node's comment: setting text 1 (link) leaves " : A", while
// text 0 (caption) renames the node.
TEST(kvtreefieldmodel, StoringALeaderValueRenamesTheNode) {
    Menu m(std::map<std::string, std::string>{{"caption_1", "A"}});
    kvimagetreeitem* node = m.find("1");
    m.model.setValue(*node, K::text, 1, {"x.html"});
    EXPECT_EQ(node->comment, " : A");
    m.model.setValue(*node, K::text, 0, {"Start"});
    EXPECT_EQ(node->comment, " : Start");
    EXPECT_EQ(m.written("_1")[1], "link_1=x.html");
}

// No field is registered as leader. addComplete prints the error, returns false and builds
// nothing, yet addSibling still numbers a new node from base 0.
TEST(kvtreefieldmodel, WithoutALeaderNoNodeIsBuilt) {
    kvimagetreemodel tree;
    kvtreefieldmodel model(tree, "_", 0);
    model.addText("caption", "Caption", "", {{"caption_0"}, {"A"}}, "0", 1, "");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(model.addComplete());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error, you must have a leader for tree\n");
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(model.addSibling(nullptr)->path, "0");
}

TEST(kvtreefieldmodel, ALongerSeparatorReadsBackWhatItWrote) {
    Menu m({{"caption__1", "A"}, {"caption__1__1", "B"}, {"link__1__1", "b"}}, "__", 0);
    EXPECT_EQ(m.nodes(), (Lines{}));  // base 0: nothing is numbered 1 first
    Menu n({{"caption__0", "A"}, {"caption__0__0", "B"}, {"link__0__0", "b"}}, "__", 0);
    EXPECT_EQ(n.nodes(), (Lines{"0 : A", "0/0 : B"}));
    EXPECT_EQ(n.all().at("link__0__0"), "b");
    Menu again(n.all(), "__", 0);
    EXPECT_EQ(again.all(), n.all());
}

// A registration whose name and value counts differ throws and is not counted, so registeredCount
// stays at the one text field. An empty separator is refused at construction.
TEST(kvtreefieldmodel, MalformedValuesAreRefusedWithoutChange) {
    kvimagetreemodel tree;
    kvtreefieldmodel model(tree, "_", 1);
    model.addText("caption", "Caption", "", {{"caption_1"}, {"A"}}, "1", 1, "");
    try {
        model.addColor("color", "Colour", "", {{"color_1", "color_2"}, {"ff"}}, 1, "");
        FAIL() << "unequal lists were taken";
    } catch (const kvtreevalueerror& e) {
        EXPECT_STREQ(e.what(), "Malformed tree values for the color \"color\": 2 names but 1 values");
    }
    EXPECT_EQ(model.registeredCount(), 1u);
    EXPECT_THROW(kvtreefieldmodel(tree, "", 1), kvtreevalueerror);
}

// Splits on '|' and takes the items in name/value pairs. An empty item keeps its place as an empty
// value, and one trailing '|' adds nothing. An odd item at the end is a name without a value and
// is dropped, as "a|b|c" shows.
TEST(kvtreefieldmodel, SingleLineValuesKeepEmptyValuesInPlaceAndDropANameWithoutValue) {
    struct Case {
        const char* line;
        kvtreevalues pairs;
    } cases[] = {
        {"caption_1|Home|caption_2|Shop|", {{"caption_1", "caption_2"}, {"Home", "Shop"}}},
        {"caption_1||caption_2|Shop|", {{"caption_1", "caption_2"}, {"", "Shop"}}},
        {"caption_1|Home|caption_2||", {{"caption_1", "caption_2"}, {"Home", ""}}},
        {"caption_1| |", {{"caption_1"}, {" "}}},
        {"caption_1|Home", {{"caption_1"}, {"Home"}}},
        {"", {}},
        // A name left without its value is dropped; the pairs before it stay.
        {"caption_1|Home|caption_2|", {{"caption_1"}, {"Home"}}},
        {"caption_1|Home|caption_2", {{"caption_1"}, {"Home"}}},
        {"|", {}},
        {"a|b|c", {{"a"}, {"b"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(kvtreefieldmodel::readNodeValues(c.line), c.pairs) << c.line;
}

// Removing the first of 120 top-level nodes renumbers all 119 later ones, and the last node's link
// moves from link_120 to link_119 with it.
TEST(kvtreefieldmodel, ALongMenuRenumbersEveryLaterSibling) {
    std::map<std::string, std::string> stored;
    constexpr int n = 120;
    for (int i = 1; i <= n; ++i) stored["caption_" + std::to_string(i)] = "entry " + std::to_string(i);
    stored["link_" + std::to_string(n)] = "last.html";
    Menu m(stored);
    ASSERT_EQ(m.tree.rows().size(), static_cast<std::size_t>(n));
    m.model.remove(m.tree.topItems().front().get());
    EXPECT_EQ(m.tree.topItems().back()->path, std::to_string(n - 1));
    EXPECT_EQ(m.model.value(K::text, 1, std::to_string(n - 1)).text, "last.html");
}
