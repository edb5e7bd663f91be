// The chart clip: lays out the pie, its percentages, the legend and the title from the data, then
// opens the slices one after the other round the pie.
#include "params.as"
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

// The legend takes the right part of the stage: as wide as its longest line.
legendWidth = 0;
percents = new Array();
for (var i = 0; i < count; i++) {
    percents[i] = total > 0 ? Math.round(values[i] / total * 100) + "%" : "0%";
    legendWidth = Math.max(legendWidth, chartTextWidth(labels[i] + "  " + percents[i], fontSize) + fontSize * 1.6);
}
legendWidth = Math.min(legendWidth, stageWidth * 0.5);
top = Math.round(heading.length > 0 ? fontSize * 2.4 + 6 : 8);
radius = Math.max(4, Math.min((stageHeight - top - 16) / 2, (stageWidth - legendWidth - 34) / 2));
centreX = Math.round(10 + radius);
centreY = Math.round(top + (stageHeight - top - 6) / 2);

depth = 1;
if (heading.length > 0) {
    chartLabel(this, "titletext", depth++, heading, stageWidth / 2, fontSize * 1.2 + 3, font, fontSize * 1.4, textColour);
}

// Wedges of 2 degrees, each 1.5 degrees on from the one before so they overlap and no seam shows;
// the last one of a slice ends on the slice's edge.
wedges = new Array();
shares = new Array();
wedgeEnds = new Array();
angle = 0;
for (var i = 0; i < count; i++) {
    if (total <= 0 || values[i] <= 0) {
        continue;
    }
    var sweep = values[i] / total * 360;
    var end = angle + sweep;
    var a = angle;
    while (true) {
        var from = Math.min(a, end - 2);
        if (from < angle && sweep >= 2) {
            from = angle;
        }
        var w = "wedge" + wedges.length;
        this.attachMovie("Wedge", w, 1000 + wedges.length);
        var clip = this[w];
        clip._x = centreX;
        clip._y = centreY;
        clip._xscale = clip._yscale = radius;
        clip._rotation = from;
        clip._visible = false;
        chartPaint(clip, colours[i % colours.length]);
        wedges.push(clip);
        wedgeEnds.push(from + 2 < end ? from + 2 : end);
        if (a + 2 >= end) {
            break;
        }
        a += 1.5;
    }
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

// The legend: a swatch, the label and the share of each slice.
legendX = Math.round(centreX + radius + 24);
rowHeight = fontSize * 1.7;
legendTop = centreY - rowHeight * (count - 1) / 2;
for (var i = 0; i < count; i++) {
    var y = Math.round(legendTop + rowHeight * i);
    chartBox(this, "key" + i, 4000 + i, legendX, y - Math.round(fontSize * 0.4), Math.round(fontSize * 0.8),
             Math.round(fontSize * 0.8), colours[i % colours.length]);
    chartLeftLabel(this, "entry" + i, 5000 + i, labels[i] + "  " + percents[i], legendX + fontSize * 1.3, y, font, fontSize,
                   textColour);
}

// Opening: a hand sweeps round the pie and shows each wedge it has passed, slowing near the end.
frame = 0;
shown = 0;
function open() {
    if (shown >= wedges.length) {
        return;
    }
    frame++;
    var p = Math.min(1, frame / openFrames);
    var reach = 360 * (1 - (1 - p) * (1 - p)) + 0.001;
    if (p >= 1) {
        reach = 1000;
    }
    while (shown < wedges.length && wedgeEnds[shown] <= reach) {
        wedges[shown]._visible = true;
        shown++;
    }
    if (shown >= wedges.length) {
        for (var k in shares) {
            shares[k]._visible = true;
        }
    }
}
