/*
 * Exercises the text book, a paged text editor with previous and next buttons, a page label and a
 * text area. getAllElements gives back every page as a string. setElementAt grows the book as
 * needed. Turning pages keeps the text typed on the shown page. Pages that were never edited come
 * back with their exact bytes and line endings.
 */
#include "editor/kvtextbook.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using Pages = std::vector<std::string>;

TEST(kvtextbook, PlacedBookHoldsOneEmptyPage) {
    kvtextbook book(nullptr, 0);
    // Page 0 is labelled "User name : " instead of a page number, and later pages read "Page : n".
    EXPECT_EQ(book.pageCountLabel()->text(), QStringLiteral("User name : "));
    book.setBounds(10, 20, 280, 140);
    EXPECT_EQ(book.getAllElements(), Pages{""});
    // The buttons split the 280-pixel width into two halves of 140 along the bottom 25 pixels (y
    // 115 = 140 − 25). The text area fills the space between the label, which ends at y 22, and
    // the buttons, inset 2 pixels at each side.
    EXPECT_EQ(book.previousButton()->geometry(), QRect(0, 115, 140, 25));
    EXPECT_EQ(book.nextButton()->geometry(), QRect(140, 115, 140, 25));
    EXPECT_EQ(book.textArea()->geometry(), QRect(2, 25, 276, 90));
    EXPECT_EQ(book.pageCountLabel()->geometry(), QRect(2, 2, 276, 20));
}

TEST(kvtextbook, SetElementBeyondTheEndGrowsTheBook) {
    kvtextbook book(nullptr, 0);
    book.setBounds(0, 0, 280, 140);
    // Writing index 3 into a one-page book fills pages 1 and 2 with empty strings.
    book.setElementAt("third", 3);
    EXPECT_EQ(book.getAllElements(), (Pages{"", "", "", "third"}));
    EXPECT_EQ(book.pageCountLabel()->text(), QStringLiteral("Page : 0"));
    book.setElementAt("first\r\nline two", 0);
    // A CR LF stored in a page is shown as a single line feed in the text area.
    EXPECT_EQ(book.textArea()->toPlainText(), QStringLiteral("first\nline two"));
}

TEST(kvtextbook, TurningPagesKeepsTypedTextAndAddsAPageAtTheEnd) {
    kvtextbook book(nullptr, 0);
    book.setBounds(0, 0, 280, 140);
    book.show();
    QTest::mouseClick(book.previousButton(), Qt::LeftButton);  // on page 0: nothing happens
    EXPECT_EQ(book.pageCountLabel()->text(), QStringLiteral("User name : "));

    QTest::keyClicks(book.textArea(), "one");
    QTest::keyClick(book.textArea(), Qt::Key_Return);
    QTest::keyClicks(book.textArea(), "two");
    // Next on the last page appends a new empty page and shows it.
    QTest::mouseClick(book.nextButton(), Qt::LeftButton);
    EXPECT_EQ(book.pageCountLabel()->text(), QStringLiteral("Page : 1"));
    EXPECT_TRUE(book.textArea()->toPlainText().isEmpty());
    QTest::keyClicks(book.textArea(), QString::fromLatin1("page\xA0"
                                                          "1"));
    // Typed text is returned without turning the page; edited lines end in CR LF.
    EXPECT_EQ(book.getAllElements(), (Pages{"one\r\ntwo",
                                            "page\xA0"
                                            "1"}));

    QTest::mouseClick(book.previousButton(), Qt::LeftButton);
    EXPECT_EQ(book.pageCountLabel()->text(), QStringLiteral("Page : 0"));
    EXPECT_EQ(book.textArea()->toPlainText(), QStringLiteral("one\ntwo"));
}

TEST(kvtextbook, UntouchedPagesComeBackByteForByte) {
    kvtextbook book(nullptr, 0);
    book.setElementAt("lf only\nthen cr lf\r\nend\xE9", 0);
    book.setElementAt("x\ny", 1);
    // Turning away and back without typing must not rewrite page 0's mixed line endings or its
    // high byte.
    book.next_clicked();
    book.previous_clicked();
    EXPECT_EQ(book.getAllElements(), (Pages{"lf only\nthen cr lf\r\nend\xE9", "x\ny"}));
}
