/*
 * Checks the image tree's model and its widget. The model turns a path into a depth and a last
 * token. addFolder creates missing parents and replaces an item with the same path. Presses select
 * rows and fold folders, and remove drops a selection that lay inside what it removed. The widget
 * paints the selected row and selects by pixel. Added items and changed folds show in rows() only
 * after initHelpVector rebuilds them. rowPaths flattens those rows into "path=text" strings, with
 * "+" for opened items, so a whole layout is compared in one assertion.
 */
#include "editor/kvimagetree.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Only visible rows are listed, in display order, so the children of a closed folder are absent.
std::vector<std::string> rowPaths(const kvimagetreemodel& m) {
    std::vector<std::string> out;
    for (const kvimagetreeitem* item : m.rows())
        out.push_back(item->path + "=" + item->text + (item->opened ? "+" : ""));
    return out;
}

}  // namespace

TEST(kvimagetreemodel, PathTokens) {
    struct Case {
        const char* path;
        int32_t deep;
        const char* last;
    } cases[] = {{"1/2/3", 2, "3"}, {"1/2/", 1, "2"}, {"/7", 0, "7"}, {"x", 0, "x"}, {"", -1, ""}, {"//", -1, ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(kvimagetreemodel::getDeep(c.path), c.deep) << c.path;
        EXPECT_EQ(kvimagetreemodel::getLastToken(c.path), c.last) << c.path;
    }
}

TEST(kvimagetreemodel, MissingParentBecomesAClosedFolderUnlessForcedOpen) {
    kvimagetreemodel m;
    // Folder "1" does not exist yet, so addFolder creates it as the parent of "1/2" and returns
    // the new "1/2" item.
    kvimagetreeitem* two = m.addFolder("1/2", " : b");
    // rows() reflects the tree only after this rebuild.
    m.initHelpVector();
    ASSERT_EQ(m.topItems().size(), 1u);
    const kvimagetreeitem& one = *m.topItems()[0];
    EXPECT_EQ(one.text, "1");
    EXPECT_TRUE(one.isfolder);
    EXPECT_FALSE(one.opened);
    ASSERT_EQ(one.subtree.size(), 1u);
    EXPECT_EQ(one.subtree[0].get(), two);
    EXPECT_EQ(two->parent, &one);
    EXPECT_EQ(two->deep, 1);
    EXPECT_EQ(rowPaths(m), std::vector<std::string>{"1=1"});  // closed: the child has no row

    kvimagetreemodel open;
    // With forceopen set, the created parents and the item itself are opened, so all three levels
    // get rows.
    open.forceopen = true;
    kvimagetreeitem* deep = open.addFolder("1/2/3", "");
    open.initHelpVector();
    EXPECT_EQ(rowPaths(open), (std::vector<std::string>{"1=1+", "1/2=2+", "1/2/3=3+"}));
    // Indentation is 10 pixels per level: depth 2 sits at x 26 and depth 1 at 16, so depth 0
    // starts at 6.
    EXPECT_EQ(open.rowX(*deep), 26);
    EXPECT_EQ(open.rowX(*deep->parent), 16);
    // The deepest visible row (depth 2 here) sets the canvas width: 18 + 185 + 20.
    EXPECT_EQ(open.maxWidth(), 223);
    // Three rows of 20 pixels each give 60.
    EXPECT_EQ(open.maxHeight(), 60);
}

// Adding "1" again replaces the earlier item. The replacement goes after the existing top-level
// items, so "2" now comes first, and the old item's children move to the new one.
TEST(kvimagetreemodel, SamePathReplacesTheItemAndKeepsItsChildren) {
    kvimagetreemodel m;
    m.forceopen = true;
    m.addFolder("1", " : old");
    m.addFolder("2", "");
    m.addFolder("1/1", " : child");
    kvimagetreeitem* fresh = m.addFolder("1", " : new");
    m.initHelpVector();
    EXPECT_EQ(rowPaths(m), (std::vector<std::string>{"2=2+", "1=1+", "1/1=1+"}));
    EXPECT_EQ(fresh->comment, " : new");
    ASSERT_EQ(fresh->subtree.size(), 1u);
    // The moved child's parent pointer is rewired to the replacing item.
    EXPECT_EQ(fresh->subtree[0]->parent, fresh);
}

TEST(kvimagetreemodel, PressesSelectRowsAndFoldFolders) {
    kvimagetreemodel m;
    m.addFolder("1", "");
    m.addFolder("1/1", "");
    m.addFolder("2", "");
    m.addFolder("3", "");
    m.initHelpVector();
    // Folder 1 is closed by default, so its child 1/1 has no row.
    ASSERT_EQ(m.rows().size(), 3u);  // 1 (closed), 2, 3

    // Rows are 20 pixels high, so y 45 falls in the third row (40 to 59), which is "3". x 40 is in
    // the label area.
    EXPECT_TRUE(m.mousePressed(40, 45));
    EXPECT_EQ(m.selected->path, "3");
    EXPECT_TRUE(m.treeselected);
    // y 60 would be a fourth row, which does not exist. The press returns false and clears
    // treeselected but keeps the previous selection.
    EXPECT_FALSE(m.mousePressed(40, 60));  // below the last row
    EXPECT_EQ(m.selected->path, "3");
    EXPECT_FALSE(m.treeselected);

    // At depth 0, x 10 lies left of the label, where a press toggles the fold without rebuilding
    // the rows.
    m.mousePressed(10, 5);  // the fold area of folder 1
    EXPECT_TRUE(m.topItems()[0]->opened);
    EXPECT_EQ(m.rows().size(), 3u);  // rows wait for the next rebuild
    m.initHelpVector();
    EXPECT_EQ(m.rows().size(), 4u);

    m.mouseDoubleClicked(30, 5);  // a double click on the label folds and rebuilds
    EXPECT_FALSE(m.topItems()[0]->opened);
    EXPECT_EQ(m.rows().size(), 3u);

    // Even with forceopen set, folder 1 must end closed after a fold press followed by a double
    // click on its label.
    m.forceopen = true;
    m.mousePressed(10, 5);
    m.mouseDoubleClicked(30, 5);
    EXPECT_FALSE(m.topItems()[0]->opened);
}

TEST(kvimagetreemodel, RemovingAnItemDropsASelectionInsideIt) {
    kvimagetreemodel m;
    m.forceopen = true;
    kvimagetreeitem* one = m.addFolder("1", "");
    m.addFolder("1/1", "");
    m.addFolder("2", "");
    m.initHelpVector();
    // With everything open, y 25 is the second row (20 to 39), node 1/1.
    m.mousePressed(30, 25);  // 1/1
    // remove hands back ownership of the removed item together with its subtree.
    std::unique_ptr<kvimagetreeitem> gone = m.remove(one);
    ASSERT_EQ(gone.get(), one);
    // The selected node 1/1 was inside the removed subtree, so the selection is cleared.
    EXPECT_EQ(m.selected, nullptr);
    // No initHelpVector call comes between these lines, so remove itself rebuilds the rows.
    EXPECT_EQ(rowPaths(m), std::vector<std::string>{"2=2+"});
    // An item no longer in the tree cannot be removed again, and the call gives nullptr.
    EXPECT_EQ(m.remove(one), nullptr);
}

TEST(kvimagetree, DrawsTheSelectedRowAndSelectsByPixel) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    kvimagetree tree(nullptr, 0, false, font);
    tree.setForceOpen(true);
    tree.addFolder("1", " : Home");
    tree.addFolder("1/1", " : News");
    tree.addFolder("2", " : Products");
    // The deepest row has depth 1, so the inner control is 10 pixels narrower than the 223 a
    // depth-2 row needs. It is 213 wide and three rows (60 pixels) high.
    tree.setBounds(0, 0, 200, 160);
    tree.show();
    EXPECT_EQ(tree.innerControl()->size(), QSize(213, 60));

    int presses = 0;
    QObject::connect(&tree, &kvimagetree::pressed, [&] { ++presses; });
    // y 45 is the third row, top-level node "2". The click emits pressed once and selects it.
    QTest::mouseClick(tree.innerControl(), Qt::LeftButton, {}, QPoint(40, 45));
    EXPECT_EQ(presses, 1);
    ASSERT_NE(tree.model().selected, nullptr);
    EXPECT_EQ(tree.model().selected->path, "2");

    const QImage shot = tree.innerControl()->grab().toImage();
    // Row 2 starts at y = 40, x = 6: the box is filled from (8, 43) and outlined at (7, 42).
    EXPECT_EQ(QColor(shot.pixel(9, 44)), kvimagetree::selectedColor());
    EXPECT_EQ(QColor(shot.pixel(7, 42)), QColor(Qt::black));
    EXPECT_EQ(QColor(shot.pixel(7, 58)), QColor(Qt::black));
    // Row "1/1" is not selected, and its box is painted white.
    EXPECT_EQ(QColor(shot.pixel(9, 24)), QColor(Qt::white));  // unselected row
}
