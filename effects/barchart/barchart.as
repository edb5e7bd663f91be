// The chart clip: lays out axes, grid, labels and bars from the data, then grows the bars.
#include "params.as"
#include "letters.as"
#include "chart.as"

stageWidth = paramNumber("{width}", 400, 1, 10000);
stageHeight = paramNumber("{height}", 300, 1, 10000);
font = "{font}";
fontSize = paramNumber("{fontsize}", 12, 4, 400);
textColour = paramColour("{textcolor}", 0x333333);
// 0 draws the bars grown at once.
growFrames = Math.max(1, paramNumber("{growtime}", 40, 0, 100000));
colours = [paramColour("{color1}", 0x2e86c1), paramColour("{color2}", 0xe67e22), paramColour("{color3}", 0x27ae60),
           paramColour("{color4}", 0xc0392b), paramColour("{color5}", 0x8e44ad),
           paramColour("{color6}", 0xf1c40f)];
title = "{title}";
labels = chartList("{labels}");
texts = chartList("{values}");
count = labels.length;
values = new Array();
// A value that is no number draws no bar and is labelled "?", so the reader sees the gap is no
// zero; a negative value hangs below the zero line.
shown = new Array();
maxValue = 0;
minValue = 0;
for (var i = 0; i < count; i++) {
    var n = paramListNumber(texts[i], -chartLargest, chartLargest);
    if (texts[i] == undefined || isNaN(n)) {
        values[i] = 0;
        shown[i] = "?";
    } else {
        values[i] = n;
        // A value held at the end of the range is labelled with what is drawn.
        shown[i] = n == Number(texts[i]) ? texts[i] : String(n);
    }
    maxValue = Math.max(maxValue, values[i]);
    minValue = Math.min(minValue, values[i]);
}
if (maxValue - minValue <= 0) {
    maxValue = 1;
}
step = chartStep(maxValue - minValue, 5);
axisMax = Math.ceil(maxValue / step - 0.0001) * step;
axisMin = Math.floor(minValue / step + 0.0001) * step;
firstMark = Math.round(axisMin / step);
lastMark = Math.round(axisMax / step);

// The plot area: room for the title above, the axis numbers left and the labels below.
widest = 0;
for (var k = firstMark; k <= lastMark; k++) {
    widest = Math.max(widest, chartTextWidth(chartFormat(k * step), fontSize));
}
// The title and the labels are fitted to the stage: smaller, or on more lines (see chartFit).
titleSize = fontSize * 1.4;
titleFit = chartFit(title, font, titleSize, stageWidth - 20, 2);
titleExtra = Math.max(0, titleFit.height - titleSize * 1.2);
labelFits = new Array();
labelExtra = 0;
for (var i = 0; i < count; i++) {
    labelFits[i] = chartFit(labels[i], font, fontSize, stageWidth - 20, 2);
    labelExtra = Math.max(labelExtra, labelFits[i].height - fontSize * 1.2);
}
// The tallest bar's value stands above the plot area's top.
top = Math.round((title.length > 0 ? fontSize * 2.4 + 6 + titleExtra : 6) + fontSize * 1.6);
plotLeft = Math.round(widest + 14);
plotRight = Math.round(stageWidth - 14);
// The deepest negative bar's value stands below the plot area, above the labels.
plotBottom = Math.round(stageHeight - fontSize * 1.6 - 10 - labelExtra - (minValue < 0 ? fontSize * 1.6 : 0));
plotHeight = plotBottom - top;
function valueY(v) {
    return Math.round(plotBottom - (v - axisMin) / (axisMax - axisMin) * plotHeight);
}
zeroY = valueY(0);

depth = 1;
if (title.length > 0) {
    depth = chartFitLabel(this, "heading", depth, titleFit, stageWidth / 2, fontSize * 1.2 + 3 + titleExtra / 2, font,
                          titleSize, textColour);
}
for (var k = firstMark; k <= lastMark; k++) {
    var y = valueY(k * step);
    if (k > firstMark) {
        chartBox(this, "grid" + k, depth++, plotLeft, y, plotRight - plotLeft, 1, "{gridcolor}");
    }
    var number = chartLabel(this, "number" + k, depth++, chartFormat(k * step), 0, y, font, fontSize, textColour);
    number._x = plotLeft - 6 - chartTextWidth(chartFormat(k * step), fontSize) / 2;
}

// The bars stand in equal slots, each a little more than half its slot wide.
slot = (plotRight - plotLeft) / Math.max(count, 1);
barWidth = Math.max(1, Math.round(slot * 0.6));
// Where the texts under or over the bars are wider than a slot they would run together: only
// every second (third...) one is shown, always the first.
function textsEvery(widths) {
    var wide = 0;
    for (var j = 0; j < widths.length; j++) {
        wide = Math.max(wide, widths[j]);
    }
    return Math.max(1, Math.ceil((wide + fontSize * 0.5) / slot));
}
labelWidths = new Array();
valueWidths = new Array();
for (var i = 0; i < count; i++) {
    labelWidths.push(labelFits[i].width);
    valueWidths.push(chartTextWidth(String(shown[i]), fontSize));
}
labelEvery = textsEvery(labelWidths);
valueEvery = textsEvery(valueWidths);
bars = new Array();
heights = new Array();
tops = new Array();
for (var i = 0; i < count; i++) {
    var x = Math.round(plotLeft + slot * i + (slot - barWidth) / 2);
    heights[i] = zeroY - valueY(values[i]);
    bars[i] = chartBox(this, "bar" + i, depth++, x, zeroY, barWidth, 0, colours[i % colours.length]);
    bars[i]._yscale = 0;
    if (i % labelEvery == 0) {
        // Under its bar, but a wide label stays on the stage.
        var fit = labelFits[i];
        var middle = Math.max(fit.width / 2 + 4, Math.min(stageWidth - fit.width / 2 - 4, x + barWidth / 2));
        depth = chartFitLabel(this, "label" + i, depth, fit, middle, stageHeight - fontSize * 0.1 - 4 - fit.height / 2,
                              font, fontSize, textColour);
    }
    var below = values[i] < 0;
    tops[i] = chartLabel(this, "value" + i, depth++, shown[i], x + barWidth / 2,
                         zeroY - heights[i] + (below ? 1 : -1) * fontSize * 0.9, font, fontSize, textColour);
    tops[i]._visible = false;
    tops[i].shows = i % valueEvery == 0;
}
chartBox(this, "yaxis", depth++, plotLeft - 1, top, 1, plotBottom - top, "{axiscolor}");
chartBox(this, "xaxis", depth++, plotLeft - 1, zeroY, plotRight - plotLeft + 1, 1, "{axiscolor}");

// Each bar starts a little after the one before and slows down as it reaches its height.
frame = 0;
stagger = Math.min(6, growFrames / Math.max(count, 1));
function grow() {
    if (frame > growFrames + stagger * count) {
        return;
    }
    frame++;
    for (var i = 0; i < count; i++) {
        var p = Math.min(1, Math.max(0, (frame - i * stagger) / growFrames));
        var eased = 1 - (1 - p) * (1 - p) * (1 - p);
        bars[i]._yscale = heights[i] * eased;
        tops[i]._visible = p >= 1 && tops[i].shows;
    }
}
