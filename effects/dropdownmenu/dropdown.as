// The menu clip: the bar of top entries and, under the entry the mouse is on, the list of its
// sub-entries, which fades in while dropping a few pixels and closes a moment after the mouse
// has left both the entry and the list.
#include "params.as"
#include "menutree.as"
#include "menuentry.as"

stageWidth = paramNumber("{width}", 600, 1, 10000);
entryHeight = paramNumber("{entryheight}", 28, 4, 500);
minListWidth = paramNumber("{listwidth}", 140, 10, 2000);
// Frames the list stays after the mouse has left (the movie shows 30 frames a second).
closeDelay = Math.round(paramNumber("{closedelay}", 300, 0, 10000) * 30 / 1000);
textColors = [paramColour("{textcolor}", 0x23324a), paramColour("{hovertextcolor}", 0xffffff),
              paramColour("{pressedtextcolor}", 0xffffff), paramColour("{hovertextcolor}", 0xffffff)];
barStyle = {fontSize: paramNumber("{fontsize}", 14, 1, 200), padding: 14, textColors: textColors,
            faceColors: [paramColour("{barcolor}", 0xe8edf3), paramColour("{hovercolor}", 0x3a6ea5),
                         paramColour("{pressedcolor}", 0x1f4670), paramColour("{opencolor}", 0x5b88b8)]};
listStyle = {fontSize: barStyle.fontSize, padding: 10, textColors: textColors,
             faceColors: [paramColour("{listcolor}", 0xffffff), paramColour("{hovercolor}", 0x3a6ea5),
                          paramColour("{pressedcolor}", 0x1f4670), paramColour("{hovercolor}", 0x3a6ea5)]};
built = false;
tops = new Array();
openIndex = -1;
openList = null;
closing = 0;
// The bar's width inside the menu clip, which is made smaller where the entries are wider than
// the stage.
barWidth = stageWidth;

function step() {
    if (!built) {
        built = true;
        build();
    }
    var over = -1;
    for (var i = 0; i < tops.length; i++) {
        if (menuMouseOver(tops[i])) {
            over = i;
        }
    }
    if (over >= 0) {
        closing = closeDelay;
        if (over != openIndex) {
            open(over);
        }
    } else if (openIndex >= 0) {
        if (openList != null && overList()) {
            closing = closeDelay;
            menuShowEntry(tops[openIndex], 3);
        } else if (closing-- <= 0) {
            close();
        }
    }
    if (openList != null && openList._alpha < 100) {
        openList._alpha = Math.min(100, openList._alpha + 20);
        openList._y = Math.min(entryHeight, openList._y + 2);
    }
}

function build() {
    var entries = menuReadTree().children;
    var h = Math.max(entryHeight, menuEntryHeight(barStyle));
    entryHeight = h;
    var widths = new Array();
    var total = 0;
    for (var i = 0; i < entries.length; i++) {
        widths[i] = menuEntryWidth(entries[i], barStyle);
        total += widths[i];
    }
    // Where the entries are wider than the stage, the whole menu, bar and lists, text and all, is
    // made smaller until every entry shows and can be clicked.
    var scale = Math.min(1, stageWidth / Math.max(1, total));
    _xscale = _yscale = scale * 100;
    barWidth = stageWidth / scale;
    var bar = attachMovie("Strip", "bar", 1);
    bar._width = barWidth;
    bar._height = h;
    menuTint(bar, barStyle.faceColors[0]);
    var x = 0;
    for (var k = 0; k < entries.length; k++) {
        var top = menuAttachEntry(this, 10 + k, entries[k], x, 0, widths[k], h, barStyle, this, true);
        top.index = k;
        tops.push(top);
        x += widths[k];
    }
}

function open(i) {
    close();
    openIndex = i;
    var top = tops[i];
    var subs = top.entry.children;
    if (subs.length == 0) {
        return;
    }
    var w = Math.max(minListWidth, top.w);
    for (var j = 0; j < subs.length; j++) {
        w = Math.max(w, menuEntryWidth(subs[j], listStyle));
    }
    // Inside the stage where the entry stands near its right edge.
    var x = Math.max(0, Math.min(top._x, barWidth - w));
    openList = attachMovie("List", "list", 1000);
    openList._x = x;
    openList._y = entryHeight - 10;
    openList._alpha = 0;
    openList.w = w;
    openList.h = subs.length * entryHeight;
    var shade = openList.attachMovie("Shadow", "shadow", 1);
    shade._x = 3;
    shade._y = 3;
    shade._width = w;
    shade._height = subs.length * entryHeight;
    for (var k = 0; k < subs.length; k++) {
        menuAttachEntry(openList, 10 + k, subs[k], 0, k * entryHeight, w, entryHeight, listStyle, this, false);
    }
}

function overList() {
    var x = openList._xmouse, y = openList._ymouse;
    return x >= 0 && x < openList.w && y >= 0 && y < openList.h;
}

function close() {
    if (openIndex >= 0) {
        menuShowEntry(tops[openIndex], 0);
    }
    if (openList != null) {
        openList.removeMovieClip();
        openList = null;
    }
    openIndex = -1;
}

function entryEvent(b, what) {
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
