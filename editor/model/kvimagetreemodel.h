#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One row-able item of the image tree: addressed by a "/"-separated path, shown as its
// text (the path's last component), a blank and its comment.
struct kvimagetreeitem {
    std::string path;
    std::string text;
    std::string comment;
    int32_t deep = 0;  // 0 at the top level
    bool isfolder = false;
    bool opened = false;
    std::vector<std::unique_ptr<kvimagetreeitem>> subtree;
    kvimagetreeitem* parent = nullptr;
};

// The items, the visible rows and the selection of the image tree, apart from its drawing.
// Rows are 20 pixels high and indented 10 pixels per level.
class kvimagetreemodel {
public:
    using itemlist = std::vector<std::unique_ptr<kvimagetreeitem>>;

    static constexpr int rowheight = 20;
    static constexpr int indent = 10;
    static constexpr int toolbarwidth = 18;
    static constexpr int labelwidth = 185;  // room left for a top-level label
    static constexpr int rowleft = 6;

    explicit kvimagetreemodel(bool itemsonly = false) : itemsonly(itemsonly) {}

    // When set, new items start opened and presses never fold or unfold.
    bool forceopen = false;

    // Adds a folder under the path; nothing in a flat tree. Answers the new item.
    kvimagetreeitem* addFolder(const std::string& path, const std::string& comment);
    // Adds the item at the end of its siblings, replacing any sibling of the same text
    // (ignoring case) and taking over that sibling's children. Missing folders on the way are
    // created. Answers the added item.
    kvimagetreeitem* addElement(const std::string& path, std::unique_ptr<kvimagetreeitem> item);
    // Appends a folder to the parent's children (the top level for nullptr) without searching
    // the path: for callers that build a tree in order and know each path is new there.
    kvimagetreeitem* appendFolder(kvimagetreeitem* parent, const std::string& path, const std::string& comment);
    // Takes the item (with its children) out of the tree and hands it over; nullptr when it
    // is not in the tree. A selection inside the removed part is dropped. Rows are rebuilt.
    std::unique_ptr<kvimagetreeitem> remove(const kvimagetreeitem* item);

    bool empty() const { return items.empty(); }
    const itemlist& topItems() const { return items; }

    // Rebuilds the visible rows and the canvas size they need.
    void initHelpVector();
    const std::vector<kvimagetreeitem*>& rows() const { return helpvector; }
    // The canvas size; the width only grows with rows and stays when the tree empties.
    int maxWidth() const { return maxwidth; }
    int maxHeight() const { return maxheight; }
    // Where row `index`'s item starts.
    int rowX(const kvimagetreeitem& item) const { return itemsonly ? rowleft : indent * item.deep + rowleft; }
    static int rowY(std::size_t index) { return static_cast<int>(index) * rowheight; }

    kvimagetreeitem* selected = nullptr;
    bool treeselected = false;  // the last press selected an item

    // A press at canvas position (x, y). Answers whether the canvas must be redrawn.
    bool mousePressed(int x, int y);
    // A double click; answers whether the canvas must be redrawn.
    bool mouseDoubleClicked(int x, int y);

    // The last non-empty "/"-separated component; empty when there is none.
    static std::string getLastToken(std::string_view path);
    // The number of non-empty components - 1.
    static int32_t getDeep(std::string_view path);

private:
    static std::unique_ptr<kvimagetreeitem> newFolder(const std::string& path, const std::string& comment);
    kvimagetreeitem* rowAt(int y) const;
    void addRows(const itemlist& list);

    bool itemsonly;
    itemlist items;
    std::vector<kvimagetreeitem*> helpvector;
    int maxwidth = 0;
    int maxheight = 0;
};
