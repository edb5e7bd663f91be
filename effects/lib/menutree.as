// The menu tree of a menu effect, its text measures and its colours.
//
// The generator hands every value of the tree's entries to the variableholder clip as one array
// per value kind (caption, link, target, expanded), each holding alternately an entry's name and
// its value: "caption_2_1", "Contact". The name ends with the entry's path (second top-level
// entry, its first child); the pairs come in no useful order, so the tree is put together here.
// Entries are objects: key (the path, for menuValues of other kinds), caption, link, target, expanded (a folder that starts open), depth (0 at
// the top), parent, children (an array, in menu order), index (among its siblings).

#include "alphabet.as"

// The path numbers after the name's prefix: menuPathOf("caption_2_1", "caption") is [2, 1];
// null when a piece is not a number.
function menuPathOf(name, prefix) {
    if (name.substr(0, prefix.length + 1) != prefix + "_") {
        return null;
    }
    var parts = name.substr(prefix.length + 1).split("_");
    var path = new Array();
    for (var i = 0; i < parts.length; i++) {
        var n = parseInt(parts[i], 10);
        if (isNaN(n)) {
            return null;
        }
        path.push(n);
    }
    return path;
}

function menuComparePaths(a, b) {
    var n = Math.min(a.length, b.length);
    for (var i = 0; i < n; i++) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return a.length - b.length;
}

// The values of one kind, keyed by path ("2_1"); an empty object when the movie has none.
function menuValues(kind) {
    var out = new Object();
    var list = _root.variableholder[kind];
    if (list == undefined) {
        return out;
    }
    for (var i = 0; i + 1 < list.length; i += 2) {
        var path = menuPathOf(String(list[i]), kind);
        if (path != null) {
            out["p" + path.join("_")] = String(list[i + 1]);
        }
    }
    return out;
}

// The whole tree: a root entry whose children are the top-level entries. Every entry with a
// caption is an entry; one whose parent does not exist is left out.
function menuReadTree() {
    var captions = _root.variableholder.caption;
    var links = menuValues("link");
    var targets = menuValues("target");
    var expanded = menuValues("expanded");
    var paths = new Array();
    if (captions != undefined) {
        for (var i = 0; i + 1 < captions.length; i += 2) {
            var path = menuPathOf(String(captions[i]), "caption");
            if (path != null && path.length > 0) {
                paths.push({path: path, caption: String(captions[i + 1])});
            }
        }
    }
    paths.sort(menuComparePaths2);
    var root = {caption: "", link: "", target: "", expanded: true, depth: -1, parent: null, children: new Array()};
    var byKey = new Object();
    byKey.p = root;
    for (var j = 0; j < paths.length; j++) {
        var p = paths[j].path;
        var key = "p" + p.join("_");
        var parent = byKey["p" + p.slice(0, p.length - 1).join("_")];
        if (parent == undefined || byKey[key] != undefined) {
            continue;
        }
        var link = links[key];
        var target = targets[key];
        // A link of blanks alone is no link: it would open an empty address.
        var entry = {key: key, caption: paths[j].caption, link: link == undefined || !paramGiven(link) ? "" : link,
                     target: (target == undefined || target == "") ? "_self" : target,
                     expanded: expanded[key] == "1", depth: parent.depth + 1, parent: parent,
                     children: new Array(), index: parent.children.length};
        parent.children.push(entry);
        byKey[key] = entry;
    }
    return root;
}

function menuComparePaths2(a, b) {
    return menuComparePaths(a.path, b.path);
}

// Opens an entry's link in its window; an entry without a link does nothing.
function menuOpen(entry) {
    if (entry.link != "") {
        getURL(entry.link, entry.target);
    }
}

// Lines of text stand this many times their font size apart. The scroller's outlined texts are
// laid out by its descriptors, whose line distance (in percent) must be the same.
menuLineFactor = 1.3;

// The height of a line of text at fontSize, in whole pixels.
function menuLineHeight(fontSize) {
    return Math.ceil(fontSize * menuLineFactor);
}

// The width in pixels of a text in the movie's font at fontSize, as the player lays it out
// (alphabetAdvance), from the glyph widths the generator gives for the size menuAlphabetSize
// (fontSize when unset); a character without a width takes 0.56 of the size.
function menuTextWidth(text, fontSize) {
    if (_root.variableholder.alphabetwidths == undefined) {
        return text.length * fontSize * 0.55;
    }
    var base = menuAlphabetSize > 0 ? menuAlphabetSize : fontSize;
    var total = 0;
    for (var i = 0; i < text.length; i++) {
        var advance = alphabetAdvance(text.charCodeAt(i), fontSize, base);
        total += advance > 0 ? advance : fontSize * 0.56;
    }
    return total;
}

// Shows a caption in a label clip (frames 1 to 4: fields 600, 300, 150 and 75 wide, at the
// captions' size) in the narrowest field that holds it: the player draws a field's whole box,
// whatever its text. A tenth and 8 pixels spare cover the field's margins and measuring.
menuFieldWidths = [600, 300, 150, 75];
function menuFitLabel(label, caption, fontSize) {
    label.caption = caption;
    var need = menuTextWidth(caption, fontSize) * 1.1 + 8;
    var f = 1;
    while (f < menuFieldWidths.length && menuFieldWidths[f] >= need) {
        f++;
    }
    label.gotoAndStop(f);
}

// Lays out n entries side by side (a column when vertical) in the clip owner, spacing pixels
// apart, h high, centred on the stage: every entry as wide as the widest needs (needs[i]: the
// width entry i's captions need) and at least least. Where that row does not fit the stage, each
// entry is only as wide as it needs (and at least least while such a row fits), and where even
// that does not fit, the owner is made smaller, text and all, until it does: every entry stays on
// the stage and can be clicked. Gives {widths, w (the widest), x, y (the first entry's place in
// the owner)}.
function menuFitRow(owner, needs, least, h, spacing, vertical, stageWidth, stageHeight) {
    var n = needs.length;
    var widths = new Array();
    var w = least;
    for (var i = 0; i < n; i++) {
        widths[i] = Math.max(least, needs[i]);
        w = Math.max(w, widths[i]);
    }
    var gaps = Math.max(0, n - 1) * spacing;
    var room = vertical ? stageHeight : stageWidth;
    var uniform = vertical || n * w + gaps <= room;
    var total = gaps;
    for (var k = 0; k < n; k++) {
        if (uniform) {
            widths[k] = w;
        } else if (n * least + gaps > room) {
            widths[k] = needs[k];
        }
        total += vertical ? h : widths[k];
    }
    var scale = Math.min(1, room / Math.max(1, total));
    var across = vertical ? w : h;
    scale = Math.min(scale, (vertical ? stageWidth : stageHeight) / Math.max(1, across));
    owner._xscale = owner._yscale = scale * 100;
    var localWidth = stageWidth / scale;
    var localHeight = stageHeight / scale;
    return {widths: widths, w: w, x: Math.round((localWidth - (vertical ? w : total)) / 2),
            y: Math.round((localHeight - (vertical ? total : h)) / 2)};
}

// Colours a clip drawn in white and greys: every colour is multiplied by rgb, so shading stays.
function menuTint(clip, rgb) {
    var c = new Color(clip);
    c.setTransform({ra: ((rgb >> 16) & 255) * 100 / 255, rb: 0, ga: ((rgb >> 8) & 255) * 100 / 255, gb: 0,
                    ba: (rgb & 255) * 100 / 255, bb: 0, aa: 100, ab: 0});
}
