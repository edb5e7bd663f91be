// Menu entries on the stage: an entry is an attached "Entry" clip of the effect's library holding
// face (white and greys, coloured by menuTint), label (frames of the caption field, whose
// variable is caption: see menuFitLabel) and hit (a clip holding a button that draws nothing,
// its hit area 100 by 100, which calls owner.entryEvent(entry clip, "over", "out", "down" or
// "click"), owner being a variable of the hit clip). A style says how
// entries look:
//   {fontSize, padding, textColors: [normal, over, down, open], faceColors: [the same four],
//    showFace: [flags for the same states; the face always shows when unset],
//    symbol: the library name of the entry clip ("Entry" when unset)}
// Needs menutree.as.

// The height an entry needs for its caption.
function menuEntryHeight(style) {
    return menuLineHeight(style.fontSize) + 4;
}

// The width an entry needs for its caption, with the style's padding on both sides.
function menuEntryWidth(entry, style) {
    return Math.ceil(menuTextWidth(entry.caption, style.fontSize)) + 2 * style.padding;
}

// Attaches the entry clip for a menu entry at depth in parent, at (x, y), w by h pixels; the
// caption is centred, or starts after the padding when centred is false.
function menuAttachEntry(parent, depth, entry, x, y, w, h, style, owner, centred) {
    var b = parent.attachMovie(style.symbol == undefined ? "Entry" : style.symbol, "entry" + depth, depth);
    b.hit.owner = owner;
    b.entry = entry;
    b.style = style;
    // The entry's size (its clip's own reaches as far as the label's field).
    b.w = w;
    b.h = h;
    b._x = x;
    b._y = y;
    b.face._width = w;
    b.face._height = h;
    b.hit._xscale = w;
    b.hit._yscale = h;
    menuFitLabel(b.label, entry.caption, style.fontSize);
    var tw = menuTextWidth(entry.caption, style.fontSize);
    // A text field draws its text 2 pixels inside its box.
    b.labelX = (centred ? Math.round((w - tw) / 2) : style.padding) - 2;
    b.labelY = Math.round((h - style.fontSize * 1.16) / 2) - 2;
    menuShowEntry(b, 0);
    return b;
}

// state: 0 normal, 1 under the mouse, 2 held down, 3 open (its sub-entries show).
function menuShowEntry(b, state) {
    if (b.state == state) {
        return;
    }
    b.state = state;
    if (b.style.showFace != undefined) {
        b.face._visible = b.style.showFace[state];
    }
    menuTint(b.face, b.style.faceColors[state]);
    menuTint(b.label, b.style.textColors[state]);
    b.label._x = b.labelX + (state == 2 ? 1 : 0);
    b.label._y = b.labelY + (state == 2 ? 1 : 0);
}

// Whether the mouse is over an entry (its face: the label's field reaches far beyond it).
function menuMouseOver(b) {
    return b.face.hitTest(_root._xmouse, _root._ymouse, false);
}
