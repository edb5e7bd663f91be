/*
 * Edits a menu tree and the sub-parameter values of each of its nodes. A kvimagetree on the left
 * with add-child, add-sibling and delete buttons below it shows the nodes, and a scrolled column
 * on the right holds one control per registered sub-parameter. The values live in a
 * kvtreefieldmodel built on the tree's model. The add* calls only register sub-parameters;
 * addComplete then builds the controls from what was registered. Selecting a node writes the
 * controls back to the node shown before (updateDatabase) and then loads the new node into them
 * (loadValues). Texts holding characters kvtypedtext refuses are also kept as typed in `typed`,
 * keyed by node address, kind and index, so they are shown again as typed.
 */
#include "editor/kvtreefield.h"

#include "editor/kvcolorbutton.h"
#include "editor/kvfilefield.h"
#include "editor/kvimagetree.h"
#include "editor/kvtypedtext.h"
#include "qtconvert/Latin1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace {

// A 16-pixel label followed by a 25-pixel control, plus one pixel of gap.
constexpr int rowHeight = 42;  // one sub-parameter in the control column
constexpr int columnWidth = 140;
// A colour picker opens to six times its 25-pixel height; the column is made at least that
// tall so an open picker is never cut off by it.
constexpr int openColourHeight = 6 * 25;
// The file sub-parameters' open-file dialog offers every file: menus link to any kind.
constexpr const char* anyFile = "*";

// The text and tooltip are read as Latin-1.
QPushButton* pushButton(QWidget* parent, const char* text, const char* tip, const QFont& font, QRect bounds) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setFont(font);
    b->setToolTip(QString::fromLatin1(tip));
    b->setGeometry(bounds);
    return b;
}

}  // namespace

kvtreefield::kvtreefield(QWidget* parent, int /*style*/, QWidget* daddy, const QFont& font, const QFont& font1,
                         const QFont& font2, const QFont& font3, const std::string& workfolder,
                         const std::string& fontfolder, const std::string& imageextensions,
                         const std::vector<std::string>& fontlist, const std::string& separator, int32_t base)
    : QWidget(parent),
      tree(new kvimagetree(this, 0, false, font)),
      data(tree->model(), separator, base),
      daddy(daddy),
      workfolder(workfolder),
      fontfolder(fontfolder),
      imageextensions(imageextensions),
      fontlist(fontlist),
      font1(font1),
      font2(font2),
      font3(font3) {
    // The buttons sit in one row below the tree at y 160, each 66 wide, at x 0, 67 and 135.
    tree->setBounds(0, 0, 200, 160);
    connect(tree, &kvimagetree::pressed, this, &kvtreefield::mouseClicked);

    addchildbutton = pushButton(this, "AddChild", "Add a sub item to the selected item", font1, {0, 160, 66, 19});
    addsiblingbutton =
        pushButton(this, "AddSibl.", "Add a menu item under the selected item", font1, {67, 160, 66, 19});
    deletebutton =
        pushButton(this, "Del.", "Delete the selected menu item and all it's sub items", font1, {135, 160, 66, 19});
    connect(addchildbutton, &QPushButton::clicked, this, &kvtreefield::addChild_clicked);
    connect(addsiblingbutton, &QPushButton::clicked, this, &kvtreefield::addSibling_clicked);
    connect(deletebutton, &QPushButton::clicked, this, &kvtreefield::delete_clicked);

    // The control column stays hidden until a node is first selected; tree_selected shows it.
    gridpanel = new QScrollArea(this);
    gridpanel->setWidgetResizable(false);
    gridpanel->setGeometry(200, 0, 158, 180);
    innerpanel = new QWidget;
    // This 180-pixel height holds only until buildControls sizes the panel to its rows.
    innerpanel->setGeometry(0, 0, columnWidth, 180);
    gridpanel->setWidget(innerpanel);
    gridpanel->hide();
}

void kvtreefield::addText(const std::string& name, const std::string& tag, const std::string& info, kvtreevalues stored,
                          const std::string& leader, int32_t generator, const std::string& generatorstring) {
    // These add* calls only register the sub-parameter with the model; its control is made in
    // addComplete.
    data.addText(name, tag, info, std::move(stored), leader, generator, generatorstring);
}

void kvtreefield::addFile(const std::string& name, const std::string& tag, const std::string& info, kvtreevalues stored,
                          const std::string& leader, int32_t generator, const std::string& generatorstring) {
    data.addFile(name, tag, info, std::move(stored), leader, generator, generatorstring);
}

void kvtreefield::addSelection(const std::string& name, const std::string& tag, const std::string& items,
                               const std::string& type, kvtreevalues stored, int32_t generator,
                               const std::string& generatorstring) {
    data.addSelection(name, tag, items, type, std::move(stored), generator, generatorstring);
}

void kvtreefield::addColor(const std::string& name, const std::string& tag, const std::string& info,
                           kvtreevalues stored, int32_t generator, const std::string& generatorstring) {
    data.addColor(name, tag, info, std::move(stored), generator, generatorstring);
}

void kvtreefield::addCondition(const std::string& name, const std::string& tag, const std::string& info,
                               kvtreevalues stored, int32_t generator, const std::string& generatorstring) {
    data.addCondition(name, tag, info, std::move(stored), generator, generatorstring);
}

QLabel* kvtreefield::addLabel(const std::string& tag, int y) {
    auto* label = new QLabel(qtext(tag + " :"), innerpanel);
    label->setFont(font1);
    // Each label takes the top 16 pixels of its row; the control goes below it.
    label->setGeometry(0, y, columnWidth, 16);
    label->hide();
    labels.push_back(label);
    return label;
}

// The i-th control of a kind stands for the i-th registered sub-parameter of that kind, and
// updateDatabase, loadValues and refusedCharacter all match them up by this index. The kinds are
// laid out in a fixed order: text, file, selection, colour, then condition.
void kvtreefield::buildControls() {
    using K = kvtreefieldmodel;
    int y = 0;
    for (const K::subparameter& s : data.registered(K::text)) {
        addLabel(s.tag, y);
        auto* field = new QLineEdit(innerpanel);
        field->setFont(font1);
        field->setGeometry(0, y + 16, columnWidth, 25);
        field->hide();
        textfields.push_back(field);
        y += rowHeight;
    }
    for (const K::subparameter& s : data.registered(K::file)) {
        addLabel(s.tag, y);
        auto* field = new kvfilefield(innerpanel, 0, "", workfolder, daddy, fontfolder, anyFile, fontlist, font1);
        field->setBounds(0, y + 16, columnWidth, 25);
        field->hide();
        filefields.push_back(field);
        y += rowHeight;
    }
    for (const K::subparameter& s : data.registered(K::selection)) {
        addLabel(s.tag, y);
        auto* field = new QComboBox(innerpanel);
        // Editable so a text-type selection can take a value outside its list; NoInsert keeps
        // typed text from being added as a new item.
        field->setEditable(true);
        field->setInsertPolicy(QComboBox::NoInsert);
        field->setFont(font1);
        field->setGeometry(0, y + 16, columnWidth, 23);
        for (const std::string& item : s.items()) field->addItem(qtext(item));
        field->setCurrentIndex(field->count() > 0 ? 0 : -1);
        field->hide();
        selectionfields.push_back(field);
        y += rowHeight;
    }
    bool colours = false;
    for (const K::subparameter& s : data.registered(K::color)) {
        addLabel(s.tag, y);
        auto* field = new kvcolorbutton(innerpanel, 0, font2);
        field->setBounds(0, y + 16, columnWidth, 25);
        field->hide();
        // Lets eventFilter see the picker grow when it opens.
        field->installEventFilter(this);
        colorfields.push_back(field);
        colours = true;
        y += rowHeight;
    }
    for (const K::subparameter& s : data.registered(K::condition)) {
        // Conditions get no separate label: the tag is the check box's own text, set 8 pixels into
        // its row.
        auto* box = new QCheckBox(qtext(s.tag), innerpanel);
        box->setFont(font1);
        box->setGeometry(0, y + 8, columnWidth, 25);
        box->hide();
        conditionfields.push_back(box);
        y += rowHeight;
    }
    sizey = y;
    // For two text rows and one colour row, sizey is 3 * 42 = 126, and the panel is made 150 tall
    // to fit an open picker.
    innerpanel->resize(columnWidth, colours ? std::max(sizey, openColourHeight) : sizey);
}

bool kvtreefield::eventFilter(QObject* watched, QEvent* event) {
    // In a column taller than its scrolled area an opening picker may grow past the visible
    // part; it is scrolled into view whole, as far as the area allows.
    if (event->type() == QEvent::Resize) {
        auto* picker = qobject_cast<kvcolorbutton*>(watched);
        if (picker != nullptr && picker->state().isDown() && picker->isVisible())
            gridpanel->ensureWidgetVisible(picker, 0, 0);
    }
    // The event is still passed on; the filter only scrolls and never consumes it.
    return QWidget::eventFilter(watched, event);
}

void kvtreefield::addComplete() {
    // The controls are built first, from the registered sub-parameters, before the model and the
    // tree complete.
    buildControls();
    data.addComplete();
    tree->addComplete();
}

void kvtreefield::setControlsVisible(bool visible) {
    for (QWidget* w : labels) w->setVisible(visible);
    for (QWidget* w : textfields) w->setVisible(visible);
    for (QWidget* w : filefields) w->setVisible(visible);
    for (QWidget* w : selectionfields) w->setVisible(visible);
    for (kvcolorbutton* w : colorfields) {
        // Each colour picker is collapsed before it is hidden.
        if (!visible) w->collapse(false);
        w->setVisible(visible);
    }
    for (QWidget* w : conditionfields) w->setVisible(visible);
}

void kvtreefield::updateDatabase() {
    // With no node shown there is nothing to write back.
    if (lastselecteditem == nullptr) return;
    using K = kvtreefieldmodel;
    kvimagetreeitem& node = *lastselecteditem;
    for (std::size_t i = 0; i < textfields.size(); ++i)
        data.setValue(node, K::text, i, {store(node, K::text, i, textfields[i]->text())});
    for (std::size_t i = 0; i < filefields.size(); ++i) data.setValue(node, K::file, i, {filefields[i]->getText()});
    for (std::size_t i = 0; i < selectionfields.size(); ++i) {
        const QComboBox* box = selectionfields[i];
        kvtreevalue v;
        // For type "0" the value stored is an item index; for the other types it is the text
        // itself.
        if (data.registered(K::selection)[i].selectiontype == "0") {
            // Typed text that names no item is no choice at all.
            const int current = box->currentIndex();
            // With items "A" and "B", index 1 selected and "A" typed over it, findText gives 0;
            // typing "C" gives -1.
            v.number = current >= 0 && box->itemText(current) == box->currentText()
                           ? current
                           : box->findText(box->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        } else {
            v.text = store(node, K::selection, i, box->currentText());
        }
        data.setValue(node, K::selection, i, v);
    }
    for (std::size_t i = 0; i < colorfields.size(); ++i)
        data.setValue(node, K::color, i, {"", colorfields[i]->getIntColor()});
    for (std::size_t i = 0; i < conditionfields.size(); ++i)
        data.setValue(node, K::condition, i, {"", 0, conditionfields[i]->isChecked()});
}

std::string kvtreefield::store(const kvimagetreeitem& node, kvtreefieldmodel::kind k, std::size_t index,
                               const QString& text) {
    // The key uses the node's address, so entries must go when the node is deleted; delete_clicked
    // does this.
    const auto key = std::make_tuple(&node, k, index);
    if (kvtypedtext::firstRefused(text).isEmpty())
        typed.erase(key);
    else
        typed[key] = text;
    // The model always gets the Latin-1 form, while `typed` keeps the original text for display
    // and checking.
    return latin1(text);
}

QString kvtreefield::shown(const kvimagetreeitem& node, kvtreefieldmodel::kind k, std::size_t index) const {
    const auto kept = typed.find(std::make_tuple(&node, k, index));
    return kept != typed.end() ? kept->second : qtext(data.value(k, index, node.path).text);
}

QString kvtreefield::refusedCharacter() const {
    // The shown node counts as its controls have it now, not as it was when last left.
    for (const auto& [key, text] : typed)
        if (std::get<0>(key) != lastselecteditem) return kvtypedtext::firstRefused(text);
    if (lastselecteditem != nullptr) {
        // File fields are not checked; only text fields and text-type selections are.
        for (const QLineEdit* field : textfields)
            if (QString refused = kvtypedtext::firstRefused(field->text()); !refused.isEmpty()) return refused;
        for (std::size_t i = 0; i < selectionfields.size(); ++i)
            if (data.registered(kvtreefieldmodel::selection)[i].selectiontype != "0")
                if (QString refused = kvtypedtext::firstRefused(selectionfields[i]->currentText()); !refused.isEmpty())
                    return refused;
    }
    // An empty string means no control and no kept text holds a refused character.
    return {};
}

void kvtreefield::loadValues(const kvimagetreeitem& node) {
    using K = kvtreefieldmodel;
    // Text fields and text-type selections show the kept typed text when there is one, so a
    // refused character is still shown as typed.
    for (std::size_t i = 0; i < textfields.size(); ++i) textfields[i]->setText(shown(node, K::text, i));
    for (std::size_t i = 0; i < filefields.size(); ++i) filefields[i]->setText(data.value(K::file, i, node.path).text);
    for (std::size_t i = 0; i < selectionfields.size(); ++i) {
        QComboBox* box = selectionfields[i];
        const kvtreevalue v = data.value(K::selection, i, node.path);
        if (data.registered(K::selection)[i].selectiontype == "0") {
            // An index that names no item clears the box rather than keep the last node's
            // choice, which would then be stored for this node.
            box->setCurrentIndex(v.number >= 0 && v.number < box->count() ? v.number : -1);
            if (box->currentIndex() < 0) box->setEditText(QString());
        } else {
            box->setEditText(shown(node, K::selection, i));
        }
    }
    for (std::size_t i = 0; i < colorfields.size(); ++i)
        colorfields[i]->setIntColor(data.value(K::color, i, node.path).number);
    for (std::size_t i = 0; i < conditionfields.size(); ++i)
        conditionfields[i]->setChecked(data.value(K::condition, i, node.path).checked);
}

void kvtreefield::mouseClicked() {
    kvimagetreemodel& items = tree->model();
    // The model sets treeselected only for some presses; clearing it here keeps a later press from
    // selecting again.
    if (!items.treeselected) return;
    items.treeselected = false;
    tree_selected();
}

void kvtreefield::tree_selected() {
    kvimagetreeitem* selected = tree->model().selected;
    // With nothing selected the controls keep the last node's values, and only the tree is
    // redrawn.
    if (selected == nullptr) {
        tree->redraw();
        return;
    }
    gridpanel->show();
    // Selecting the same node again keeps the controls as they are, with their unsaved edits.
    if (selected == lastselecteditem) return;
    // The first selection has no node to save, so it only makes the controls visible.
    if (lastselecteditem != nullptr)
        updateDatabase();
    else
        setControlsVisible(true);
    loadValues(*selected);
    lastselecteditem = selected;
    tree->redraw();
}

void kvtreefield::addChild_clicked() {
    // The tree is rebuilt only if the model actually added a child.
    if (data.addChild(tree->model().selected) != nullptr) tree->addComplete();
}

void kvtreefield::addSibling_clicked() {
    data.addSibling(tree->model().selected);
    tree->addComplete();
}

void kvtreefield::delete_clicked() {
    const kvimagetreeitem* selected = tree->model().selected;
    if (selected == nullptr) return;
    setControlsVisible(false);
    // The hidden controls show no node; what they held must not be taken for a value.
    for (QLineEdit* field : textfields) field->clear();
    for (QComboBox* box : selectionfields) box->setEditText(QString());
    lastselecteditem = nullptr;
    // Cleared before the removal so neither the tree nor later saves refer to the removed node.
    tree->model().selected = nullptr;
    // The removed nodes' addresses may be taken by nodes added later.
    std::vector<const kvimagetreeitem*> removed{selected};
    // Walks the subtree by index, since push_back may move the vector's elements; each node's
    // children are appended once, so all descendants are collected.
    for (std::size_t i = 0; i < removed.size(); ++i)
        for (const auto& child : removed[i]->subtree) removed.push_back(child.get());
    // This must run before data.remove, while the nodes can still be walked.
    std::erase_if(typed, [&](const auto& entry) {
        return std::find(removed.begin(), removed.end(), std::get<0>(entry.first)) != removed.end();
    });
    data.remove(selected);
    tree->addComplete();
}

kvtreeparameters kvtreefield::getParameters() {
    // The shown node's edits are saved first, so the parameters include them.
    updateDatabase();
    tree->redraw();
    return data.getParameters();
}

void kvtreefield::setWorkFolder(const std::string& folder) {
    workfolder = folder;
    // The folder is also kept for file fields that buildControls makes later.
    for (kvfilefield* f : filefields) f->setWorkFolder(folder);
}

void kvtreefield::setFileList(const std::vector<std::string>& list) {
    // Kept in fontlist, which buildControls passes to the file fields it makes later.
    fontlist = list;
    for (kvfilefield* f : filefields) f->setFileList(list);
}

void kvtreefield::setToolTipText(const std::string& text) { setToolTip(qtext(text)); }

void kvtreefield::setBounds(int x, int y, int width, int height) { setGeometry(x, y, width, height); }
