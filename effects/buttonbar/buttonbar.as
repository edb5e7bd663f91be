// The bar clip: builds the buttons once the generator's arrays exist (they are set when the
// variableholder clip loads, after this clip), then shows each button's state as the mouse
// moves over it, presses and clicks it.
#include "params.as"
#include "menutree.as"
#include "menuentry.as"

stageWidth = paramNumber("{width}", 600, 1, 10000);
stageHeight = paramNumber("{height}", 48, 1, 10000);
vertical = "{orientation}" == "vertical";
buttonWidth = paramNumber("{buttonwidth}", 100, 4, 2000);
buttonHeight = paramNumber("{buttonheight}", 32, 4, 2000);
spacing = paramNumber("{spacing}", 6, 0, 1000);
style = {fontSize: paramNumber("{fontsize}", 14, 1, 200), padding: 8,
         textColors: [paramColour("{textcolor}", 0x1a2a3a), paramColour("{hovertextcolor}", 0x102040),
                      paramColour("{pressedtextcolor}", 0xffffff)],
         faceColors: [paramColour("{buttoncolor}", 0xdde6f0), paramColour("{hovercolor}", 0xffd566),
                      paramColour("{pressedcolor}", 0x3a6ea5)]};
built = false;
// The click sound, exported by the generator under the parameter's name (none: silent buttons).
clickSound = paramSound("{clicksound}", this, "clicksound");
hasClickSound = clickSound != null;

function step() {
    if (!built) {
        built = true;
        build();
    }
}

function build() {
    var entries = menuReadTree().children;
    var n = entries.length;
    var h = Math.max(buttonHeight, menuEntryHeight(style));
    // Every button as wide as the widest caption needs, and at least the chosen width. Where that
    // row does not fit the stage, each button is only as wide as its own caption needs (so one
    // long caption widens one button), and where even that does not fit, the whole bar is made
    // smaller until it does: every button stays on the stage and can be clicked.
    var widths = new Array();
    var w = buttonWidth;
    for (var i = 0; i < n; i++) {
        widths[i] = Math.max(buttonWidth, menuEntryWidth(entries[i], style));
        w = Math.max(w, widths[i]);
    }
    var gaps = Math.max(0, n - 1) * spacing;
    var room = vertical ? stageHeight : stageWidth;
    var uniform = vertical || n * w + gaps <= room;
    var total = gaps;
    for (var k = 0; k < n; k++) {
        if (uniform) {
            widths[k] = w;
        } else if (n * buttonWidth + gaps > room) {
            widths[k] = menuEntryWidth(entries[k], style);
        }
        total += vertical ? h : widths[k];
    }
    var scale = Math.min(1, room / Math.max(1, total));
    var across = vertical ? w : h;
    scale = Math.min(scale, (vertical ? stageWidth : stageHeight) / Math.max(1, across));
    _xscale = _yscale = scale * 100;
    var localWidth = stageWidth / scale;
    var localHeight = stageHeight / scale;
    var x = vertical ? Math.round((localWidth - w) / 2) : Math.round((localWidth - total) / 2);
    var y = vertical ? Math.round((localHeight - total) / 2) : Math.round((localHeight - h) / 2);
    for (var j = 0; j < n; j++) {
        menuAttachEntry(this, j + 1, entries[j], x, y, vertical ? w : widths[j], h, style, this, true);
        if (vertical) {
            y += h + spacing;
        } else {
            x += widths[j] + spacing;
        }
    }
}

function entryEvent(b, what) {
    if (what == "over") {
        menuShowEntry(b, b.pressed ? 2 : 1);
    } else if (what == "out") {
        menuShowEntry(b, 0);
    } else if (what == "down") {
        b.pressed = true;
        menuShowEntry(b, 2);
    } else if (what == "click") {
        b.pressed = false;
        menuShowEntry(b, 1);
        if (hasClickSound) {
            clickSound.start();
        }
        menuOpen(b.entry);
    }
    if (what == "out" && !menuMouseOver(b)) {
        b.pressed = false;
    }
}
