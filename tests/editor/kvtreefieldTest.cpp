/*
 * Tests the tree field that edits a menu: an image tree of nodes, add-child, add-sibling and
 * delete buttons beneath it, and a scrolled column of sub-parameter controls that show the
 * selected node's values. Values are keyed by parameter name plus the node path, with "/" written
 * as "_", so caption_1_1 belongs to node 1/1. Selecting another node stores the shown controls
 * back before the new node's values are loaded, and getParameters stores the shown node first. The
 * fixture builds a field with seven sub-parameters, clicks its parts by pixel and reads back what
 * it writes.
 */
#include "editor/kvcolorbutton.h"
#include "editor/kvfilefield.h"
#include "editor/kvimagetree.h"
#include "editor/kvtreefield.h"
#include "support/ScriptedDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using Values = std::map<std::string, std::string>;

// A menu tree field on a window, as the editor builds one: caption (leader), link, icon,
// target (by index), style (by text), colour and a check box.
class TreeFieldFixture : public ::testing::Test {
protected:
    // The caption values decide which nodes exist. Every other sub-parameter gets only the values
    // whose names start with its own name, picked out of others.
    void build(const kvtreevalues& captions, const kvtreevalues& others = {}) {
        field = new kvtreefield(&window, 0, &window, QFont(), QFont(), QFont(), QFont(), "/tmp/work/", "/tmp/fonts/",
                                ".jpg;.gif;.jpeg", {}, "_", 1);
        // Within these 360 by 180 bounds the tree takes 200 by 160 and the column takes the rest.
        field->setBounds(2, 20, 360, 180);
        field->addText("caption", "Caption", "Entry text", captions, "1", 1, "0;-");
        field->addText("link", "Link", "Address", pick(others, "link"), "0", 1, "0;-");
        field->addFile("icon", "Icon", "Picture", pick(others, "icon"), "0", 1, "0;-");
        field->addSelection("target", "Target", "_self;_blank", "0", pick(others, "target"), 1, "0;-");
        field->addSelection("style", "Style", "bold;plain", "1", pick(others, "style"), 1, "0;-");
        field->addColor("color", "Colour", "Text colour", pick(others, "color"), 255, "0;-");
        field->addCondition("open", "Open", "Starts open", pick(others, "open"), 255, "0;-");
        // addComplete runs after every sub-parameter has been added, and the window is shown so
        // that clicks reach the controls.
        field->addComplete();
        window.resize(400, 250);
        window.show();
    }

    // rfind(prefix, 0) == 0 is a starts-with test. Names and values are copied in pairs, so the
    // two vectors stay the same length.
    static kvtreevalues pick(const kvtreevalues& all, const std::string& prefix) {
        kvtreevalues out;
        for (std::size_t i = 0; i < all.names.size(); ++i) {
            if (all.names[i].rfind(prefix, 0) == 0) {
                out.names.push_back(all.names[i]);
                out.values.push_back(all.values[i]);
            }
        }
        return out;
    }

    // Presses a row of the tree where it is drawn (20 pixels a row).
    void pressRow(int row) {
        // Rows are 20 pixels high: row n is hit at y 20n + 5, with x 40 in the label area instead
        // of the fold area.
        QTest::mouseClick(field->imageTree()->innerControl(), Qt::LeftButton, {}, {40, 20 * row + 5});
    }

    // Clicks whatever child of the field stands at a point given in the field's coordinates.
    void clickAt(QPoint p) {
        // Asserting that a child stands there makes a mistaken pixel fail visibly instead of
        // clicking nothing.
        QWidget* target = field->childAt(p);
        ASSERT_NE(target, nullptr) << p.x() << "," << p.y();
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(field, p));
    }

    // getParameters returns parallel name and value vectors, and they are gathered into a map for
    // lookup by name.
    Values written() {
        const kvtreeparameters p = field->getParameters();
        Values out;
        for (std::size_t i = 0; i < p.names.size(); ++i) out[p.names[i]] = p.values[i];
        return out;
    }

    // Each row is the node path followed by its comment, for example "1 : Home".
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const kvimagetreeitem* item : field->imageTree()->model().rows())
            out.push_back(item->path + item->comment);
        return out;
    }

    ScriptedDialogs dialogs;  // nothing here may open a real dialog
    QWidget window;
    kvtreefield* field = nullptr;
};

// The three nodes are 1, its child 1/1, and 2.
const kvtreevalues threeNodes{{"caption_1", "caption_1_1", "caption_2"}, {"Home", "News", "Shop"}};

}  // namespace

TEST_F(TreeFieldFixture, ControlsStandWhereTheColumnPutsThem) {
    build(threeNodes);
    // The tree takes 200 of the field's 360 pixels. The three buttons, 66 wide each, sit in the
    // 20-pixel strip under it, and the column gets 158 pixels from x 200.
    EXPECT_EQ(field->imageTree()->geometry(), QRect(0, 0, 200, 160));
    EXPECT_EQ(field->addChildButton()->geometry(), QRect(0, 160, 66, 19));
    EXPECT_EQ(field->addSiblingButton()->geometry(), QRect(67, 160, 66, 19));
    EXPECT_EQ(field->deleteButton()->geometry(), QRect(135, 160, 66, 19));
    EXPECT_EQ(field->deleteButton()->toolTip(), QStringLiteral("Delete the selected menu item and all it's sub items"));
    EXPECT_EQ(field->gridPanel()->geometry(), QRect(200, 0, 158, 180));
    // The column stays hidden until a node is selected.
    EXPECT_TRUE(field->gridPanel()->isHidden());

    // Each sub-parameter takes 42 pixels of the column, so seven take 294.
    EXPECT_EQ(field->sizeY(), 7 * 42);
    EXPECT_EQ(field->innerPanel()->size(), QSize(140, 7 * 42));
    EXPECT_EQ(field->label(0)->geometry(), QRect(0, 0, 140, 16));
    EXPECT_EQ(field->label(0)->text(), QStringLiteral("Caption :"));
    // The second text field sits one slot down: 42 plus the 16-pixel label gives y 58.
    EXPECT_EQ(field->textField(1)->geometry(), QRect(0, 58, 140, 25));
    EXPECT_EQ(field->fileField(0)->geometry(), QRect(0, 100, 140, 25));
    EXPECT_EQ(field->selectionField(0)->geometry(), QRect(0, 142, 140, 23));
    EXPECT_EQ(field->selectionField(1)->currentText(), QStringLiteral("bold"));
    // The colour is the sixth sub-parameter: 5 × 42 + 16 = 226.
    EXPECT_EQ(field->colorField(0)->geometry(), QRect(0, 226, 140, 25));
    EXPECT_EQ(field->conditionField(0)->geometry(), QRect(0, 260, 140, 25));
    EXPECT_EQ(field->conditionField(0)->text(), QStringLiteral("Open"));
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 : Home", "1/1 : News", "2 : Shop"}));
}

// Only two sub-parameters fit in 84 pixels, yet the inner panel is 150 high, so an opened colour
// picker, which is 150 tall, still fits inside it.
TEST_F(TreeFieldFixture, ASmallColumnLeavesRoomForAnOpenColourPicker) {
    field = new kvtreefield(&window, 0, &window, QFont(), QFont(), QFont(), QFont(), "", "", "", {}, "_", 1);
    field->addText("caption", "Caption", "", {}, "1", 1, "");
    field->addColor("color", "Colour", "", {}, 1, "");
    field->addComplete();
    EXPECT_EQ(field->sizeY(), 84);
    EXPECT_EQ(field->innerPanel()->height(), 150);
    // collapse(true) gives the picker its open 150-pixel height.
    field->colorField(0)->collapse(true);
    const QRect open = field->colorField(0)->geometry();
    EXPECT_EQ(open.height(), 150);
    EXPECT_GE(open.top(), 0);
    EXPECT_LE(open.bottom(), field->innerPanel()->height() - 1);
}

TEST_F(TreeFieldFixture, AnOpenColourPickerInATallColumnIsScrolledIntoView) {
    build(threeNodes);  // seven sub-parameters: the colour is the sixth, below the visible part
    pressRow(0);
    QScrollArea* column = field->gridPanel();
    ASSERT_EQ(column->verticalScrollBar()->value(), 0);
    kvcolorbutton* picker = field->colorField(0);
    // Clicking the picker opens it. The column must then scroll so that the whole open picker is
    // in the viewport and inside the inner panel.
    QTest::mouseClick(picker, Qt::LeftButton, {}, {70, 10});
    ASSERT_TRUE(picker->state().isDown());
    // The picker's geometry is moved by the scroll offset to get viewport coordinates.
    const QRect open = picker->geometry().translated(0, -column->verticalScrollBar()->value());
    EXPECT_GE(open.top(), 0);
    EXPECT_LE(open.bottom(), column->viewport()->height() - 1);
    EXPECT_LE(open.bottom() + column->verticalScrollBar()->value(), field->innerPanel()->height() - 1);
}

TEST_F(TreeFieldFixture, SelectingANodeShowsItsValuesAndStoresTheShownOnes) {
    build(threeNodes, {{"link_1_1", "color_1_1", "target_1_1", "style_1_1", "open_1_1", "icon_1_1"},
                       {"news.html", "ff00", "1", "plain", "1", "news.gif"}});
    // Row 1 is node 1/1. Its stored values fill every control: target index 1 shows "_blank", the
    // hex colour "ff00" reads as 0x00FF00, and open "1" ticks the box.
    pressRow(1);
    EXPECT_TRUE(field->gridPanel()->isVisible());
    EXPECT_TRUE(field->textField(0)->isVisible());
    EXPECT_EQ(field->shownItem()->path, "1/1");
    EXPECT_EQ(field->textField(0)->text(), QStringLiteral("News"));
    EXPECT_EQ(field->textField(1)->text(), QStringLiteral("news.html"));
    EXPECT_EQ(field->fileField(0)->getText(), "news.gif");
    EXPECT_EQ(field->selectionField(0)->currentText(), QStringLiteral("_blank"));
    EXPECT_EQ(field->selectionField(1)->currentText(), QStringLiteral("plain"));
    EXPECT_EQ(field->colorField(0)->getIntColor(), 0x00FF00);
    EXPECT_TRUE(field->conditionField(0)->isChecked());

    field->textField(0)->setText("Latest");
    QTest::keyClicks(field->textField(1), "?x");
    field->conditionField(0)->setChecked(false);
    // Pressing another node stores the edits of 1/1 first. Node 2 has no stored link, target or
    // open value, so those controls show empty, the first item and unchecked.
    pressRow(2);
    EXPECT_EQ(field->textField(0)->text(), QStringLiteral("Shop"));
    EXPECT_EQ(field->textField(1)->text(), QString());
    EXPECT_EQ(field->selectionField(0)->currentText(), QStringLiteral("_self"));
    EXPECT_FALSE(field->conditionField(0)->isChecked());
    // The stored caption also updates the tree row's comment.
    EXPECT_EQ(rows()[1], "1/1 : Latest");

    // Pressing the shown node again changes nothing, not even unstored edits.
    field->textField(0)->setText("Shop!");
    pressRow(2);
    EXPECT_EQ(field->textField(0)->text(), QStringLiteral("Shop!"));

    const Values out = written();  // stores the shown node's edits first
    EXPECT_EQ(out.at("caption_1_1"), "Latest");
    EXPECT_EQ(out.at("link_1_1"), "news.html?x");
    // An unticked condition is written as "0". The colour, which was never edited, comes back as
    // stored text.
    EXPECT_EQ(out.at("open_1_1"), "0");
    EXPECT_EQ(out.at("color_1_1"), "ff00");
    EXPECT_EQ(out.at("caption_2"), "Shop!");
    // Node 2 had no target value, and the shown first item is written back as index "0".
    EXPECT_EQ(out.at("target_2"), "0");
}

TEST_F(TreeFieldFixture, TypedTextThatIsNoItemIsStoredAsNoChoice) {
    build(threeNodes, {{"target_1"}, {"7"}});
    pressRow(0);
    // A stored index beyond the items shows no choice instead of the previous one.
    EXPECT_EQ(field->selectionField(0)->currentText(), QString());
    pressRow(2);
    QComboBox* target = field->selectionField(0);
    target->lineEdit()->selectAll();
    // "_top" is not one of the items, so it is written as index "-1".
    QTest::keyClicks(target->lineEdit(), "_top");
    EXPECT_EQ(written().at("target_2"), "-1");
    // Target index 7 for node 1 lay beyond the items; once shown as no choice, it is also written
    // as "-1".
    EXPECT_EQ(written().at("target_1"), "-1");
}

TEST_F(TreeFieldFixture, ButtonsAddAndDeleteNodesAtTheirPixels) {
    build(threeNodes, {{"link_2"}, {"shop.html"}});
    // In field coordinates the buttons lie at y 160 to 178: add child at x 0 to 66, add sibling at
    // 67 to 133, delete at 135 to 201.
    clickAt({30, 170});  // AddChild with nothing selected: nothing
    EXPECT_EQ(rows().size(), 3u);

    pressRow(0);
    clickAt({30, 170});   // AddChild under 1
    // The new child of 1 becomes 1/2 and the sibling of 1 becomes the next top-level number, 3.
    clickAt({100, 170});  // AddSibl. of 1: a new top-level node
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 : Home", "1/1 : News", "1/2 : ", "2 : Shop", "3 : "}));

    // Row 2 is now the new node 1/2.
    pressRow(2);
    field->textField(0)->setText("Fresh");
    pressRow(0);  // stores the new node's caption
    pressRow(1);
    // After the delete, rows are 1, 1/1, 2, 3. Later siblings are renumbered and carry their
    // values, so the caption typed for 1/2 now belongs to 1/1.
    clickAt({160, 170});  // Del. 1/1: 1/2 becomes 1/1
    // Nothing is shown after a delete: the column stays visible but its controls are hidden.
    EXPECT_EQ(field->shownItem(), nullptr);
    EXPECT_FALSE(field->textField(0)->isVisible());
    EXPECT_TRUE(field->gridPanel()->isVisible());
    EXPECT_EQ(rows(), (std::vector<std::string>{"1 : Home", "1/1 : Fresh", "2 : Shop", "3 : "}));
    clickAt({160, 170});  // nothing selected any more
    EXPECT_EQ(rows().size(), 4u);

    // Row 2 is now top-level node 2, whose stored link survived the renumbering of the nodes above
    // it.
    pressRow(2);
    EXPECT_TRUE(field->textField(0)->isVisible());
    EXPECT_EQ(field->textField(1)->text(), QStringLiteral("shop.html"));
    const Values out = written();
    EXPECT_EQ(out.at("caption_1_1"), "Fresh");
    // After the renumbering no key for 1/2 is written.
    EXPECT_EQ(out.count("caption_1_2"), 0u);
    // The new node 3 was never edited and still gets its style written as "bold".
    EXPECT_EQ(out.at("style_3"), "bold");
}

TEST_F(TreeFieldFixture, WrittenValuesBuildTheSameFieldAgain) {
    // The stored open value "Y" ticks the box, and the style "free text" is none of its items but
    // is shown as it was stored.
    build(threeNodes, {{"color_2", "open_1", "style_1_1"}, {"abcdef", "Y", "free text"}});
    pressRow(0);
    EXPECT_TRUE(field->conditionField(0)->isChecked());
    pressRow(1);
    EXPECT_EQ(field->selectionField(1)->currentText(), QStringLiteral("free text"));
    const kvtreeparameters first = field->getParameters();
    ASSERT_EQ(first.subparameters.size(), 7u);
    // Each sub-parameter entry is its name, the format string and the number it was added with,
    // here the colour's 255.
    EXPECT_EQ(first.subparameters[5], (std::array<std::string, 3>{"color", "0;-", "255"}));
    // One generator entry is written for every name.
    EXPECT_EQ(first.generators.size(), first.names.size());

    kvtreevalues all{first.names, first.values};
    delete field;
    // Rebuilding from the written values must give identical names and values.
    build(pick(all, "caption"), all);
    const kvtreeparameters second = field->getParameters();
    EXPECT_EQ(second.names, first.names);
    EXPECT_EQ(second.values, first.values);
}
