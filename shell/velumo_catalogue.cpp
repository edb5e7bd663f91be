// The effect catalogue in the main window's left column: the tree of categories and effects,
// the folder icons, and the tree buttons kept in step with the selection.

#include <functional>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

#include "qtconvert/Latin1.h"
#include "shell/velumo.h"

namespace {

// Runs the tree's own handling of a mouse press or double-click first, so the selection the
// reaction looks at is the one the press made.
class kvtreemouselistener : public QObject {
public:
    kvtreemouselistener(QWidget* viewport, std::function<void()> pressed, std::function<void()> doubleclicked)
        : QObject(viewport), pressed(std::move(pressed)), doubleclicked(std::move(doubleclicked)) {
        viewport->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool press = event->type() == QEvent::MouseButtonPress;
        if (!press && event->type() != QEvent::MouseButtonDblClick) return false;
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        watched->installEventFilter(this);
        press ? pressed() : doubleclicked();
        return true;
    }

private:
    std::function<void()> pressed;
    std::function<void()> doubleclicked;
};

// Enter and Return on the tree: `enter` answers whether it took the key.
class kvtreekeylistener : public QObject {
public:
    kvtreekeylistener(QWidget* tree, std::function<bool()> enter) : QObject(tree), enter(std::move(enter)) {
        tree->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        return enter();
    }

private:
    std::function<bool()> enter;
};

void addItems(QTreeWidgetItem* parent, const std::vector<kvappletcatalog::node>& nodes, const QIcon& folder,
              const QIcon& effect) {
    for (const kvappletcatalog::node& n : nodes) {
        auto* item = new QTreeWidgetItem(parent, QStringList{qtext(n.text)});
        item->setToolTip(0, qtext(n.text));
        item->setIcon(0, n.effect ? effect : folder);
        addItems(item, n.children, folder, effect);
    }
}

}  // namespace

void velumo::readAppletDefinitions() { kvappletcatalog::readAppletDefinitions(categories, appletdefinitions); }

void velumo::initializeMenu() {
    const QIcon closed(menuiconclosedimg), effect(menuiconappleimg);
    for (const kvappletcatalog::node& top : kvappletcatalog::menuTree(categories, appletdefinitions)) {
        auto* item = new QTreeWidgetItem(applettree, QStringList{qtext(top.text)});
        item->setToolTip(0, qtext(top.text));
        item->setIcon(0, closed);
        addItems(item, top.children, closed, effect);
    }
    applettree->setFont(font1);

    // Expanding everything below an item ("*") notifies effects too, which have nothing to open:
    // only categories show a folder.
    connect(applettree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (item->childCount() > 0) item->setIcon(0, QIcon(menuiconopenimg));
    });
    connect(applettree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (item->childCount() > 0) item->setIcon(0, QIcon(menuiconclosedimg));
    });
    // The buttons follow the selection however it was made: a press, the arrow keys, a search.
    const auto followSelection = [this] {
        const bool effectselected = selectedEffect() != nullptr;
        previewappletbutton->setEnabled(effectselected);
        editappletbutton->setEnabled(effectselected);
    };
    connect(applettree, &QTreeWidget::itemSelectionChanged, this, followSelection);
    new kvtreemouselistener(applettree->viewport(), followSelection, [this] {
        if (QTreeWidgetItem* item = selectedEffect()) itemDoubleClicked(item);
    });
    // Enter on an effect opens it, as a double-click does; on a folder the tree's own handling
    // stays.
    new kvtreekeylistener(applettree, [this] {
        QTreeWidgetItem* item = selectedEffect();
        if (item) itemDoubleClicked(item);
        return item != nullptr;
    });
}

void velumo::itemDoubleClicked(QTreeWidgetItem* item) {
    if (const kvappletinfo* info = kvappletcatalog::findByDisplayName(appletdefinitions, latin1(item->text(0))))
        openNewFile(info->systemappletname);
}
