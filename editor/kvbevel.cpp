/*
 * Draws a two-pixel bevel from four palette colours. An outer and an inner pair of lines run along
 * the top and left edges, then along the bottom and right edges, and the colour pairs trade places
 * when pressed is true.
 */
#include "editor/kvbevel.h"

#include <QPainter>
#include <QPalette>

void kvdrawShadow(QPainter& g, const QPalette& palette, int x, int y, int w, int h, bool pressed) {
    // The toolkit's four shadow colours: highlight, light, dark and normal shadow.
    const QColor highlight = palette.color(QPalette::Light);
    const QColor light = palette.color(QPalette::Midlight);
    const QColor dark = palette.color(QPalette::Shadow);
    const QColor normal = palette.color(QPalette::Dark);

    // When pressed, each top-left colour swaps with its bottom-right partner, so the same frame
    // reads as sunken instead of raised.
    const QColor& outerTopLeft = pressed ? dark : highlight;
    const QColor& innerTopLeft = pressed ? normal : light;
    const QColor& outerBottomRight = pressed ? highlight : dark;
    const QColor& innerBottomRight = pressed ? light : normal;

    // Saving and restoring keeps the caller's pen and render hints. Antialiasing is off so each
    // one-pixel line fills whole pixels.
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    g.setPen(outerTopLeft);
    g.drawLine(x, y + h, x, y);
    g.drawLine(x, y, x + w - 1, y);
    g.setPen(innerTopLeft);
    g.drawLine(x + 1, y + h - 1, x + 1, y + 1);
    g.drawLine(x + 1, y + 1, x + w - 1, y + 1);
    g.setPen(outerBottomRight);
    g.drawLine(x + w - 1, y + h - 1, x + w - 1, y);
    g.drawLine(x + 2, y + h - 1, x + w - 1, y + h - 1);
    g.setPen(innerBottomRight);
    g.drawLine(x + w - 2, y + h - 2, x + w - 2, y + 1);
    g.drawLine(x + 2, y + h - 2, x + w - 2, y + h - 2);
    g.restore();
}
