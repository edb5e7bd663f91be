/*
 * Checks a small message window owned by a parent widget: it starts hidden with a bold 14-point
 * centred label, showMessage sets its text and shows it placed from the parent's geometry, and
 * closing it only hides it.
 */
#include "shell/JBriefMessage.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(JBriefMessage, showsItsTextBelowTheMiddleOfTheParent) {
    QWidget parent;
    parent.setGeometry(100, 100, 850, 500);
    parent.show();
    JBriefMessage message(&parent, 0);
    EXPECT_FALSE(message.JBriefMessageShell->isVisible());
    EXPECT_EQ(message.JBriefMessageShell->size(), QSize(375, 30));
    EXPECT_EQ(message.messagelabel->text(), "Message");
    EXPECT_TRUE(message.messagelabel->font().bold());
    EXPECT_EQ(message.messagelabel->font().pointSize(), 14);
    EXPECT_TRUE(message.messagelabel->alignment() & Qt::AlignHCenter);

    message.showMessage("Parsing Effect Data...");
    EXPECT_TRUE(message.JBriefMessageShell->isVisible());
    EXPECT_EQ(message.messagelabel->text(), "Parsing Effect Data...");
    // With the parent at (100, 100) sized 850 by 500, x is 100 + (850 - 300) / 2 = 375 and y is
    // 100 + 500 / 2 = 350.
    EXPECT_EQ(message.JBriefMessageShell->pos(), QPoint(375, 350));

    // Odd sizes truncate: (851 - 300) / 2 = 275, 501 / 2 = 250.
    parent.setGeometry(0, 0, 851, 501);
    message.showMessage("Generating Effect...");
    EXPECT_EQ(message.JBriefMessageShell->pos(), QPoint(275, 250));

    message.setVisible(false);
    EXPECT_FALSE(message.JBriefMessageShell->isVisible());
}

TEST(JBriefMessage, closeRequestHidesTheWindow) {
    QWidget parent;
    parent.show();
    JBriefMessage message(&parent);
    message.showMessage("E-mailing... Please wait.");
    QPointer<QWidget> window = message.JBriefMessageShell;
    window->close();
    // The guarded pointer would be null had closing deleted the window; it is still there, so the
    // next showMessage shows the same window again.
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->isVisible());
    message.showMessage("again");
    EXPECT_TRUE(window->isVisible());
}

}  // namespace
