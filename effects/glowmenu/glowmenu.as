// The menu clip: builds the entries once the generator's arrays exist (they are set when the
// variableholder clip loads, after this clip); in every frame each halo grows toward full size
// and strength under the mouse and shrinks and fades elsewhere.
#include "params.as"
#include "menutree.as"
#include "menuentry.as"

stageWidth = paramNumber("{width}", 200, 1, 10000);
stageHeight = paramNumber("{height}", 240, 1, 10000);
vertical = "{orientation}" != "horizontal";
entryHeight = paramNumber("{entryheight}", 36, 4, 2000);
spacing = paramNumber("{spacing}", 4, 0, 1000);
// Frames a halo takes to grow or fade (30 frames a second).
glowFrames = Math.max(1, Math.round(paramNumber("{glowtime}", 250, 0, 10000) * 30 / 1000));
glowColor = paramColour("{glowcolor}", 0x3d8fe0);
style = {fontSize: paramNumber("{fontsize}", 16, 1, 200), padding: 20,
         textColors: [paramColour("{textcolor}", 0xb8c6d6), paramColour("{hovertextcolor}", 0xffffff),
                      paramColour("{pressedtextcolor}", 0xffe9a8)],
         faceColors: [glowColor, glowColor, paramColour("{pressedglowcolor}", 0xe0a23d)]};
built = false;
entries = new Array();

function step() {
    if (!built) {
        built = true;
        build();
    }
    for (var i = 0; i < entries.length; i++) {
        var b = entries[i];
        var target = b.state > 0 ? 100 : 0;
        if (b.glow < target) {
            b.glow = Math.min(target, b.glow + 100 / glowFrames);
        } else if (b.glow > target) {
            b.glow = Math.max(target, b.glow - 100 / glowFrames);
        }
        b.face._alpha = b.glow;
        b.face._visible = b.glow > 0;
        // The halo swells from half its size.
        var grow = 0.5 + 0.5 * b.glow / 100;
        b.face._width = b.w * grow;
        b.face._height = b.h * grow;
        b.face._x = (b.w - b.face._width) / 2;
        b.face._y = (b.h - b.face._height) / 2;
    }
}

function build() {
    var list = menuReadTree().children;
    var w = 0;
    for (var i = 0; i < list.length; i++) {
        w = Math.max(w, menuEntryWidth(list[i], style));
    }
    var h = Math.max(entryHeight, menuEntryHeight(style));
    var n = list.length;
    var total = n * (vertical ? h : w) + Math.max(0, n - 1) * spacing;
    // Where a caption is longer than the movie is wide, or the entries take more room than it
    // has, the whole menu is made smaller, text and all, until every entry shows whole and can
    // be clicked.
    var scale = Math.min(1, Math.min(stageWidth / Math.max(1, vertical ? w : total),
                                     stageHeight / Math.max(1, vertical ? total : h)));
    _xscale = _yscale = scale * 100;
    var localWidth = stageWidth / scale;
    var localHeight = stageHeight / scale;
    var x = vertical ? Math.round((localWidth - w) / 2) : Math.round((localWidth - total) / 2);
    var y = vertical ? Math.round((localHeight - total) / 2) : Math.round((localHeight - h) / 2);
    for (var j = 0; j < n; j++) {
        var b = menuAttachEntry(this, j + 1, list[j], x, y, w, h, style, this, true);
        b.glow = 0;
        entries.push(b);
        if (vertical) {
            y += h + spacing;
        } else {
            x += w + spacing;
        }
    }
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
