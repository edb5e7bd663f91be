// The effect catalogue in the main window's left column: the tree of categories and effects,
// the folder icons, and the tree buttons kept in step with the selection.

#include <functional>

#include <QCoreApplication>
#include <QEvent>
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
    // Only a mouse press sets the buttons: a selection made with the keys leaves them as they
    // are, and they act on whatever is selected when pressed.
    const auto followSelection = [this] {
        const bool effectselected = selectedEffect() != nullptr;
        previewappletbutton->setEnabled(effectselected);
        editappletbutton->setEnabled(effectselected);
    };
    new kvtreemouselistener(applettree->viewport(), followSelection, [this] {
        if (QTreeWidgetItem* item = selectedEffect()) itemDoubleClicked(item);
    });
}

void velumo::itemDoubleClicked(QTreeWidgetItem* item) {
    if (const kvappletinfo* info = kvappletcatalog::findByDisplayName(appletdefinitions, latin1(item->text(0))))
        openNewFile(info->systemappletname);
}
