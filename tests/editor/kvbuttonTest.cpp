/*
 * Tests kvbutton in two ways. placeContent is checked as a pure function against a table of
 * widths. A real 150 by 24 button is then rendered with grab() and sampled at bevel, background
 * and image pixels, once released and once pressed. Signal spies count the mouseDown and mouseUp
 * emissions.
 */
#include "editor/kvbutton.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(kvbutton, PlacesImageAndCaptionSideBySideCentred) {
    struct Case {
        int width, imageWidth, captionWidth, imageX, captionX;
    };
    // Every expected value follows imageX = (width - (image + 4 + caption)) / 2 with truncating
    // integer division, and captionX = imageX + image. For example, 150,16,60 gives (150 - 80) / 2
    // = 35 and 35 + 16 = 51, and 11,0,0 gives 7 / 2 = 3.
    const Case cases[] = {
        {150, 16, 60, 35, 51},   // the editor's "Create Applet" proportions
        {100, 0, 40, 28, 28},    // caption only: it starts where the image would
        {100, 16, 0, 40, 56},    // image only
        {10, 16, 60, -35, -19},  // wider than the control: truncated toward zero
        {11, 0, 0, 3, 3},
    };
    for (const Case& c : cases) {
        const auto at = kvbutton::placeContent(c.width, c.imageWidth, c.captionWidth);
        EXPECT_EQ(at.imageX, c.imageX) << c.width << " " << c.imageWidth << " " << c.captionWidth;
        EXPECT_EQ(at.captionX, c.captionX) << c.width << " " << c.imageWidth << " " << c.captionWidth;
    }
}

TEST(kvbutton, DrawsRaisedBevelAndSinksWhileHeld) {
    QPixmap red(16, 16);
    red.fill(Qt::red);
    kvbutton button(nullptr, 0, "", red, QFont());
    button.setBackground(QColor(10, 20, 30));
    button.resize(150, 24);
    QSignalSpy downs(&button, &kvbutton::mouseDown);
    QSignalSpy ups(&button, &kvbutton::mouseUp);

    const QPalette& p = button.palette();
    QImage up = button.grab().toImage();
    // Released, the outer edge is Light at the top left and Shadow at the bottom right, with
    // Midlight and Dark one pixel inside.
    EXPECT_EQ(up.pixel(0, 0), QColor(p.color(QPalette::Light)).rgb());
    EXPECT_EQ(up.pixel(1, 5), QColor(p.color(QPalette::Midlight)).rgb());
    EXPECT_EQ(up.pixel(149, 23), QColor(p.color(QPalette::Shadow)).rgb());
    EXPECT_EQ(up.pixel(148, 10), QColor(p.color(QPalette::Dark)).rgb());
    EXPECT_EQ(up.pixel(20, 10), QColor(QColor(10, 20, 30)).rgb());
    // No caption: content width 4 + 16, so the image stands at (150 - 20) / 2 = 65, y = 2.
    EXPECT_EQ(up.pixel(65, 2), QColor(QColor(Qt::red)).rgb());
    EXPECT_EQ(up.pixel(64, 2), QColor(QColor(10, 20, 30)).rgb());
    // The image spans x 65 to 80 and y 2 to 17, so this is its bottom right pixel.
    EXPECT_EQ(up.pixel(80, 17), QColor(QColor(Qt::red)).rgb());

    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(button.isDown());
    QImage down = button.grab().toImage();
    // Pressing only swaps the outer bevel colours.
    EXPECT_EQ(down.pixel(0, 0), QColor(p.color(QPalette::Shadow)).rgb());
    EXPECT_EQ(down.pixel(149, 23), QColor(p.color(QPalette::Light)).rgb());
    EXPECT_EQ(down.pixel(65, 2), QColor(QColor(Qt::red)).rgb());  // the content does not shift

    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(button.isDown());
    // One press and release must emit each signal exactly once.
    EXPECT_EQ(downs.count(), 1);
    EXPECT_EQ(ups.count(), 1);
}
