// The scroller clip: one item per news entry, stacked from the top, shown by an Item clip while it
// is on the stage (in its clip content the title, the text and a rule under them; over them a hit
// area); every frame all items move up by the speed, and an item that has left the top joins the
// end of the column again. Where the column with a gap after each item is as tall as the stage,
// the first item follows the last at the gap: coming up at the foot of the stage while its end
// still shows at the top, it shows twice, the second time in a clip of its own (twin). A shorter
// column comes round below the stage. The mouse over an item stops the scroll.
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
// The space left and right of the items; the generator wraps the outlined texts to the width
// between the margins of their descriptors, which must be the same.
margin = 10;
built = false;
paused = false;
// The items top to bottom: entry, index, size (height without the gap), place y, the lines the
// script wrapped where the generator drew no outlines (titleLines, storyLines) and, while the item
// shows on the stage, its clip (and twin, while it shows once more a cycle below).
items = new Array();
// The column's height with a gap after every item, and whether it is as tall as the stage.
cycle = 0;
cycles = false;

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
        items[i].y -= speed;
        bottom = Math.max(bottom, items[i].y + items[i].size + gap);
    }
    for (var j = 0; j < items.length; j++) {
        var it = items[j];
        if (cycles) {
            // Its twin, a cycle below, takes over once the item and its gap have left the top.
            while (it.y + it.size + gap <= 0) {
                it.y += cycle;
            }
        } else if (it.y + it.size < 0) {
            it.y = Math.max(bottom, stageHeight);
            bottom = it.y + it.size + gap;
        }
        place(it);
    }
}

// Only the items on the stage have clips: a player keeps the picture of a clip it draws once, so
// a long list of news costs the memory of what shows, not of every item.
function place(it) {
    it.clip = placeClip(it, it.clip, it.y, "item", it.index + 1);
    if (cycles) {
        it.twin = placeClip(it, it.twin, it.y + cycle, "twin", items.length + it.index + 1);
    }
}

// The item's clip (undefined while it has none) at y: made when it comes onto the stage, removed
// when it leaves; gives the clip it has then.
function placeClip(it, clip, y, name, depth) {
    var shows = y < stageHeight && y + it.size + gap > 0;
    if (shows && clip == undefined) {
        clip = makeClip(it, name, depth);
    } else if (!shows && clip != undefined) {
        clip.removeMovieClip();
        clip = undefined;
    }
    if (clip != undefined) {
        clip._y = y;
    }
    return clip;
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
    lineWidth = stageWidth - 2 * margin;
    titleHeight = menuLineHeight(titleSize);
    lineHeight = menuLineHeight(textSize);
    var y = margin;
    for (var i = 0; i < entries.length; i++) {
        var it = {entry: entries[i], index: i, y: y};
        // A project made before the outlines gives its texts only: the script wraps them once.
        var name = entries[i].key.substring(1);
        if (!titleShapes["caption_" + name]) {
            it.titleLines = wrap(entries[i].caption, titleSize, lineWidth);
        }
        var story = stories[entries[i].key];
        if (story == undefined || !storyShapes["story_" + name]) {
            it.storyLines = wrap(story == undefined ? "" : story, textSize, lineWidth);
        }
        // The first clip tells the item's size.
        it.clip = makeClip(it, "item", i + 1);
        place(it);
        items.push(it);
        y += it.size + gap;
    }
    cycle = y - margin;
    cycles = cycle >= stageHeight;
}

// A clip of the item: title, text and rule in its clip content, the hit area over them.
function makeClip(it, name, depth) {
    var clip = attachMovie("Item", name + it.index, depth);
    clip._x = margin;
    clip._y = it.y;
    clip.entry = it.entry;
    var lines = clip.content;
    var depth = 1;
    var top = 0;
    // The generator draws every title and text as outlines, wrapped to the same width: drawn as
    // one shape each, a column of news costs the player a fraction of its letters drawn one by
    // one, and content, which only moves, can be drawn once as a picture.
    var name = it.entry.key.substring(1);
    if (it.titleLines == undefined) {
        var titleShape = lines.attachMovie("caption_" + name, "titleshape", depth++);
        titleShape._y = top;
        tintShape(titleShape, titleColor);
        clip.titles = 0;
        top += Math.round(titleShape._height / titleHeight) * titleHeight;
    } else {
        for (var t = 0; t < it.titleLines.length; t++) {
            var tl = lines.attachMovie("TitleLine", "title" + t, depth++);
            tl.caption = it.titleLines[t];
            tl._x = -2;
            tl._y = top - 2;
            menuTint(tl, titleColor);
            top += titleHeight;
        }
        clip.titles = it.titleLines.length;
    }
    top += 2;
    if (it.storyLines == undefined) {
        var bodyShape = lines.attachMovie("story_" + name, "bodyshape", depth++);
        bodyShape._y = top;
        tintShape(bodyShape, textColor);
        top += Math.round(bodyShape._height / lineHeight) * lineHeight;
    } else {
        for (var k = 0; k < it.storyLines.length; k++) {
            var bl = lines.attachMovie("BodyLine", "line" + k, depth++);
            bl.caption = it.storyLines[k];
            bl._x = -2;
            bl._y = top - 2;
            menuTint(bl, textColor);
            top += lineHeight;
        }
    }
    var rule = lines.attachMovie("Rule", "rule", depth++);
    rule._width = lineWidth;
    rule._y = top + Math.round(gap / 2);
    menuTint(rule, ruleColor);
    var hit = clip.attachMovie("ItemHit", "hit", depth++);
    hit._width = lineWidth;
    hit._height = top;
    hit.owner = this;
    hit.item = clip;
    it.size = top;
    return clip;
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
