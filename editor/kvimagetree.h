#pragma once

#include "editor/model/kvimagetreemodel.h"

#include <QColor>
#include <QFont>
#include <QScrollArea>

#include <string>

class QPainter;

// A small owner-drawn tree list in a scrolled area. The items and the selection live in a
// kvimagetreemodel; this widget draws the rows and forwards the mouse to it. Owners read the
// model's `selected` and `treeselected` when `pressed` fires, after the tree has handled the
// press.
class kvimagetree : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int fontsize = 12;

    kvimagetree(QWidget* parent, int style, bool itemsonly, const QFont& font);

    kvimagetreemodel& model() { return items; }
    const kvimagetreemodel& model() const { return items; }

    kvimagetreeitem* addFolder(const std::string& path, const std::string& comment) {
        return items.addFolder(path, comment);
    }
    // Rebuilds the rows after items were added, renamed or removed, and redraws.
    void addComplete();
    std::unique_ptr<kvimagetreeitem> remove(const kvimagetreeitem* item);
    bool empty() const { return items.empty(); }
    void setForceOpen(bool open) { items.forceopen = open; }

    void setBounds(int x, int y, int width, int height);
    void setMaxWidth(int w);
    void setMaxHeight(int h);
    void redraw();

    QWidget* innerControl() const { return innercontrol; }
    // The highlight colour of the selected row.
    static QColor selectedColor() { return QColor(255, 255, 159); }

signals:
    // A mouse press on the canvas was handled.
    void pressed();

private:
    class canvas;
    friend class canvas;

    void paint(QPainter& g, const QRect& area);
    void paintItem(QPainter& g, const kvimagetreeitem& item, int x, int y);
    void mousePressed(int x, int y);
    void mouseDoubleClicked(int x, int y);

    kvimagetreemodel items;
    QWidget* innercontrol;
    QFont font;
};
