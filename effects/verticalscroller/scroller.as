// The scroller clip: one Item clip per news entry (in its clip content the title, the text and a
// rule under them; over them a hit area), stacked from the top; every frame all items move up by the
// speed, and an item that has left the top joins the end of the column again (below the stage
// when the column is shorter than the stage). The mouse over an item stops the scroll.
#include "params.as"
#include "menutree.as"

stageWidth = paramNumber("{width}", 240, 1, 10000);
stageHeight = paramNumber("{height}", 300, 1, 10000);
speed = paramNumber("{speed}", 1, 0, 100);
gap = paramNumber("{gap}", 18, 0, 1000);
titleSize = paramNumber("{titlesize}", 15, 1, 200);
textSize = paramNumber("{fontsize}", 12, 1, 200);
menuAlphabetSize = textSize;
titleColor = paramColour("{titlecolor}", 0x1f4670);
hoverTitleColor = paramColour("{hovertitlecolor}", 0xc0392b);
textColor = paramColour("{textcolor}", 0x333333);
ruleColor = paramColour("{rulecolor}", 0xc8d0da);
margin = 10;
built = false;
paused = false;
items = new Array();

function step() {
    if (!built) {
        built = true;
        build();
    }
    if (paused || items.length == 0) {
        return;
    }
    var bottom = 0;
    for (var i = 0; i < items.length; i++) {
        items[i]._y -= speed;
        bottom = Math.max(bottom, items[i]._y + items[i].size + gap);
    }
    for (var j = 0; j < items.length; j++) {
        var it = items[j];
        if (it._y + it.size < 0) {
            it._y = Math.max(bottom, stageHeight);
            bottom = it._y + it.size + gap;
        }
    }
}

// The text in lines no wider than width: words are kept whole (a word longer than a line stands
// alone on its line).
function wrap(text, size, width) {
    var words = text.split(" ");
    var lines = new Array();
    var line = "";
    for (var i = 0; i < words.length; i++) {
        if (words[i] == "") {
            continue;
        }
        var candidate = line == "" ? words[i] : line + " " + words[i];
        if (line != "" && menuTextWidth(candidate, size) > width) {
            lines.push(line);
            line = words[i];
        } else {
            line = candidate;
        }
    }
    if (line != "") {
        lines.push(line);
    }
    return lines;
}

// The names of the clips the generator drew as outlines.
function outlined(kind) {
    var names = _root.variableholder[kind + "outlines"];
    var made = new Object();
    for (var i = 0; names != undefined && i < names.length; i++) {
        made[names[i]] = true;
    }
    return made;
}

function build() {
    var entries = menuReadTree().children;
    var titleShapes = outlined("caption");
    var storyShapes = outlined("story");
    var stories = menuValues("story");
    var width = stageWidth - 2 * margin;
    var titleHeight = Math.ceil(titleSize * 1.3);
    var lineHeight = Math.ceil(textSize * 1.3);
    var y = margin;
    for (var i = 0; i < entries.length; i++) {
        var it = attachMovie("Item", "item" + i, i + 1);
        it.entry = entries[i];
        it._x = margin;
        it._y = y;
        var lines = it.content;
        var depth = 1;
        var top = 0;
        // The generator draws every title and text as outlines, wrapped to the same width: drawn as
        // one shape each, a column of news costs the player a fraction of its letters drawn one
        // by one, and content, which only moves, can be drawn once as a picture. A project made
        // before gives its texts only: they go into fields line by line.
        var name = entries[i].key.substring(1);
        if (titleShapes["caption_" + name]) {
            var titleShape = lines.attachMovie("caption_" + name, "titleshape", depth++);
            titleShape._y = top;
            tintShape(titleShape, titleColor);
            it.titles = 0;
            top += Math.round(titleShape._height / titleHeight) * titleHeight;
        } else {
            var titles = wrap(entries[i].caption, titleSize, width);
            for (var t = 0; t < titles.length; t++) {
                var tl = lines.attachMovie("TitleLine", "title" + t, depth++);
                tl.caption = titles[t];
                tl._x = -2;
                tl._y = top - 2;
                menuTint(tl, titleColor);
                top += titleHeight;
            }
            it.titles = titles.length;
        }
        top += 2;
        var story = stories[entries[i].key];
        if (story != undefined && storyShapes["story_" + name]) {
            var bodyShape = lines.attachMovie("story_" + name, "bodyshape", depth++);
            bodyShape._y = top;
            tintShape(bodyShape, textColor);
            top += Math.round(bodyShape._height / lineHeight) * lineHeight;
        } else {
            var storyLines = wrap(story == undefined ? "" : story, textSize, width);
            for (var k = 0; k < storyLines.length; k++) {
                var bl = lines.attachMovie("BodyLine", "line" + k, depth++);
                bl.caption = storyLines[k];
                bl._x = -2;
                bl._y = top - 2;
                menuTint(bl, textColor);
                top += lineHeight;
            }
        }
        var rule = lines.attachMovie("Rule", "rule", depth++);
        rule._width = width;
        rule._y = top + Math.round(gap / 2);
        menuTint(rule, ruleColor);
        var hit = it.attachMovie("ItemHit", "hit", depth++);
        hit._width = width;
        hit._height = top;
        hit.owner = this;
        hit.item = it;
        it.size = top;
        items.push(it);
        y += top + gap;
    }
}

function itemEvent(hit, what) {
    var it = hit.item;
    if (what == "over") {
        paused = true;
        showTitle(it, hoverTitleColor);
    } else if (what == "out") {
        paused = false;
        showTitle(it, titleColor);
    } else if (what == "click") {
        menuOpen(it.entry);
    }
}

function showTitle(it, rgb) {
    if (it.content.titleshape != undefined) {
        tintShape(it.content.titleshape, rgb);
    }
    for (var t = 0; t < it.titles; t++) {
        menuTint(it.content["title" + t], rgb);
    }
}

// Outlines are drawn black: the colour replaces theirs.
function tintShape(clip, rgb) {
    new Color(clip).setRGB(rgb);
}
