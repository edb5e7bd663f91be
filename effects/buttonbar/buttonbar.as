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
    var needs = new Array();
    for (var i = 0; i < n; i++) {
        needs[i] = menuEntryWidth(entries[i], style);
    }
    var row = menuFitRow(this, needs, buttonWidth, h, spacing, vertical, stageWidth, stageHeight);
    var x = row.x;
    var y = row.y;
    for (var j = 0; j < n; j++) {
        menuAttachEntry(this, j + 1, entries[j], x, y, row.widths[j], h, style, this, true);
        if (vertical) {
            y += h + spacing;
        } else {
            x += row.widths[j] + spacing;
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
