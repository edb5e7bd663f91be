#include <filesystem>

#include <QImage>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include "qtconvert/Latin1.h"
#include "shell/velumo.h"
#include "support/ScriptedDialogs.h"
#include "shell/CatalogueFixture.h"

namespace {

namespace fs = std::filesystem;

class velumoCatalogueTest : public CatalogueFixture {
protected:
    void prepare() override {
        // Tree icons of one colour each, so a test can tell them apart.
        for (const auto& [name, colour] : {std::pair{"menuiconclosed.gif", Qt::red},
                                           {"menuiconopen.gif", Qt::blue},
                                           {"menuiconapple.gif", Qt::green}}) {
            QImage icon(8, 8, QImage::Format_RGB32);
            icon.fill(colour);
            ASSERT_TRUE(icon.save(qtext(systemfolder + name), "PNG"));
        }
    }
    void SetUp() override {
        CatalogueFixture::SetUp();
        tree = main->getShell()->findChild<QTreeWidget*>("applettree");
        preview = main->getShell()->findChild<QPushButton*>("previewappletbutton");
        edit = main->getShell()->findChild<QPushButton*>("editappletbutton");
        main->getShell()->show();
    }

    static QColor iconColour(const QTreeWidgetItem* item) {
        return item->icon(0).pixmap(8, 8).toImage().pixelColor(4, 4);
    }
    QTreeWidgetItem* top(const char* text) const {
        const QList<QTreeWidgetItem*> found = tree->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    void press(QTreeWidgetItem* item) {
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    void doubleClick(const QPoint& at) { QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at); }

    QTreeWidget* tree = nullptr;
    QPushButton* preview = nullptr;
    QPushButton* edit = nullptr;
};

TEST_F(velumoCatalogueTest, treeShowsTheCategoriesClosedWithTheirIcons) {
    ASSERT_EQ(tree->topLevelItemCount(), 7);
    const char* names[] = {"Messengers",    "Menus",      "Scrollers", "Slide Shows",
                           "Miscellaneous", "Animations", "JavaScript"};
    for (int i = 0; i < 7; ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        EXPECT_EQ(item->text(0), names[i]);
        EXPECT_FALSE(item->isExpanded());
        EXPECT_EQ(iconColour(item), QColor(Qt::red)) << names[i];
    }
    QTreeWidgetItem* messengers = top("Messengers");
    EXPECT_EQ(messengers->child(1)->text(0), "Image Processing");
    EXPECT_EQ(iconColour(messengers->child(1)), QColor(Qt::red));
    EXPECT_EQ(iconColour(messengers->child(1)->child(0)), QColor(Qt::green));
    EXPECT_EQ(iconColour(messengers->child(2)), QColor(Qt::green));  // the first of its own effects
    EXPECT_FALSE(tree->font().bold());
    EXPECT_EQ(tree->font().pointSize(), 10);
}

TEST_F(velumoCatalogueTest, foldersShowOpenWhileExpanded) {
    QTreeWidgetItem* menus = top("Menus");
    tree->expandItem(menus);
    EXPECT_EQ(iconColour(menus), QColor(Qt::blue));
    EXPECT_EQ(iconColour(menus->child(0)), QColor(Qt::red));
    tree->collapseItem(menus);
    EXPECT_EQ(iconColour(menus), QColor(Qt::red));
}

// "*" expands every item below the current one, and the toolkit notifies an expansion for
// effects too (they have no children to show): they keep their own icon.
TEST_F(velumoCatalogueTest, expandingEverythingLeavesEffectsTheirIcon) {
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = tree->topLevelItem(i);
        tree->setCurrentItem(category);
        QTest::keyClick(tree, Qt::Key_Asterisk);
        ASSERT_TRUE(category->isExpanded()) << category->text(0).toStdString();
    }
    int effects = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const bool effect = (*it)->childCount() == 0;
        effects += effect;
        EXPECT_EQ(iconColour(*it), effect ? QColor(Qt::green) : QColor(Qt::blue)) << (*it)->text(0).toStdString();
    }
    EXPECT_EQ(effects, 40);
    // Closed again, a category shows its closed folder; its effects stay as they are.
    QTreeWidgetItem* messengers = top("Messengers");
    tree->setCurrentItem(messengers);
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_EQ(iconColour(messengers), QColor(Qt::red));
    EXPECT_EQ(iconColour(messengers->child(2)), QColor(Qt::green));
}

TEST_F(velumoCatalogueTest, pressesEnableTheButtonsOnEffectsOnly) {
    QTreeWidgetItem* scrollers = top("Scrollers");
    tree->expandItem(scrollers);
    press(scrollers->child(0));
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_TRUE(edit->isEnabled());
    press(scrollers);
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_TRUE(dialogs.calls.empty());
}

// Only mouse presses set the buttons: a selection made with the keys leaves them as they are,
// and Enter opens nothing; "Edit" acts on what is selected when it is pressed.
TEST_F(velumoCatalogueTest, theKeysNeitherSetTheButtonsNorOpenEffects) {
    QTreeWidgetItem* scrollers = top("Scrollers");
    tree->setFocus();
    tree->setCurrentItem(scrollers);
    QTest::keyClick(tree, Qt::Key_Right);  // opens the folder
    ASSERT_TRUE(scrollers->isExpanded());
    for (int i = 0; i <= scrollers->childCount() && tree->currentItem()->text(0) != "NewsTicker"; ++i)
        QTest::keyClick(tree, Qt::Key_Down);
    ASSERT_EQ(tree->currentItem()->text(0), "NewsTicker");
    ASSERT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{tree->currentItem()});
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(tree, key);
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(main->getShell()->windowTitle(), "Advanced Velumo - ");

    // Pressed on a category, the buttons stay off when the keys go to an effect; pressed on an
    // effect, they stay on when the keys go to a category.
    press(scrollers);
    QTest::keyClick(tree, Qt::Key_Down);
    EXPECT_FALSE(edit->isEnabled());
    press(scrollers->child(0));
    tree->setCurrentItem(scrollers->child(0));
    QTest::keyClick(tree, Qt::Key_Up);
    ASSERT_EQ(tree->currentItem(), scrollers);
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_TRUE(edit->isEnabled());
    edit->click();  // on a category: nothing
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_EQ(main->getShell()->windowTitle(), "Advanced Velumo - ");

    for (int i = 0; i <= scrollers->childCount() && tree->currentItem()->text(0) != "NewsTicker"; ++i)
        QTest::keyClick(tree, Qt::Key_Down);
    edit->click();
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(main->getShell()->windowTitle(), "Advanced Velumo : Editing Flash Applet newsticker1.swf");
}

TEST_F(velumoCatalogueTest, doubleClickingAnEffectOrPressingEditOpensIt) {
    // Nothing selected: a double-click below the items does nothing.
    doubleClick(QPoint(5, tree->viewport()->height() - 3));
    EXPECT_TRUE(dialogs.calls.empty());
    EXPECT_FALSE(fs::exists(systemfolder + "projects/newsticker1.swf"));

    QTreeWidgetItem* scrollers = top("Scrollers");
    tree->expandItem(scrollers);
    QTreeWidgetItem* ticker = nullptr;
    for (int i = 0; i < scrollers->childCount(); ++i)
        if (scrollers->child(i)->text(0) == "NewsTicker") ticker = scrollers->child(i);
    ASSERT_NE(ticker, nullptr);
    press(ticker);  // a double-click begins with a press, which selects the effect
    doubleClick(tree->visualItemRect(ticker).center());
    EXPECT_TRUE(dialogs.calls.empty()) << dialogs.lastError().toStdString();
    EXPECT_TRUE(fs::exists(systemfolder + "projects/newsticker1.swf"));
    EXPECT_EQ(main->getShell()->windowTitle(), "Advanced Velumo : Editing Flash Applet newsticker1.swf");

    // "Edit" on the same effect opens it again: the file is there now, so it asks first.
    edit->click();
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.calls[0].title, "Overwrite file");
}

}  // namespace
