// The windows place their controls at fixed pixel positions; with the program's fonts every
// caption must fit the control that shows it, or the user reads "Browser Pat".

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <filesystem>

#include <gtest/gtest.h>

#include "BuildDir.h"
#include "editor/kvvelumoconfiguration.h"
#include "shell/CatalogueFixture.h"
#include "shell/kvfonts.h"
#include "support/ScriptedDialogs.h"

namespace {

class velumoLayoutTest : public CatalogueFixture {
protected:
    void prepare() override {
        saved = QApplication::font();
        kvinstallfonts();
    }
    void TearDown() override {
        main.reset();
        QApplication::setFont(saved);
    }
    QFont saved;
};

// Every caption that is cut off, as "window: text (needed > available)".
std::vector<std::string> clippedCaptions() {
    std::vector<std::string> clipped;
    const auto check = [&](QWidget* w, const QString& text, int needed, int available) {
        if (text.trimmed().isEmpty() || needed <= available) return;
        clipped.push_back(latin1(w->window()->objectName() + ": \"" + text + "\" (" + QString::number(needed) + " > " +
                                 QString::number(available) + ")"));
    };
    for (QWidget* w : QApplication::allWidgets()) {
        const QFontMetrics metrics(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap() || label->textFormat() == Qt::RichText) continue;
            check(w, label->text(), metrics.horizontalAdvance(label->text()), label->contentsRect().width());
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            // The size the style wants: indicator, spacing and the whole text.
            auto* box = static_cast<QAbstractButton*>(w);
            check(w, box->text(), box->sizeHint().width(), box->width());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            const int margins = 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
            check(w, button->text(), metrics.horizontalAdvance(button->text()) + margins, button->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            check(w, group->title(), metrics.horizontalAdvance(group->title()) + 16, group->width());
        }
    }
    return clipped;
}

TEST_F(velumoLayoutTest, everyCaptionOfEveryWindowFitsItsControl) {
    ASSERT_EQ(kvdefaultfont().family(), "Liberation Sans");
    ASSERT_EQ(QFontInfo(kvdefaultfont()).family(), "Liberation Sans") << "the fonts-liberation2 package is missing";
    // A project fills the editor's pages; every dialog is shown once.
    main->openNewFile("newsticker");
    auto* editor = main->getShell()->findChild<kvvelumoconfiguration2*>("conf");
    ASSERT_TRUE(editor && editor->isVisible());
    main->settingsitemActionPerformed();
    main->screensaveritemActionPerformed();
    main->convertfontsitemActionPerformed();
    main->emailflashitemActionPerformed();
    main->vlaboutitemActionPerformed();
    editor->generatorlog_Clicked();
    main->showBriefMessage("Parsing Effect Data...");

    const std::vector<std::string> clipped = clippedCaptions();
    EXPECT_TRUE(clipped.empty()) << ::testing::PrintToString(clipped);
}

// The shipped catalogue at the default window size: every name shows whole (the tree scrolls
// sideways where the column needs more room than the panel has), and its tool tip holds it.
TEST(velumoCatalogueLayout, everyShippedEffectsNameShowsWhole) {
    const QFont saved = QApplication::font();
    kvinstallfonts();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string systemfolder = latin1(folder.path()) + "/";
    for (const std::filesystem::path& from :
         {std::filesystem::path(VELUMO_BUILD_DIR) / "system", std::filesystem::path(VELUMO_SOURCE_DIR) / "system"})
        if (std::filesystem::exists(from))
            std::filesystem::copy(
                from, systemfolder,
                std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
    ScriptedDialogs dialogs;
    {
        velumo main(systemfolder);
        main.open();
        auto* tree = main.getShell()->findChild<QTreeWidget*>("applettree");
        ASSERT_NE(tree, nullptr);
        tree->expandAll();
        QApplication::processEvents();
        const QFontMetrics metrics(tree->font());
        int effects = 0;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            QTreeWidgetItem* item = *it;
            effects += item->childCount() == 0;
            const QRect cell = tree->visualItemRect(item);
            const int needed = tree->iconSize().width() + metrics.horizontalAdvance(item->text(0)) + 6;
            EXPECT_GE(cell.width(), needed) << latin1(item->text(0));
            EXPECT_EQ(item->toolTip(0), item->text(0));
        }
        EXPECT_GE(effects, 40);
    }
    QApplication::setFont(saved);
}

}  // namespace
