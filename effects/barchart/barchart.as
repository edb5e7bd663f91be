// The chart clip: lays out axes, grid, labels and bars from the data, then grows the bars.
#include "chart.as"

stageWidth = Number("{width}");
stageHeight = Number("{height}");
font = "{font}";
fontSize = Number("{fontsize}");
if (isNaN(fontSize) || fontSize < 4) {
    fontSize = 12;
}
textColour = Number("{textcolor}");
growFrames = Number("{growtime}");
if (isNaN(growFrames) || growFrames < 1) {
    growFrames = 1;
}
colours = [Number("{color1}"), Number("{color2}"), Number("{color3}"), Number("{color4}"), Number("{color5}"),
           Number("{color6}")];
title = "{title}";
labels = chartList("{labels}");
texts = chartList("{values}");
count = labels.length;
values = new Array();
maxValue = 0;
for (var i = 0; i < count; i++) {
    values[i] = chartNumber(texts[i]);
    maxValue = Math.max(maxValue, values[i]);
}
if (maxValue <= 0) {
    maxValue = 1;
}
step = chartStep(maxValue, 5);
axisMax = Math.ceil(maxValue / step - 0.0001) * step;

// The plot area: room for the title above, the axis numbers left and the labels below.
widest = 0;
for (var k = 0; k * step <= axisMax + step / 1000; k++) {
    widest = Math.max(widest, chartTextWidth(chartFormat(k * step), fontSize));
}
// The tallest bar's value stands above the plot area's top.
top = Math.round((title.length > 0 ? fontSize * 2.4 + 6 : 6) + fontSize * 1.6);
plotLeft = Math.round(widest + 14);
plotRight = Math.round(stageWidth - 14);
plotBottom = Math.round(stageHeight - fontSize * 1.6 - 10);
plotHeight = plotBottom - top;

depth = 1;
if (title.length > 0) {
    chartLabel(this, "heading", depth++, title, stageWidth / 2, fontSize * 1.2 + 3, font, fontSize * 1.4, textColour);
}
for (var k = 0; k * step <= axisMax + step / 1000; k++) {
    var y = Math.round(plotBottom - k * step / axisMax * plotHeight);
    if (k > 0) {
        chartBox(this, "grid" + k, depth++, plotLeft, y, plotRight - plotLeft, 1, "{gridcolor}");
    }
    var number = chartLabel(this, "number" + k, depth++, chartFormat(k * step), 0, y, font, fontSize, textColour);
    number._x = plotLeft - 6 - chartTextWidth(chartFormat(k * step), fontSize) / 2;
}

// The bars stand in equal slots, each a little more than half its slot wide.
slot = (plotRight - plotLeft) / Math.max(count, 1);
barWidth = Math.max(1, Math.round(slot * 0.6));
bars = new Array();
heights = new Array();
tops = new Array();
for (var i = 0; i < count; i++) {
    var x = Math.round(plotLeft + slot * i + (slot - barWidth) / 2);
    heights[i] = Math.round(values[i] / axisMax * plotHeight);
    bars[i] = chartBox(this, "bar" + i, depth++, x, plotBottom, barWidth, 0, colours[i % colours.length]);
    bars[i]._yscale = 0;
    chartLabel(this, "label" + i, depth++, labels[i], x + barWidth / 2, plotBottom + fontSize * 0.9 + 6, font, fontSize,
               textColour);
    tops[i] = chartLabel(this, "value" + i, depth++, texts[i], x + barWidth / 2, plotBottom - heights[i] - fontSize * 0.9,
                         font, fontSize, textColour);
    tops[i]._visible = false;
}
chartBox(this, "yaxis", depth++, plotLeft - 1, top, 1, plotBottom - top, "{axiscolor}");
chartBox(this, "xaxis", depth++, plotLeft - 1, plotBottom, plotRight - plotLeft + 1, 1, "{axiscolor}");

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
        tops[i]._visible = p >= 1;
    }
}
