// A tree menu shown as rows, one per entry, indented by depth; an entry with children is a
// folder that opens and closes when clicked, one without opens its link. Every row is an
// attached "Row" clip of the effect's library holding face (white, coloured by menuTint), icon
// (a clip whose frames are 1 closed folder, 2 open folder, 3 page), label (the caption field,
// variable caption) and hit (a clip with a button that calls owner.entryEvent(row, what), its hit
// area 100 by 100, drawing nothing).
// The effect sets, before menuRowsBuild:
//   rowsStyle = {fontSize, rowHeight, indent, iconWidth, gap (pixels between rows, 0 when unset),
//                textColors: [normal, over, down, open], faceColors: [normal, over, down, open],
//                subFaceColor (normal face below the top level, faceColors[0] when unset),
//                showFace: [flags for the same states], folderColor and pageColor (the colours
//                of the icons of folders and of other entries; the caption's when unset),
//                slide (true: rows glide to their places), lines (true: dotted lines join
//                every entry to its parent; the library then needs the clips "Lines", empty,
//                and "Dots<n>" and "VDots<n>", n one-pixel dots every other pixel across
//                and down, for n = 1, 2, 4 ... 128)}
// Needs menutree.as. Rows wholly outside the stage stay hidden, so a long tree draws only what
// shows (the rows' clip stands still: the effect sets its place before menuRowsBuild).

// Builds the rows of the tree below root, in the clip owner, from the top of the clip; every
// row of a closed folder stays hidden.
function menuRowsBuild(owner, root, width) {
    owner.rows = new Array();
    owner.rowsStageHeight = Number("{height}");
    menuRowsAdd(owner, root, width);
    menuRowsLayout(owner, true);
}

function menuRowsAdd(owner, parent, width) {
    for (var i = 0; i < parent.children.length; i++) {
        var entry = parent.children[i];
        var n = owner.rows.length;
        // Earlier rows lie above later ones, so a sliding row comes out from under its parent.
        var row = owner.attachMovie("Row", "row" + n, 5000 - n);
        row.entry = entry;
        entry.row = row;
        row.hit.owner = owner;
        row.face._width = width - entry.depth * rowsStyle.indent * (rowsStyle.showFace[0] ? 1 : 0);
        row.face._x = width - row.face._width;
        row.face._height = rowsStyle.rowHeight - (rowsStyle.gap > 0 ? rowsStyle.gap : 0);
        row.hit._xscale = width;
        row.hit._yscale = rowsStyle.rowHeight;
        var left = 4 + entry.depth * rowsStyle.indent;
        row.icon._x = left;
        row.icon._y = Math.round((rowsStyle.rowHeight - 16) / 2);
        menuFitLabel(row.label, entry.caption, rowsStyle.fontSize);
        row.label._x = left + rowsStyle.iconWidth - 2;
        row.label._y = Math.round((rowsStyle.rowHeight - rowsStyle.fontSize * 1.16) / 2) - 2;
        row._visible = false;
        row.state = -1;
        owner.rows.push(row);
        menuRowsShow(row, 0);
        menuRowsAdd(owner, entry, width);
    }
}

// Whether every folder above the entry is open.
function menuRowsShown(entry) {
    for (var p = entry.parent; p.depth >= 0; p = p.parent) {
        if (!p.expanded) {
            return false;
        }
    }
    return true;
}

// Gives every row its place: shown rows one under the other, hidden ones at their nearest
// shown ancestor's place (where a sliding row goes in and comes out).
function menuRowsLayout(owner, now) {
    var y = 0;
    for (var i = 0; i < owner.rows.length; i++) {
        var row = owner.rows[i];
        var shown = menuRowsShown(row.entry);
        if (shown) {
            row.targetY = y;
            y += rowsStyle.rowHeight;
        } else {
            var p = row.entry.parent;
            while (!menuRowsShown(p)) {
                p = p.parent;
            }
            row.targetY = p.row.targetY;
        }
        row.shown = shown;
        if (!now && rowsStyle.slide && row._y != row.targetY) {
            owner.rowsSliding = true;
        }
        if (now || !rowsStyle.slide) {
            row._y = row.targetY;
            row._visible = shown && menuRowsOnStage(owner, row._y);
        } else if (shown) {
            row._visible = menuRowsOnStage(owner, row._y) || menuRowsOnStage(owner, row.targetY);
        }
        if (row.entry.children.length > 0) {
            row.icon.gotoAndStop(row.entry.expanded ? 2 : 1);
        } else {
            row.icon.gotoAndStop(3);
        }
        menuRowsShow(row, row.state == 1 || row.state == 2 ? row.state : 0);
    }
    owner.rowsHeight = y;
    if (rowsStyle.lines) {
        for (var j = 0; j < owner.rows.length; j++) {
            if (owner.rows[j].shown) {
                menuRowsLines(owner.rows[j]);
            }
        }
    }
}

// Whether a row at y in the rows' clip shows on the stage.
function menuRowsOnStage(owner, y) {
    var top = owner._y + y;
    return isNaN(owner.rowsStageHeight) || (top < owner.rowsStageHeight && top + rowsStyle.rowHeight > 0);
}

// The column of the boxes of depth d: their middle.
function menuRowsColumn(d) {
    return 4 + d * rowsStyle.indent + 8;
}

// Dotted lines, a dot every other pixel, from (x, y0) to (x, y1) or (x0, y) to (x1, y), in
// blocks of dots: the player draws every clip on its own, and a clip per dot made a long tree
// slow.
function menuRowsDots(lines, x0, y0, x1, y1) {
    var down = x0 == x1;
    var from = Math.round(down ? y0 : x0), to = down ? y1 : x1;
    var sign = to < from ? -1 : 1;
    var left = Math.floor(Math.abs(to - (down ? y0 : x0)) / 2) + 1;
    var done = 0;
    for (var block = 128; block >= 1; block /= 2) {
        while (left >= block) {
            var dots = lines.attachMovie((down ? "VDots" : "Dots") + block, "d" + lines.count, lines.count);
            lines.count++;
            // Going back, the block's first dot is its last one's place.
            var at = from + sign * 2 * (sign > 0 ? done : done + block - 1);
            dots._x = down ? Math.round(x0) : at;
            dots._y = down ? at : Math.round(y0);
            done += block;
            left -= block;
        }
    }
}

function menuRowsIsLast(entry) {
    return entry.index == entry.parent.children.length - 1;
}

// The lines of one row: a child hangs from the line that runs down from its parent's box (under
// the parent's middle), with a stub to its own box; the line goes on below it to its next
// sibling, and the lines of its ancestors' later siblings pass through the row.
function menuRowsLines(row) {
    var lines = row.attachMovie("Lines", "lines", 10);
    lines.count = 0;
    var h = rowsStyle.rowHeight;
    var mid = Math.round(h / 2);
    var e = row.entry;
    if (e.depth >= 1) {
        var x = menuRowsColumn(e.depth - 1);
        menuRowsDots(lines, x, 0, x, menuRowsIsLast(e) ? mid : h);
        menuRowsDots(lines, x, mid, menuRowsColumn(e.depth) - (e.children.length > 0 ? 5 : -4), mid);
    }
    for (var a = e.parent; a.depth >= 1; a = a.parent) {
        if (!menuRowsIsLast(a)) {
            var ax = menuRowsColumn(a.depth - 1);
            menuRowsDots(lines, ax, 0, ax, h);
        }
    }
    if (e.children.length > 0 && e.expanded) {
        var cx = menuRowsColumn(e.depth);
        menuRowsDots(lines, cx, mid + 6, cx, h);
    }
}

// Moves sliding rows a part of the way to their places; a row that has gone in disappears.
// Once every row is at its place, a frame does nothing: a long tree's rows at rest cost no work.
function menuRowsStep(owner) {
    if (!owner.rowsSliding) {
        return;
    }
    var moving = false;
    for (var i = 0; i < owner.rows.length; i++) {
        var row = owner.rows[i];
        var d = row.targetY - row._y;
        if (d == 0) {
            continue;
        }
        if (Math.abs(d) < 0.5) {
            row._y = row.targetY;
            if (!row.shown || !menuRowsOnStage(owner, row._y)) {
                row._visible = false;
            }
        } else {
            moving = true;
            row._y += d * 0.3;
            if (row.shown || row._visible) {
                row._visible = menuRowsOnStage(owner, row._y) || menuRowsOnStage(owner, row.targetY);
            }
        }
    }
    owner.rowsSliding = moving;
}

// state: 0 normal (an open folder shows state 3), 1 under the mouse, 2 held down.
function menuRowsShow(row, state) {
    if (state == 0 && row.entry.expanded && row.entry.children.length > 0) {
        state = 3;
    }
    if (row.state == state) {
        return;
    }
    row.state = state;
    row.face._visible = rowsStyle.showFace[state];
    var face = rowsStyle.faceColors[state];
    if (state == 0 && row.entry.depth > 0 && rowsStyle.subFaceColor != undefined) {
        face = rowsStyle.subFaceColor;
    }
    menuTint(row.face, face);
    menuTint(row.label, rowsStyle.textColors[state]);
    if (row.entry.children.length > 0 && rowsStyle.folderColor != undefined) {
        menuTint(row.icon, rowsStyle.folderColor);
    } else if (row.entry.children.length > 0) {
        menuTint(row.icon, rowsStyle.textColors[state]);
    } else {
        menuTint(row.icon, rowsStyle.pageColor != undefined ? rowsStyle.pageColor : rowsStyle.textColors[state]);
    }
}

// The mouse events of a row: a folder opens or closes, any other entry opens its link.
function menuRowsEvent(owner, row, what) {
    if (what == "over") {
        menuRowsShow(row, row.pressed ? 2 : 1);
    } else if (what == "out") {
        menuRowsShow(row, 0);
        row.pressed = false;
    } else if (what == "down") {
        row.pressed = true;
        menuRowsShow(row, 2);
    } else if (what == "click") {
        row.pressed = false;
        if (row.entry.children.length > 0) {
            row.entry.expanded = !row.entry.expanded;
            row.state = -1;
            menuRowsLayout(owner, false);
        } else {
            menuOpen(row.entry);
        }
        menuRowsShow(row, 1);
    }
}
