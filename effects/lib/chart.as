// Shared by the chart effects: the editor's lists, numbers, axis steps and text labels, fitted to
// the stage as the letter effects fit theirs (it needs letters.as included before it). A movie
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

// The advances of the label fonts' characters 32 to 255 of the movies' code page, in fiftieths
// of the size rounded up, each the code of a character less 40: the embedded Liberation Sans
// and Serif (a character the code page lacks counts as 0.6); Liberation Mono's are all 0.6.
chartSansWidths = "66:DDUJ299<F6966DDDDDDDDDD66FFFD[JJMMJGOM6AJDRMOJOMJGMJXJJG666@D9DDADD6DD44A4RDDDD9A6DAMAAA959FNDF4D9ZDD9ZJ9ZFGFF4499:DZ9ZA9XFAJ69DDDD5D9M;DF9MD<D999EC999;DRRRGJJJJJJZMJJJJ6666MMOOOOOFOMMMMJJGDDDDDDUADDDD6666DDDDDDDDGDDDDADA";
chartSerifWidths = "59=AARO299AE5956AAAAAAAAAA66EEE?WMJJMGDMM9<MGUMMDMJDGMMXMMG969@A9?A?A?9AA66A6OAAAA9<6AAMAA?@3@DOAF9A?ZAA9ZD9UFGFF99??:AZ9Y<9MF?M59AAAA3A9N6AE9NA<D779E?9978ANNN?MMMMMMUJGGGG9999MMMMMMMEMMMMMMDA??????J?????6666AAAAAAADAAAAAAAA";
// A player that reads texts as Unicode gives the code page's 0x80 to 0x9F as these codes.
chartHighCodes = [0x20ac, 0x81, 0x201a, 0x192, 0x201e, 0x2026, 0x2020, 0x2021, 0x2c6, 0x2030, 0x160, 0x2039, 0x152, 0x8d,
                  0x17d, 0x8f, 0x90, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x2dc, 0x2122, 0x161,
                  0x203a, 0x153, 0x9d, 0x17e, 0x178];

// A character's advance in pixels at the given size in the font chartFitFont names.
function chartAdvance(code, size) {
    if (code > 255) {
        for (var i = 0; i < chartHighCodes.length; i++) {
            if (chartHighCodes[i] == code) {
                code = 0x80 + i;
            }
        }
    }
    var table = chartFitFont == "_timesroman" ? chartSerifWidths : chartSansWidths;
    if (chartFitFont == "_courier" || code < 32 || code > 255) {
        return size * 0.61;
    }
    return (table.charCodeAt(code - 32) - 40) / 50 * size;
}

// How a one-line text fits maxWidth in the given font and size (pixels): smaller, or broken into
// even lines no higher together than maxLines lines of the size (letterFit), none wider than the
// label field holds. Adds the lines as texts (fit.lines) and the widest line in pixels (fit.width).
function chartFit(text, font, size, maxWidth, maxLines) {
    chartFitFont = font;
    letterAdvanceOf = chartAdvance;
    var fit = letterFit(text, size, maxWidth, maxLines * size * 1.2, (chartFieldWidths[0] - 8) * size / 12, true);
    fit.lines = letterFitLines(text, fit);
    fit.width = 0;
    for (var k = 0; k < fit.widths.length; k++) {
        fit.width = Math.max(fit.width, fit.widths[k] * fit.scale);
    }
    fit.height = fit.lines.length * size * 1.2 * fit.scale;
    return fit;
}

// The lines of a fit centred on (x, y), one under the other, named name, name_1, name_2...; gives
// the next free depth.
function chartFitLabel(parent, name, depth, fit, x, y, font, size, rgb) {
    var step = size * 1.2 * fit.scale;
    for (var k = 0; k < fit.lines.length; k++) {
        chartLabel(parent, k == 0 ? name : name + "_" + k, depth++, fit.lines[k], x, y + (k - (fit.lines.length - 1) / 2) * step,
                   font, size * fit.scale, rgb);
    }
    return depth;
}

// About how wide a text is in the label fonts, in pixels (for margins only).
function chartTextWidth(text, size) {
    return text.length * size * 0.6;
}
