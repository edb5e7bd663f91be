/*
 * Paints a flat button: first the fill colour, then the shared bevel, then an image and caption
 * row that placeContent centres. Presses and releases set the sunken state and become the
 * mouseDown and mouseUp signals.
 */
#include "editor/kvbutton.h"

#include "editor/kvbevel.h"
#include "qtconvert/Latin1.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

kvbutton::ContentPlacement kvbutton::placeContent(int width, int imageWidth, int captionWidth) {
    // The 4 only shifts the centring, and the caption still starts right where the image ends.
    // Example: width 100, image 16 and caption 40 give content 60, left 20, imageX 20 and captionX
    // 36.
    const int contentWidth = 4 + imageWidth + captionWidth;
    const int left = (width - contentWidth) / 2;  // C++ division truncates toward zero
    return {left, left + imageWidth};
}

kvbutton::kvbutton(QWidget* parent, int /*style*/, const std::string& text, const QPixmap& image, const QFont& font)
    : QWidget(parent), text(text), img(image), font(font), backgroundcolor(palette().color(QPalette::Window)) {}

void kvbutton::setBackground(const QColor& colour) {
    backgroundcolor = colour;
    update();
}

void kvbutton::paintEvent(QPaintEvent*) {
    QPainter g(this);
    const int w = width();
    const int h = height();
    g.fillRect(0, 0, w, h, backgroundcolor);
    kvdrawShadow(g, palette(), 0, 0, w, h, isdown);

    const QString caption = qtext(text);
    const QFontMetrics metrics(font);
    const int imageWidth = img.isNull() ? 0 : img.width();
    const int captionWidth = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption);
    const ContentPlacement at = placeContent(w, imageWidth, captionWidth);

    if (!img.isNull()) g.drawPixmap(at.imageX, 2, img);
    if (!caption.isEmpty()) {
        // The caption is drawn on the fill colour, top-aligned at y = 2 like the image.
        g.setFont(font);
        g.setBackgroundMode(Qt::OpaqueMode);
        g.setBackground(backgroundcolor);
        g.setPen(Qt::black);
        g.drawText(at.captionX, 2 + metrics.ascent(), caption);
    }
}

void kvbutton::mousePressEvent(QMouseEvent*) {
    // The state is set and a repaint queued before the signal, so a connected handler already sees
    // isDown() return true.
    isdown = true;
    update();
    emit mouseDown();
}

void kvbutton::mouseReleaseEvent(QMouseEvent*) {
    isdown = false;
    update();
    emit mouseUp();
}
