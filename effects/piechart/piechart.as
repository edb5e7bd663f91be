// The chart clip: lays out the pie, its percentages, the legend and the title from the data, then
// opens the slices one after the other round the pie.
#include "params.as"
#include "letters.as"
#include "chart.as"

stageWidth = paramNumber("{width}", 400, 1, 10000);
stageHeight = paramNumber("{height}", 300, 1, 10000);
font = "{font}";
fontSize = paramNumber("{fontsize}", 12, 4, 400);
textColour = paramColour("{textcolor}", 0x333333);
percentColour = paramColour("{percentcolor}", 0xffffff);
// 0 shows the whole pie at once.
openFrames = Math.max(1, paramNumber("{opentime}", 60, 0, 100000));
colours = [paramColour("{color1}", 0x2e86c1), paramColour("{color2}", 0xe67e22), paramColour("{color3}", 0x27ae60),
           paramColour("{color4}", 0xc0392b), paramColour("{color5}", 0x8e44ad),
           paramColour("{color6}", 0xf1c40f)];
heading = "{title}";
labels = chartList("{labels}");
texts = chartList("{values}");
count = labels.length;
values = new Array();
total = 0;
for (var i = 0; i < count; i++) {
    values[i] = chartNumber(texts[i]);
    total += values[i];
}

percents = new Array();
for (var i = 0; i < count; i++) {
    percents[i] = total > 0 ? Math.round(values[i] / total * 100) + "%" : "0%";
}
// The title is fitted to the stage: smaller, or on more lines (see chartFit).
titleSize = fontSize * 1.4;
titleFit = chartFit(heading, font, titleSize, stageWidth - 20, 2);
titleExtra = Math.max(0, titleFit.height - titleSize * 1.2);
top = Math.round(heading.length > 0 ? fontSize * 2.4 + 6 + titleExtra : 8);

// The legend stands right of the pie, between the title and the foot of the stage, and takes at
// most half the stage's width. Its rows keep the chosen size in one column or, where that is too
// long, in columns side by side; where those do not fit either, the rows shrink a point at a time
// down to 9 points (or the chosen size, if smaller). What still does not fit is summed up in the
// last row, "…" with the share of the slices it stands for.
legendRoom = stageHeight - top - 6;
legendRoomWide = stageWidth * 0.5;
function legendRowWidth(i, size) {
    return chartTextWidth(labels[i] + "  " + percents[i], size) + size * 1.6;
}
function legendLayout(size) {
    var widest = 0;
    for (var i = 0; i < count; i++) {
        widest = Math.max(widest, legendRowWidth(i, size));
    }
    var lay = {size: size, rowHeight: size * 1.7, gap: Math.round(size * 1.2)};
    lay.columnWidth = Math.min(widest, legendRoomWide);
    lay.perColumn = Math.max(1, Math.floor(legendRoom / lay.rowHeight));
    lay.columns = Math.max(1, Math.ceil(count / lay.perColumn));
    lay.width = lay.columns * lay.columnWidth + (lay.columns - 1) * lay.gap;
    return lay;
}
legendFloor = Math.min(fontSize, 9);
for (var size = fontSize; ; size = Math.max(legendFloor, size - 1)) {
    legend = legendLayout(size);
    if (legend.columns == 1 || legend.width <= legendRoomWide || size <= legendFloor) {
        break;
    }
}
// At the floor: as many columns as the room holds, the last row summing up the rest.
legendRows = count;
if (legend.columns > 1 && legend.width > legendRoomWide) {
    legend.columns = Math.max(1, Math.floor((legendRoomWide + legend.gap) / (legend.columnWidth + legend.gap)));
    legend.width = legend.columns * legend.columnWidth + (legend.columns - 1) * legend.gap;
    legendRows = legend.columns * legend.perColumn;
}
legendWidth = count > 0 ? legend.width : 0;
radius = Math.max(4, Math.min((stageHeight - top - 16) / 2, (stageWidth - legendWidth - 34) / 2));
centreX = Math.round(10 + radius);
centreY = Math.round(top + (stageHeight - top - 6) / 2);

depth = 1;
if (heading.length > 0) {
    depth = chartFitLabel(this, "titletext", depth, titleFit, stageWidth / 2, fontSize * 1.2 + 3 + titleExtra / 2, font,
                          titleSize, textColour);
}

// Each slice is laid with sectors of 90, 32, 8 and 2 degrees (the library's Sector90, Sector32,
// Sector8 and Wedge), the largest that fit, the last one ending on the slice's edge and
// overlapping the one before, so no seam shows inside a slice; a slice narrower than 2 degrees
// is one wedge ending on its edge. A few clips a slice, however wide, keep the chart cheap to draw.
SECTOR_SIZES = [90, 32, 8, 2];
SECTOR_NAMES = ["Sector90", "Sector32", "Sector8", "Wedge"];
chart = this;
slices = new Array();
shares = new Array();
angle = 0;
nextDepth = 1000;
for (var i = 0; i < count; i++) {
    if (total <= 0 || values[i] <= 0) {
        continue;
    }
    var sweep = values[i] / total * 360;
    var end = angle + sweep;
    // Depths for the most sectors a part of the slice can take.
    var slots = sweep < 2 ? 1 : Math.min(12, 1 + Math.ceil(sweep / 2));
    slices.push({start: angle, end: end, colour: colours[i % colours.length], depth: nextDepth, slots: slots,
                 shown: -1, clips: new Array()});
    nextDepth += slots;
    // The share on the slice, at the middle of its arc, where the slice is wide enough for it.
    if (sweep >= 18) {
        var middle = (angle + sweep / 2) * Math.PI / 180;
        var p = chartLabel(this, "share" + i, 3000 + i, percents[i], centreX + Math.sin(middle) * radius * 0.62,
                           centreY - Math.cos(middle) * radius * 0.62, font, fontSize, percentColour);
        p._visible = false;
        shares[i] = p;
    }
    angle = end;
}

// Shows the slice from its start to `upto` degrees (its whole arc when upto is its end).
function showSlice(slice, upto) {
    if (slice.shown == upto) {
        return;
    }
    slice.shown = upto;
    for (var k = 0; k < slice.clips.length; k++) {
        slice.clips[k].removeMovieClip();
    }
    slice.clips = new Array();
    var at = slice.start;
    do {
        var n = SECTOR_SIZES.length - 1;
        for (var j = 0; j < SECTOR_SIZES.length; j++) {
            if (SECTOR_SIZES[j] <= upto - at + 0.0001) {
                n = j;
                break;
            }
        }
        var size = SECTOR_SIZES[n];
        var from = size <= upto - at + 0.0001 ? at : upto - size;
        if (from < slice.start && upto - slice.start >= 2) {
            from = slice.start;
        }
        var name = "sector" + slice.depth + "_" + slice.clips.length;
        chart.attachMovie(SECTOR_NAMES[n], name, slice.depth + slice.clips.length);
        var clip = chart[name];
        clip._x = centreX;
        clip._y = centreY;
        clip._xscale = clip._yscale = radius;
        clip._rotation = from;
        chartPaint(clip, slice.colour);
        slice.clips.push(clip);
        at = from + size;
    } while (at < upto - 0.0001 && slice.clips.length < slice.slots);
}

// How far a slice shows when the hand has reached `reach` degrees: as far as the last of the
// 1.5-degree steps of its arc that the hand has passed (-1: nothing yet).
function sliceReach(slice, reach) {
    if (reach >= slice.end) {
        return slice.end;
    }
    var first = slice.start + 2;
    if (slice.end - slice.start < 2 || reach < first) {
        return -1;
    }
    return first + 1.5 * Math.floor((reach - first) / 1.5);
}

// The legend: a swatch, the label and the share of each slice, down the first column and on in
// the next.
legendX = Math.round(centreX + radius + 24);
legendTop = centreY - legend.rowHeight * (Math.min(legend.perColumn, legendRows) - 1) / 2;
for (var i = 0; i < legendRows; i++) {
    var column = Math.floor(i / legend.perColumn);
    var x = legendX + column * (legend.columnWidth + legend.gap);
    var y = Math.round(legendTop + legend.rowHeight * (i % legend.perColumn));
    var size = legend.size;
    var text = labels[i] + "  " + percents[i];
    if (i == legendRows - 1 && legendRows < count) {
        var rest = 0;
        for (var j = i; j < count; j++) {
            rest += values[j];
        }
        text = "\x85  " + (total > 0 ? Math.round(rest / total * 100) : 0) + "%";
    } else {
        chartBox(this, "key" + i, 4000 + i, x, y - Math.round(size * 0.4), Math.round(size * 0.8),
                 Math.round(size * 0.8), colours[i % colours.length]);
    }
    chartLeftLabel(this, "entry" + i, 5000 + i, text, x + size * 1.3, y, font, size, textColour);
}

// Opening: a hand sweeps round the pie and shows each slice as far as it has passed, slowing
// near the end.
frame = 0;
shown = 0;
function open() {
    if (shown >= slices.length) {
        return;
    }
    frame++;
    var p = Math.min(1, frame / openFrames);
    var reach = 360 * (1 - (1 - p) * (1 - p)) + 0.001;
    if (p >= 1) {
        reach = 1000;
    }
    while (shown < slices.length) {
        var upto = sliceReach(slices[shown], reach);
        if (upto >= 0) {
            showSlice(slices[shown], upto);
        }
        if (upto < slices[shown].end) {
            break;
        }
        shown++;
    }
    if (shown >= slices.length) {
        for (var k in shares) {
            shares[k]._visible = true;
        }
        for (var m = 0; m < slices.length; m++) {
            settleSlice(slices[m]);
        }
    }
}

// Once the pie is open it stands still, and the player draws every sector every frame: each
// slice is then laid anew with as few sectors as reach past its end (90 degrees each, and the
// smallest that covers what is left), the slices after it, above it, covering the rest. A
// slice whose sectors would reach past 12 o'clock keeps the sectors it has.
function settleSlice(slice) {
    var parts = new Array();
    var left = slice.end - slice.start;
    while (left > 90.0001) {
        parts.push(0);
        left -= 90;
    }
    var n = 0;
    while (n < SECTOR_SIZES.length - 1 && SECTOR_SIZES[n + 1] >= left - 0.0001) {
        n++;
    }
    parts.push(n);
    if (slice.start + (parts.length - 1) * 90 + SECTOR_SIZES[n] > 360.0001 || parts.length >= slice.clips.length) {
        return;
    }
    for (var k = 0; k < slice.clips.length; k++) {
        slice.clips[k].removeMovieClip();
    }
    slice.clips = new Array();
    for (var j = 0; j < parts.length; j++) {
        var name = "settled" + slice.depth + "_" + j;
        chart.attachMovie(SECTOR_NAMES[parts[j]], name, slice.depth + j);
        var clip = chart[name];
        clip._x = centreX;
        clip._y = centreY;
        clip._xscale = clip._yscale = radius;
        clip._rotation = slice.start + j * 90;
        chartPaint(clip, slice.colour);
        slice.clips.push(clip);
    }
}
