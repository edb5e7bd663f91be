// The bar clip: builds the buttons once the generator's arrays exist (they are set when the
// variableholder clip loads, after this clip), then shows each button's state as the mouse
// moves over it, presses and clicks it.
#include "menutree.as"
#include "menuentry.as"

stageWidth = menuNumber("{width}", 600, 1, 10000);
stageHeight = menuNumber("{height}", 48, 1, 10000);
vertical = "{orientation}" == "vertical";
buttonWidth = menuNumber("{buttonwidth}", 110, 4, 2000);
buttonHeight = menuNumber("{buttonheight}", 32, 4, 2000);
spacing = menuNumber("{spacing}", 6, 0, 1000);
style = {fontSize: menuNumber("{fontsize}", 14, 1, 200), padding: 8,
         textColors: [Number("{textcolor}"), Number("{hovertextcolor}"), Number("{pressedtextcolor}")],
         faceColors: [Number("{buttoncolor}"), Number("{hovercolor}"), Number("{pressedcolor}")]};
built = false;
// The click sound, exported by the generator under the parameter's name (none: silent buttons).
hasClickSound = "{clicksound}" != "";
if (hasClickSound) {
    clickSound = new Sound(this);
    clickSound.attachSound("clicksound");
}

function step() {
    if (!built) {
        built = true;
        build();
    }
}

function build() {
    var entries = menuReadTree().children;
    // Every button as wide as the widest caption needs, and at least the chosen width.
    var w = buttonWidth;
    for (var i = 0; i < entries.length; i++) {
        w = Math.max(w, menuEntryWidth(entries[i], style));
    }
    var h = Math.max(buttonHeight, menuEntryHeight(style));
    var n = entries.length;
    var total = n * (vertical ? h : w) + Math.max(0, n - 1) * spacing;
    var x = vertical ? Math.round((stageWidth - w) / 2) : Math.round((stageWidth - total) / 2);
    var y = vertical ? Math.round((stageHeight - total) / 2) : Math.round((stageHeight - h) / 2);
    for (var j = 0; j < n; j++) {
        menuAttachEntry(this, j + 1, entries[j], x, y, w, h, style, this, true);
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
