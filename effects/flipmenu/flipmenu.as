// The menu clip: builds the cards once the generator's arrays exist (they are set when the
// variableholder clip loads, after this clip); in every frame each card turns a step toward its
// back while the mouse is over it and toward its front otherwise. A card turns about its
// middle line: its height shrinks to nothing as the front goes away and grows as the back comes.
#include "params.as"
#include "menutree.as"

stageWidth = paramNumber("{width}", 600, 1, 10000);
stageHeight = paramNumber("{height}", 48, 1, 10000);
vertical = "{orientation}" == "vertical";
cardWidth = paramNumber("{cardwidth}", 100, 4, 2000);
cardHeight = paramNumber("{cardheight}", 32, 4, 2000);
spacing = paramNumber("{spacing}", 6, 0, 1000);
flipFrames = Math.max(1, Math.round(paramNumber("{fliptime}", 300, 0, 10000) * 30 / 1000));
fontSize = paramNumber("{fontsize}", 14, 1, 200);
frontText = paramColour("{textcolor}", 0x1a2a3a);
backText = paramColour("{backtextcolor}", 0xffffff);
frontFace = paramColour("{frontcolor}", 0xe6edf5);
backFace = paramColour("{backcolor}", 0xd0553a);
built = false;
cards = new Array();

function step() {
    if (!built) {
        built = true;
        build();
    }
    for (var i = 0; i < cards.length; i++) {
        var b = cards[i];
        var target = b.over ? 180 : 0;
        if (b.angle != target) {
            b.angle = b.angle < target ? Math.min(target, b.angle + 180 / flipFrames)
                                       : Math.max(target, b.angle - 180 / flipFrames);
            turn(b);
        }
    }
}

function turn(b) {
    b.flip._yscale = Math.abs(Math.cos(b.angle * Math.PI / 180)) * 100;
    b.flip.front._visible = b.angle < 90;
    b.flip.back._visible = b.angle >= 90;
}

function side(b, name, depth, caption, w, h, faceColor, textColor) {
    var s = b.flip.attachMovie("Side", name, depth);
    s._y = -h / 2;
    s.face._width = w;
    s.face._height = h;
    menuFitLabel(s.label, caption, fontSize);
    s.label._x = Math.round((w - menuTextWidth(caption, fontSize)) / 2) - 2;
    s.label._y = Math.round((h - fontSize * 1.16) / 2) - 2;
    menuTint(s.face, faceColor);
    menuTint(s.label, textColor);
}

function build() {
    var entries = menuReadTree().children;
    var backs = menuValues("backcaption");
    var needs = new Array();
    for (var i = 0; i < entries.length; i++) {
        var back = backs[entries[i].key];
        entries[i].back = back == undefined || back == "" ? entries[i].caption : back;
        needs[i] = Math.ceil(Math.max(menuTextWidth(entries[i].caption, fontSize),
                                      menuTextWidth(entries[i].back, fontSize))) + 16;
    }
    var h = Math.max(cardHeight, menuLineHeight(fontSize) + 4);
    var n = entries.length;
    var row = menuFitRow(this, needs, cardWidth, h, spacing, vertical, stageWidth, stageHeight);
    var x = row.x;
    var y = row.y;
    for (var j = 0; j < n; j++) {
        var w = row.widths[j];
        var b = attachMovie("Entry", "card" + j, j + 1);
        b.entry = entries[j];
        b._x = x;
        b._y = y;
        b.flip._y = h / 2;
        side(b, "front", 1, entries[j].caption, w, h, frontFace, frontText);
        side(b, "back", 2, entries[j].back, w, h, backFace, backText);
        b.hit._xscale = w;
        b.hit._yscale = h;
        b.hit.owner = this;
        b.angle = 0;
        b.over = false;
        turn(b);
        cards.push(b);
        if (vertical) {
            y += h + spacing;
        } else {
            x += w + spacing;
        }
    }
}

function entryEvent(b, what) {
    if (what == "over" || what == "down") {
        b.over = true;
    } else if (what == "out") {
        b.over = false;
    } else if (what == "click") {
        menuOpen(b.entry);
    }
}
