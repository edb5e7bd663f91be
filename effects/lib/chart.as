// Shared by the chart effects: the editor's lists, numbers, axis steps and text labels. A movie
// that includes it exports LabelSans, LabelSerif and LabelMono (a clip whose frames 1 to 4 hold a
// centred field of size 12, 400, 200, 100 and 50 wide, showing the variable "label") and Swatch
// (a white 100 by 100 square from (0, -100)); a movie that uses chartLeftLabel also exports
// LeftSans, LeftSerif and LeftMono (the same fields, aligned left from x = 0).

// The editor writes a list as "a|b|c|" (a missing item as " "): the items, without the empty
// one after the last "|" and without surrounding blanks.
function chartList(text) {
    var items = text.split("|");
    var out = new Array();
    for (var i = 0; i < items.length; i++) {
        var item = items[i];
        while (item.length > 0 && item.charAt(0) == " ") {
            item = item.substr(1);
        }
        while (item.length > 0 && item.charAt(item.length - 1) == " ") {
            item = item.substr(0, item.length - 1);
        }
        out.push(item);
    }
    while (out.length > 0 && out[out.length - 1] == "") {
        out.pop();
    }
    return out;
}

// The largest value a chart draws; a value beyond it is held at it.
chartLargest = 1e15;

// A value as a number; what is no number or is negative counts as 0.
function chartNumber(text) {
    var n = paramListNumber(text, 0, chartLargest);
    return isNaN(n) ? 0 : n;
}

// A round step (1, 2, 2.5 or 5 times a power of ten) that splits 0 to max into about `count` parts.
function chartStep(max, count) {
    var raw = max / count;
    if (!(raw > 0)) {
        return 1;
    }
    var power = Math.pow(10, Math.floor(Math.log(raw) / Math.LN10));
    var factors = [1, 2, 2.5, 5, 10];
    for (var i = 0; i < factors.length; i++) {
        if (factors[i] * power >= raw * 0.999) {
            return factors[i] * power;
        }
    }
    return 10 * power;
}

// A number as a short text: at most two decimals, without the rounding noise of binary fractions.
function chartFormat(n) {
    return String(Math.round(n * 100) / 100);
}

// The label symbol for the font chosen in the editor ("Label..." centred, "Left..." left-aligned).
function chartFontSymbol(font, kind) {
    if (kind == undefined) {
        kind = "Label";
    }
    if (font == "_timesroman") {
        return kind + "Serif";
    }
    if (font == "_courier") {
        return kind + "Mono";
    }
    return kind + "Sans";
}

function chartPaint(clip, rgb) {
    var c = new Color(clip);
    c.setRGB(Number(rgb));
}

// A text of the given symbol kind at (x, y) in `parent`, in the chosen font, size (points) and colour.
function chartText(kind, parent, name, depth, text, x, y, font, size, rgb) {
    parent.attachMovie(chartFontSymbol(font, kind), name, depth);
    var clip = parent[name];
    clip.label = text;
    clip.gotoAndStop(chartFieldFrame(text));
    clip._xscale = clip._yscale = size / 12 * 100;
    clip._x = x;
    clip._y = y;
    chartPaint(clip, rgb);
    return clip;
}

// The frame of a label clip whose field holds the text: the narrowest, since the player draws a
// field's whole box whatever its text. No letter of the label fonts is wider than 1.05 of the
// size (12.6 pixels in the clip), and a field keeps 2 pixels either side.
chartFieldWidths = [400, 200, 100, 50];
function chartFieldFrame(text) {
    var need = String(text).length * 12.6 + 6;
    var f = 1;
    while (f < chartFieldWidths.length && chartFieldWidths[f] >= need) {
        f++;
    }
    return f;
}

// A text centred on (x, y).
function chartLabel(parent, name, depth, text, x, y, font, size, rgb) {
    return chartText("Label", parent, name, depth, text, x, y, font, size, rgb);
}

// A text that starts at x, centred on y.
function chartLeftLabel(parent, name, depth, text, x, y, font, size, rgb) {
    return chartText("Left", parent, name, depth, text, x, y, font, size, rgb);
}

// A filled rectangle from (x, y) to (x + width, y + height) in `parent`.
function chartBox(parent, name, depth, x, y, width, height, rgb) {
    parent.attachMovie("Swatch", name, depth);
    var clip = parent[name];
    clip._x = x;
    clip._y = y + height;
    clip._xscale = width;
    clip._yscale = height;
    chartPaint(clip, rgb);
    return clip;
}

// About how wide a text is in the label fonts, in pixels (for margins only).
function chartTextWidth(text, size) {
    return text.length * size * 0.6;
}
