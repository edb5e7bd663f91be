// The menu clip: the row of tabs, the strip under them and, in the strip, the sub-entries of the
// chosen tab (at first the first tab). The mouse over a tab chooses it.
#include "menutree.as"
#include "menuentry.as"

stageWidth = menuNumber("{width}", 600, 1, 10000);
tabHeight = menuNumber("{tabheight}", 30, 4, 500);
stripHeight = menuNumber("{stripheight}", 30, 4, 500);
fontSize = menuNumber("{fontsize}", 14, 1, 200);
stripColor = Number("{stripcolor}");
tabStyle = {symbol: "Tab", fontSize: fontSize, padding: 16,
            textColors: [Number("{textcolor}"), Number("{hovertextcolor}"), Number("{hovertextcolor}"),
                         Number("{chosentextcolor}")],
            faceColors: [Number("{tabcolor}"), Number("{hovercolor}"), Number("{hovercolor}"), stripColor]};
subStyle = {symbol: "Sub", fontSize: fontSize, padding: 10,
            textColors: [Number("{subtextcolor}"), Number("{hovertextcolor}"), Number("{hovertextcolor}"),
                         Number("{subtextcolor}")],
            faceColors: [stripColor, Number("{hovercolor}"), Number("{pressedcolor}"), stripColor],
            showFace: [false, true, true, false]};
built = false;
tabs = new Array();
chosen = -1;

function step() {
    if (!built) {
        built = true;
        build();
    }
}

function build() {
    var entries = menuReadTree().children;
    tabHeight = Math.max(tabHeight, menuEntryHeight(tabStyle));
    stripHeight = Math.max(stripHeight, menuEntryHeight(subStyle) + 4);
    var x = 4;
    for (var i = 0; i < entries.length; i++) {
        var w = menuEntryWidth(entries[i], tabStyle);
        // The tab's face reaches 6 pixels under the strip, which hides its lower corners.
        var tab = menuAttachEntry(this, 10 + i, entries[i], x, 0, w, tabHeight + 6, tabStyle, this, true);
        tab.labelY = Math.round((tabHeight - fontSize * 1.16) / 2) - 2;
        tab.label._y = tab.labelY;
        tab.hit._height = tabHeight;
        tab.index = i;
        tabs.push(tab);
        x += w + 2;
    }
    var strip = attachMovie("Strip", "strip", 500);
    strip._y = tabHeight;
    strip._width = stageWidth;
    strip._height = stripHeight;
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
    row._y = tabHeight + Math.round((stripHeight - menuEntryHeight(subStyle)) / 2);
    var subs = tab.entry.children;
    var widths = new Array();
    var total = 0;
    for (var k = 0; k < subs.length; k++) {
        widths.push(menuEntryWidth(subs[k], subStyle));
        total += widths[k] + 4;
    }
    // Under the chosen tab, as far as the stage allows.
    var x = Math.max(4, Math.min(tab._x, stageWidth - total));
    for (var j = 0; j < subs.length; j++) {
        menuAttachEntry(row, 10 + j, subs[j], x, 0, widths[j], menuEntryHeight(subStyle), subStyle, this, true);
        x += widths[j] + 4;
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
