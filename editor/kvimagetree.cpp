#include "editor/kvimagetree.h"

#include "qtconvert/Latin1.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include <algorithm>

// The canvas the rows are drawn on; it forwards everything to the tree.
class kvimagetree::canvas : public QWidget {
public:
    explicit canvas(kvimagetree* owner) : QWidget(nullptr), owner(owner) { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter g(this);
        owner->paint(g, event->rect());
    }
    void mousePressEvent(QMouseEvent* event) override {
        owner->mousePressed(event->position().toPoint().x(), event->position().toPoint().y());
    }
    // The second press of a double click counts as a press first, as it does for the
    // native controls, and then as the double click.
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        const QPoint p = event->position().toPoint();
        owner->mousePressed(p.x(), p.y());
        owner->mouseDoubleClicked(p.x(), p.y());
    }
    void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }

private:
    kvimagetree* owner;
};

kvimagetree::kvimagetree(QWidget* parent, int /*style*/, bool itemsonly, const QFont& font)
    : QScrollArea(parent), items(itemsonly), innercontrol(new canvas(this)), font(font) {
    setWidgetResizable(false);
    setWidget(innercontrol);
    innercontrol->resize(0, 0);
}

void kvimagetree::addComplete() {
    items.initHelpVector();
    // An emptied tree keeps the canvas width it had; only the height follows the rows.
    if (items.maxWidth() > 0) setMaxWidth(items.maxWidth());
    setMaxHeight(items.maxHeight());
    redraw();
}

std::unique_ptr<kvimagetreeitem> kvimagetree::remove(const kvimagetreeitem* item) {
    std::unique_ptr<kvimagetreeitem> out = items.remove(item);
    addComplete();
    return out;
}

void kvimagetree::setBounds(int x, int y, int width, int height) {
    setGeometry(x, y, width, height);
    addComplete();
}

void kvimagetree::setMaxWidth(int w) { innercontrol->resize(w, innercontrol->height()); }

void kvimagetree::setMaxHeight(int h) { innercontrol->resize(innercontrol->width(), h); }

void kvimagetree::redraw() { innercontrol->update(); }

void kvimagetree::paint(QPainter& g, const QRect& area) {
    g.fillRect(area, Qt::white);
    g.setFont(font);
    // Only the rows that the area touches: a long menu repaints as fast as a short one.
    const std::vector<kvimagetreeitem*>& rows = items.rows();
    const auto first = static_cast<std::size_t>(std::max(0, area.top() / kvimagetreemodel::rowheight));
    const auto last = static_cast<std::size_t>(std::max(0, area.bottom() / kvimagetreemodel::rowheight));
    for (std::size_t i = first; i <= last && i < rows.size(); ++i)
        paintItem(g, *rows[i], items.rowX(*rows[i]), kvimagetreemodel::rowY(i));
}

void kvimagetree::paintItem(QPainter& g, const kvimagetreeitem& item, int x, int y) {
    const QString label = qtext(item.text + " " + item.comment);
    const QFontMetrics metrics(font);
    if (&item == items.selected) {
        const QRect box(x + 1, y + 2, metrics.horizontalAdvance(label) + 4, 16);
        g.fillRect(box, selectedColor());
        g.setPen(Qt::black);
        g.drawRect(box);  // the outline covers one pixel more to the right and below
    }
    g.setPen(Qt::black);
    g.drawText(x + 3, y + (3 * fontsize) / 4 - fontsize / 2 + metrics.ascent(), label);
}

void kvimagetree::mousePressed(int x, int y) {
    if (items.mousePressed(x, y)) redraw();
    emit pressed();
}

void kvimagetree::mouseDoubleClicked(int x, int y) {
    if (items.mouseDoubleClicked(x, y)) {
        if (items.maxWidth() > 0) setMaxWidth(items.maxWidth());
        setMaxHeight(items.maxHeight());
        redraw();
    }
}
