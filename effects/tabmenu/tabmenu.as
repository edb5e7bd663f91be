// The menu clip: the row of tabs, the strip under them and, in the strip, the sub-entries of the
// chosen tab (at first the first tab). The mouse over a tab chooses it. A menu too big for the
// stage (large captions, many tabs or sub-entries) is made smaller until it fits, its captions
// down to smallestFont points; where the tabs still do not fit in one row there, they wrap into
// rows above the strip, and sub-entries into lines in the strip, which grows to hold the most
// lines any tab needs; the menu is made as small as those rows and lines need.
#include "params.as"
#include "menutree.as"
#include "menuentry.as"

stageWidth = paramNumber("{width}", 600, 1, 10000);
stageHeight = paramNumber("{height}", 70, 1, 10000);
tabHeight = paramNumber("{tabheight}", 30, 4, 500);
stripHeight = paramNumber("{stripheight}", 30, 4, 500);
fontSize = paramNumber("{fontsize}", 14, 1, 200);
stripColor = paramColour("{stripcolor}", 0x2e6da4);
tabStyle = {symbol: "Tab", fontSize: fontSize, padding: 16,
            textColors: [paramColour("{textcolor}", 0x3a4656), paramColour("{hovertextcolor}", 0x1d3f63),
                         paramColour("{hovertextcolor}", 0x1d3f63),
                         paramColour("{chosentextcolor}", 0xffffff)],
            faceColors: [paramColour("{tabcolor}", 0xd8dee6), paramColour("{hovercolor}", 0xffffff),
                         paramColour("{hovercolor}", 0xffffff), stripColor]};
subStyle = {symbol: "Sub", fontSize: fontSize, padding: 10,
            textColors: [paramColour("{subtextcolor}", 0xffffff), paramColour("{hovertextcolor}", 0x1d3f63),
                         paramColour("{hovertextcolor}", 0x1d3f63),
                         paramColour("{subtextcolor}", 0xffffff)],
            faceColors: [stripColor, paramColour("{hovercolor}", 0xffffff), paramColour("{pressedcolor}", 0xffd566),
                         stripColor],
            showFace: [false, true, true, false]};
built = false;
tabs = new Array();
chosen = -1;
smallestFont = 10;

function step() {
    if (!built) {
        built = true;
        build();
    }
}

// Where each of a row of entries goes when the row is broken into lines no wider than `room`,
// `gap` pixels between two entries: lineOf[i] its line, x[i] its left edge, and lines.
function layRow(widths, room, gap) {
    var lay = {lineOf: new Array(), x: new Array(), lines: 1};
    var line = 0;
    var x = 4;
    for (var i = 0; i < widths.length; i++) {
        if (x > 4 && x + widths[i] > room) {
            line++;
            x = 4;
        }
        lay.lineOf.push(line);
        lay.x.push(x);
        x += widths[i] + gap;
    }
    lay.lines = line + 1;
    return lay;
}

// The most lines the sub-entries of any tab need in `room`.
function subLinesIn(room) {
    var most = 1;
    for (var i = 0; i < subWidths.length; i++) {
        most = Math.max(most, layRow(subWidths[i], room, 4).lines);
    }
    return most;
}

function build() {
    var entries = menuReadTree().children;
    tabHeight = Math.max(tabHeight, menuEntryHeight(tabStyle));
    stripHeight = Math.max(stripHeight, menuEntryHeight(subStyle) + 4);
    subLine = menuEntryHeight(subStyle) + 4;
    var widths = new Array();
    var rowWidth = 4;
    subWidths = new Array();
    for (var i = 0; i < entries.length; i++) {
        widths.push(menuEntryWidth(entries[i], tabStyle));
        rowWidth += widths[i] + 2;
        var subs = entries[i].children;
        var own = new Array();
        var subRow = 4;
        for (var k = 0; k < subs.length; k++) {
            own.push(menuEntryWidth(subs[k], subStyle));
            subRow += own[k] + 4;
        }
        subWidths.push(own);
        rowWidth = Math.max(rowWidth, subRow);
    }
    // Smaller until one row of tabs and of each tab's sub-entries fits the width and the tabs
    // and strip the height, but no smaller than the smallest font; then rows and lines, and as
    // small as they need to fit the height.
    var scale = Math.min(1, Math.min(stageWidth / rowWidth, stageHeight / (tabHeight + stripHeight)));
    scale = Math.max(scale, Math.min(1, smallestFont / fontSize));
    var rows = 1;
    var lines = 1;
    var lay;
    for (var tries = 0; tries < 20; tries++) {
        lay = layRow(widths, stageWidth / scale, 2);
        rows = lay.lines;
        lines = subLinesIn(stageWidth / scale);
        var fits = stageHeight / (rows * tabHeight + stripHeight + (lines - 1) * subLine);
        if (fits >= scale) {
            break;
        }
        scale = Math.max(fits, scale * 0.9);
    }
    tabRowOf = lay.lineOf;
    tabX = lay.x;
    _xscale = _yscale = scale * 100;
    for (var i = 0; i < entries.length; i++) {
        // A tab of the last row reaches 6 pixels under the strip, which hides its lower corners.
        var last = tabRowOf[i] == rows - 1;
        var tab = menuAttachEntry(this, 10 + i, entries[i], tabX[i], tabRowOf[i] * tabHeight, widths[i],
                                  tabHeight + (last ? 6 : 0), tabStyle, this, true);
        tab.labelY = Math.round((tabHeight - fontSize * 1.16) / 2) - 2;
        tab.label._y = tab.labelY;
        tab.hit._yscale = tabHeight;
        tab.index = i;
        tabs.push(tab);
    }
    tabRows = rows;
    var strip = attachMovie("Strip", "strip", 500);
    strip._y = rows * tabHeight;
    strip._width = stageWidth / scale;
    strip._height = stripHeight + (lines - 1) * subLine;
    menuTint(strip, stripColor);
    if (tabs.length > 0) {
        choose(0);
    }
}

function choose(i) {
    if (i == chosen) {
        return;
    }
    if (chosen >= 0) {
        var old = tabs[chosen];
        old.swapDepths(10 + chosen);
        menuShowEntry(old, 0);
    }
    chosen = i;
    var tab = tabs[i];
    // Above the strip, so that it and the strip are one surface.
    tab.swapDepths(600);
    menuShowEntry(tab, 3);
    var row = attachMovie("Row", "row", 700);
    row._y = tabRows * tabHeight + Math.round((stripHeight - menuEntryHeight(subStyle)) / 2);
    var subs = tab.entry.children;
    var widths = subWidths[i];
    var total = 0;
    for (var k = 0; k < subs.length; k++) {
        total += widths[k] + 4;
    }
    var room = stageWidth * 100 / _xscale;
    if (4 + total <= room) {
        // Under the chosen tab, as far as the stage allows.
        var x = Math.max(4, Math.min(tab._x, room - total));
        for (var j = 0; j < subs.length; j++) {
            menuAttachEntry(row, 10 + j, subs[j], x, 0, widths[j], menuEntryHeight(subStyle), subStyle, this, true);
            x += widths[j] + 4;
        }
        return;
    }
    var lay = layRow(widths, room, 4);
    for (var j = 0; j < subs.length; j++) {
        menuAttachEntry(row, 10 + j, subs[j], lay.x[j], lay.lineOf[j] * subLine, widths[j], menuEntryHeight(subStyle),
                        subStyle, this, true);
    }
}

function entryEvent(b, what) {
    if (b.style == tabStyle) {
        if (what == "over") {
            choose(b.index);
        } else if (what == "click") {
            menuOpen(b.entry);
        }
        return;
    }
    if (what == "over") {
        menuShowEntry(b, b.pressed ? 2 : 1);
    } else if (what == "out") {
        menuShowEntry(b, 0);
        if (!menuMouseOver(b)) {
            b.pressed = false;
        }
    } else if (what == "down") {
        b.pressed = true;
        menuShowEntry(b, 2);
    } else if (what == "click") {
        b.pressed = false;
        menuShowEntry(b, 1);
        menuOpen(b.entry);
    }
}
