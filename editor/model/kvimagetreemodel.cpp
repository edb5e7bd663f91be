/*
 * Keeps the image tree as nested owned lists of items addressed by "/" paths, flattens the opened
 * part of it into the row vector that drawing and hit-testing read, and tracks the selection.
 * Insertion goes through addElement, addFolder or appendFolder, and none of these rebuilds the
 * rows. remove and mouseDoubleClicked rebuild them through initHelpVector. Rows and the selection
 * are raw pointers into the owned items, so initHelpVector must run after any change to the tree
 * before rows are read again.
 */
#include "editor/model/kvimagetreemodel.h"

#include "flash/util/CaseFolding.h"
#include "generator/kvutil.h"

#include <algorithm>

std::string kvimagetreemodel::getLastToken(std::string_view path) {
    std::vector<std::string> parts = kvutil::tokenize(path, "/");
    return parts.empty() ? std::string() : parts.back();
}

// "a/b/c" gives 2, and a path with no components gives -1.
int32_t kvimagetreemodel::getDeep(std::string_view path) {
    return static_cast<int32_t>(kvutil::tokenize(path, "/").size()) - 1;
}

std::unique_ptr<kvimagetreeitem> kvimagetreemodel::newFolder(const std::string& path, const std::string& comment) {
    auto item = std::make_unique<kvimagetreeitem>();
    item->path = path;
    item->text = getLastToken(path);
    item->deep = getDeep(path);
    item->comment = comment;
    item->isfolder = true;
    return item;
}

kvimagetreeitem* kvimagetreemodel::addFolder(const std::string& path, const std::string& comment) {
    // A flat tree holds no folders, so the caller gets nullptr and nothing is added.
    if (itemsonly) return nullptr;
    return addElement(path, newFolder(path, comment));
}

kvimagetreeitem* kvimagetreemodel::appendFolder(kvimagetreeitem* parent, const std::string& path,
                                                const std::string& comment) {
    std::unique_ptr<kvimagetreeitem> item = newFolder(path, comment);
    // newFolder leaves opened false; the folder opens here only under forceopen.
    item->opened = forceopen;
    item->parent = parent;
    itemlist& list = parent != nullptr ? parent->subtree : items;
    list.push_back(std::move(item));
    return list.back().get();
}

kvimagetreeitem* kvimagetreemodel::addElement(const std::string& path, std::unique_ptr<kvimagetreeitem> item) {
    const std::vector<std::string> parts = kvutil::tokenize(path, "/");
    itemlist* list = &items;
    kvimagetreeitem* parent = nullptr;
    std::string prefix;
    // Walks every component but the last, finding or creating each folder. For "a/b/c", prefix
    // becomes "a" and then "a/b", and the item lands in b's subtree.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string& part = parts[i];
        prefix += (i == 0 ? "" : "/") + part;
        // The first sibling whose text matches, ignoring Latin-1 case, is taken as the folder.
        auto found = std::find_if(list->begin(), list->end(),
                                  [&](const auto& it) { return flash::equalsIgnoreLatin1Case(it->text, part); });
        if (found == list->end()) {
            // A folder the path passes through but nobody added. It carries its whole path so
            // that walking the tree by paths still finds the items below it.
            auto folder = std::make_unique<kvimagetreeitem>();
            folder->path = prefix;
            folder->text = part;
            folder->deep = static_cast<int32_t>(i);
            folder->isfolder = true;
            folder->opened = forceopen;  // a closed folder could never be opened under forceopen
            folder->parent = parent;
            list->push_back(std::move(folder));
            found = list->end() - 1;
        }
        parent = found->get();
        list = &parent->subtree;
    }

    // Every sibling whose text matches the last component is erased, and the subtree of the one
    // erased last is moved under the new item. The selection is cleared only when it points at an
    // erased sibling; selected children survive because they are moved, not destroyed.
    if (!parts.empty()) {
        itemlist inherited;
        for (auto it = list->begin(); it != list->end();) {
            if (flash::equalsIgnoreLatin1Case((*it)->text, parts.back())) {
                if (selected != nullptr && selected == it->get()) selected = nullptr;
                inherited = std::move((*it)->subtree);
                it = list->erase(it);
            } else {
                ++it;
            }
        }
        // Children are re-parented while item still owns its pointer, before item itself is moved
        // into the list.
        for (auto& child : inherited) child->parent = item.get();
        for (auto& child : inherited) item->subtree.push_back(std::move(child));
    }
    // With no components the item goes to the top level with a null parent.
    item->parent = parent;
    item->opened = forceopen;
    list->push_back(std::move(item));
    return list->back().get();
}

namespace {

// Depth-first search for target anywhere in root's subtree, root itself included.
bool holds(const kvimagetreeitem& root, const kvimagetreeitem* target) {
    if (&root == target) return true;
    return std::any_of(root.subtree.begin(), root.subtree.end(),
                       [&](const auto& child) { return holds(*child, target); });
}

// Depth-first search; the first match is cut from its own list and keeps its children.
std::unique_ptr<kvimagetreeitem> take(kvimagetreemodel::itemlist& list, const kvimagetreeitem* item) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == item) {
            std::unique_ptr<kvimagetreeitem> out = std::move(*it);
            list.erase(it);
            return out;
        }
        if (auto out = take((*it)->subtree, item)) return out;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<kvimagetreeitem> kvimagetreemodel::remove(const kvimagetreeitem* item) {
    std::unique_ptr<kvimagetreeitem> out = take(items, item);
    // A selection inside the handed-over subtree would point outside the tree, so it is cleared.
    if (out && selected != nullptr && holds(*out, selected)) selected = nullptr;
    initHelpVector();
    return out;
}

void kvimagetreemodel::addRows(const itemlist& list) {
    for (const auto& item : list) {
        helpvector.push_back(item.get());
        // The width counts every row, shown or not folded away: a row at deep 2 needs 18 + 185 +
        // 10·2 = 223 pixels.
        maxwidth = std::max(maxwidth, toolbarwidth + labelwidth + indent * item->deep);
        // Only opened folders contribute their children, in pre-order, so the rows follow the tree
        // top to bottom.
        if (item->isfolder && item->opened) addRows(item->subtree);
    }
}

void kvimagetreemodel::initHelpVector() {
    helpvector.clear();
    maxwidth = 0;
    addRows(items);
    // Five rows give a canvas 100 pixels high.
    maxheight = rowheight * static_cast<int>(helpvector.size());
}

kvimagetreeitem* kvimagetreemodel::rowAt(int y) const {
    if (y < 0) return nullptr;
    // y = 45 falls in row 2; y past the last row gives nullptr.
    const auto row = static_cast<std::size_t>(y / rowheight);
    return row < helpvector.size() ? helpvector[row] : nullptr;
}

bool kvimagetreemodel::mousePressed(int x, int y) {
    // A press on empty space also clears treeselected, but it leaves selected unchanged.
    treeselected = false;
    kvimagetreeitem* item = rowAt(y);
    if (item == nullptr) return false;
    // The strip left of x = 17 folds or unfolds the folder; the rows are not rebuilt here.
    if (item->isfolder && x < 17 && !forceopen) item->opened = !item->opened;
    selected = item;
    treeselected = true;
    return true;
}

bool kvimagetreemodel::mouseDoubleClicked(int x, int y) {
    kvimagetreeitem* item = rowAt(y);
    if (item == nullptr) return true;
    selected = item;
    if (item->isfolder) {
        // x above 16 leaves the toggle strip to mousePressed. The rows are rebuilt even when
        // forceopen kept the folder unchanged.
        if (x > 16 && !forceopen) item->opened = !item->opened;
        initHelpVector();
    }
    return true;
}
