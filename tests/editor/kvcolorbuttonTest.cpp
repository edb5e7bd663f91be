/*
 * Tests the colour picker at two layers. kvcolormodel is driven directly with coordinates and
 * height limits and no widgets. These tests pin how channel values map to marker positions, when
 * quantising happens, how grid cells relate to the custom cell and where the drop-down lands.
 * kvcolorbutton then sits in a 630 by 345 page and is exercised with simulated clicks, keys and a
 * mouse move. Those results are read back through its fields, getIntColor, its geometry and grab()
 * pixels.
 */
#include "editor/kvcolorbutton.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Packs through kvcolormodel::rgb so that expectations use the same layout as the code under test.
int rgb(int r, int g, int b) { return kvcolormodel::rgb(r, g, b); }

}  // namespace

TEST(kvcolormodel, LoadedColourIsKeptExactlyAndMarkersFollowIt) {
    kvcolormodel m;
    m.setIntColor(rgb(51, 102, 153));
    EXPECT_EQ(m.getIntColor(), rgb(51, 102, 153));
    EXPECT_EQ(m.position(0), 20);
    EXPECT_EQ(m.position(1), 40);
    EXPECT_EQ(m.position(2), 60);
    // A loaded colour selects the custom cell rather than any grid cell.
    EXPECT_EQ(m.selected(), kvcolormodel::customCell);
    m.setIntColor(rgb(200, 1, 254));
    EXPECT_EQ(m.getIntColor(), rgb(200, 1, 254));  // no quantising until the user changes a channel
}

TEST(kvcolormodel, TypedChannelQuantisesAllThreeThroughPercentSteps) {
    struct Case {
        const char* typed;
        int red;
    };
    // Out of range, negative, non-numeric, empty, trailing-space and overflowing input all give
    // red 0. The other two channels are still requantised whatever was typed.
    const Case cases[] = {{"200", 198}, {"255", 255}, {"0", 0},   {"300", 0},        {"-5", 0},
                          {"abc", 0},   {"", 0},      {"12 ", 0}, {"99999999999", 0}};
    for (const Case& c : cases) {
        kvcolormodel m;
        m.setIntColor(rgb(10, 100, 50));
        m.updateFromField(0, c.typed);
        // Green 100 -> position 39 -> 99; blue 50 -> 19 -> 48.
        EXPECT_EQ(m.getIntColor(), rgb(c.red, 99, 48)) << c.typed;
    }
}

TEST(kvcolormodel, TypingAfterAGridPickChangesOnlyTheCustomCell) {
    kvcolormodel m;
    m.setBounds({0, 0, 115, 25});
    m.setIntColor(rgb(10, 100, 50));
    // The first press on the collapsed control opens it; 460 is the height limit passed in.
    m.mouseDown(5, 5, 460);    // drops down
    m.mouseDown(45, 30, 460);  // cell 0, black
    EXPECT_EQ(m.selected(), 0);
    EXPECT_EQ(m.getIntColor(), 0);
    // After a grid pick, typing edits only the custom colour, seeded from black's positions, while
    // the current colour stays at cell 0.
    m.updateFromField(2, "255");
    EXPECT_EQ(m.getIntColor(), 0);
    EXPECT_EQ(m.customColour(), rgb(0, 0, 255));  // positions came from black
    // Picking cell 13 makes the custom colour current.
    m.mouseDown(105, 40, 460);                    // cell 13: the custom colour
    EXPECT_EQ(m.selected(), 13);
    EXPECT_EQ(m.getIntColor(), rgb(0, 0, 255));
}

TEST(kvcolormodel, DraggingAMarkerReachesPositionsZeroTo99) {
    struct Case {
        int x, y, channel, position;
    };
    const int h = 25;
    // The palette starts at y = h, and position is 99 - (y - h), so y = h gives 99 and y = h + 99
    // gives 0. Red is hit at x 9 and 14, green at 20 and blue at 34.
    const Case cases[] = {{9, h, 0, 99}, {14, h + 99, 0, 0}, {20, h + 50, 1, 49}, {34, h + 1, 2, 98}};
    for (const Case& c : cases) {
        kvcolormodel m;
        m.setBounds({0, 0, 115, h});
        m.mouseDown(5, 5, 460);
        EXPECT_TRUE(m.mouseDrag(c.x, c.y));
        EXPECT_EQ(m.position(c.channel), c.position);
        // The current colour is always rebuilt from all three positions.
        EXPECT_EQ(m.getIntColor(), kvcolormodel::colourFromPos(m.position(0), m.position(1), m.position(2)));
    }
    kvcolormodel m;
    m.setBounds({0, 0, 115, h});
    m.mouseDown(5, 5, 460);
    EXPECT_TRUE(m.mouseDrag(9, h));
    EXPECT_EQ(m.getIntColor(), rgb(252, 0, 0));
    // A drag outside any palette returns false. After mouseUp, even a drag inside a palette is
    // refused.
    EXPECT_FALSE(m.mouseDrag(15, h + 10));  // between the palettes
    EXPECT_FALSE(m.mouseDrag(9, h + 100));  // below the palette
    m.mouseUp();
    EXPECT_FALSE(m.mouseDrag(9, h + 10));
}

TEST(kvcolormodel, DropDownMovesUpToStayInsideItsPage) {
    struct Case {
        int y, height, limit, droppedY;
    };
    // The open height is 6 * height = 150. If y + 150 passes the limit, y becomes limit - 150,
    // floored at 0. For example, 250 + 150 > 300 gives 150, and 20 + 150 > 100 gives -50, held at
    // 0.
    const Case cases[] = {
        {250, 25, 300, 150},  // d = 100
        {100, 25, 300, 100},  // fits: in place
        {320, 25, 345, 195},  // the bottom row of an editor page
        {20, 25, 100, 0},     // taller than the page: held at its top
    };
    for (const Case& c : cases) {
        kvcolormodel m;
        m.setBounds({7, c.y, 115, c.height});
        const auto open = m.collapse(true, c.limit);
        EXPECT_EQ(open, (kvcolormodel::Geometry{7, c.droppedY, 115, 6 * c.height})) << c.y;
        // Bounds set while open are dropped, and collapsing restores the bounds from before
        // opening.
        m.setBounds({1, 2, 3, 4});  // ignored while dropped down
        EXPECT_EQ(m.collapse(false, c.limit), (kvcolormodel::Geometry{7, c.y, 115, c.height}));
    }
}

TEST(kvcolormodel, PalettesRunFromTopValue252DownTo0) {
    const int base = rgb(1, 2, 3);
    // Palette row 0 is 252, row 49 is 127 and row 99 is 0. Only the given channel is replaced and
    // the others come from base.
    EXPECT_EQ(kvcolormodel::paletteColour(0, 0, base), rgb(252, 2, 3));
    EXPECT_EQ(kvcolormodel::paletteColour(1, 99, base), rgb(1, 0, 3));
    EXPECT_EQ(kvcolormodel::paletteColour(2, 49, base), rgb(1, 2, 127));
}

class kvcolorbuttonWidget : public ::testing::Test {
protected:
    void SetUp() override {
        page.resize(630, 345);
        button = new kvcolorbutton(&page, 0, QFont());
        button->setParentHeight(460);
        // The button fills the bottom row of the 345-high page, so opening must move it up.
        button->setBounds(2, 320, 115, 25);
        button->setIntColor(rgb(51, 102, 153));
        page.show();
    }
    QWidget page;
    kvcolorbutton* button = nullptr;
};

TEST_F(kvcolorbuttonWidget, FocusMovingThroughTheFieldsKeepsTheColourExact) {
    EXPECT_EQ(button->field(0)->text(), QStringLiteral("51"));
    EXPECT_EQ(button->field(1)->text(), QStringLiteral("102"));
    EXPECT_EQ(button->field(2)->text(), QStringLiteral("153"));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(button->state().isDown());
    // Moving focus through the fields must not requantise; the colour stays exactly 51,102,153.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(button->field(i), Qt::Key_Tab);
        QTest::keyClick(button->field(i), Qt::Key_Right);
    }
    EXPECT_EQ(button->getIntColor(), rgb(51, 102, 153));

    button->field(0)->selectAll();
    QTest::keyClicks(button->field(0), "200");
    // Typing 200 quantises red to 198 as in the model test, while the field keeps the typed text.
    EXPECT_EQ(button->getIntColor(), rgb(198, 102, 153));
    EXPECT_EQ(button->field(0)->text(), QStringLiteral("200"));  // the fields are not rewritten
}

TEST_F(kvcolorbuttonWidget, DropsDownInsideThePageAndPicksAtPixelPositions) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(button->geometry(), QRect(2, 345 - 150, 115, 150));
    EXPECT_TRUE(button->field(0)->isVisible());

    QImage shot = button->grab().toImage();
    // Masking with 0xFFFFFF drops alpha before comparing against packed rgb values.
    EXPECT_EQ(shot.pixel(10, 10) & 0xFFFFFF, static_cast<QRgb>(rgb(51, 102, 153)));
    EXPECT_EQ(shot.pixel(11, 25) & 0xFFFFFF, static_cast<QRgb>(rgb(252, 102, 153)));  // red palette top row
    EXPECT_EQ(shot.pixel(45, 30) & 0xFFFFFF, 0u);                                     // grid cell 0

    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(95, 30));  // cell 5, green
    EXPECT_EQ(button->getIntColor(), rgb(0, 255, 0));
    EXPECT_EQ(button->field(1)->text(), QStringLiteral("255"));

    // Drag the blue marker to the palette's top row.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(30, 25 + 50));
    // The move is sent directly, with the left button held, so the button treats it as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 25), button->mapToGlobal(QPointF(30, 25)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &move);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(30, 25));
    // y = 25 is the palette's top row, so blue becomes 252.
    EXPECT_EQ(button->getIntColor(), rgb(0, 255, 252));
    EXPECT_EQ(button->field(2)->text(), QStringLiteral("252"));

    // A click on the bar at y 137 closes the drop-down, restores the original bounds and hides the
    // fields.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(57, 25 + 112));  // the "OK" bar
    EXPECT_FALSE(button->state().isDown());
    EXPECT_EQ(button->geometry(), QRect(2, 320, 115, 25));
    EXPECT_FALSE(button->field(0)->isVisible());
}
