// A message as a row of letter clips, so that each letter can move, turn, scale and fade on
// its own, or as a row of runs of letters where they stay together.
//
// The movie's library exports "Letter": a clip whose child clip "box" holds a dynamic text field
// that shows the variable "t" in the chosen font (embedded outlines, so letters turn and fade
// smoothly), and "Group": an empty clip that holds one message's letters. The generator gives
// the field the chosen font at the chosen size, and the variableholder clip "alphabetwidths",
// the advance of each character of the messages at that size. The including clip sets
// letterBaseSize to that size; letters of another size are the same letters scaled.
letterBaseSize = 36;

#include "alphabet.as"

// The advance of a character in pixels at the given font size, as the player lays the letter out
// in a field (alphabetAdvance); a character the generator gave no width takes 0.6 of the size.
// A movie whose font is its own may set letterAdvanceOf(code, size) to give the advances instead.
function letterAdvance(code, size) {
    if (letterAdvanceOf != undefined) {
        return letterAdvanceOf(code, size);
    }
    var advance = alphabetAdvance(code, size, letterBaseSize);
    return advance == undefined ? size * 0.6 : advance;
}

// Width in pixels of a text at the given font size.
function textAdvance(text, size) {
    var total = 0;
    for (var i = 0; i < text.length; i++) {
        total += letterAdvance(text.charCodeAt(i), size);
    }
    return total;
}

// Where the lines of a text start when it is broken at blanks (a word longer than a line at
// its letters) into lines no wider than `limit` pixels at the given size: the array of the
// first letters' indices, and in `widths` each line's width (without the blank it ends at).
function letterLines(text, size, limit, widths) {
    var starts = [0];
    var lineStart = 0;
    var width = 0;
    var lastBlank = -1;
    var widthAtBlank = 0;
    for (var i = 0; i < text.length; i++) {
        var w = letterAdvance(text.charCodeAt(i), size);
        if (text.charAt(i) == " ") {
            lastBlank = i;
            widthAtBlank = width;
            width += w;
            continue;
        }
        if (width + w > limit && i > lineStart) {
            if (lastBlank >= lineStart && lastBlank > lineStart) {
                widths.push(widthAtBlank);
                width -= widthAtBlank + letterAdvance(32, size);
                lineStart = lastBlank + 1;
            } else {
                widths.push(width);
                width = 0;
                lineStart = i;
            }
            starts.push(lineStart);
            lastBlank = -1;
        }
        width += w;
    }
    widths.push(width);
    return starts;
}

// The widths of the letter's field, one a frame of the clip "box", the widest first (the
// template's letterbox clip). The player draws a field's whole box however little it shows, so a
// letter shows the narrowest that holds it.
letterFieldWidths = [600, 400, 260, 170, 110, 70, 45, 28];

// Shows the letter in the narrowest of its fields that holds an advance of w pixels in the
// field's own units (the generator's size): the text starts 2 pixels in from the field's corner,
// and a letter may reach a little past its advance.
function letterFitBox(letter, w) {
    var need = w * 1.1 + 8;
    var f = 1;
    while (f < letterFieldWidths.length && letterFieldWidths[f] >= need) {
        f++;
    }
    letter.box.gotoAndStop(f);
}

// Attaches a "Group" clip to host at depth and fills it with one "Letter" clip per character
// (blanks included, so that indices follow the text). Each letter clip has its origin at the
// middle of its letter; the row is centred on the group's origin and shrunk to fit maxWidth.
// With maxHeight, a text too long for one row is shrunk to at most letterWrapShare of its size
// and then broken into centred lines that together fit maxHeight (shrunk further only when
// they do not): a long message stays readable instead of shrinking to a few pixels.
// The group's array `letters` holds the letter clips; each has homeX and homeY (its place in
// the row), index, w (its advance, scaled), homeScale (its _xscale and _yscale in the row) and
// blank (true for a blank, which is hidden: it shows nothing but its field would still cost a
// whole box to draw).
// The group's rowWidth is the widest line's width, rowHeight the lines' height and rowScale
// the letters' size against the given size.
letterWrapShare = 0.6;
function makeLetterGroup(host, name, depth, text, size, maxWidth, maxHeight) {
    return letterRow(host, name, depth, text, size, maxWidth, maxHeight, false);
}

// The same row for letters that never move apart: each line, or each piece of a line as wide as
// the widest field holds, is one "Letter" clip showing all its letters, which the player lays
// out itself (within a pixel of the row's own advances over a line). A row of runs draws
// as few fields as it has lines instead of one field per letter. The group's `letters` holds the
// runs, each with the same values as a letter's; a run's index is its first letter's, and w,
// homeX and homeY are the run's.
// The most a run takes in the field's own units: the widest field holds it with its margins.
letterRunWidth = 530;
function makeLetterRuns(host, name, depth, text, size, maxWidth, maxHeight) {
    return letterRow(host, name, depth, text, size, maxWidth, maxHeight, true);
}

// How a text of the given size fits maxWidth (and maxHeight, where given, lines 1.2 of the size
// apart): {scale, starts, widths}, the letters' size against the given size, the lines' first
// letters and their widths at the given size. A text too wide is shrunk; below letterWrapShare
// of its size it is broken into lines at that size, smaller only as far as the lines need to fit
// the height. With lineLimit, no line is wider than lineLimit at the given size (a field's box
// that is scaled with the letters), whatever the scale. With balance, broken lines are made as
// even as the words allow (no last line of a word or two), in as many lines.
function letterFit(text, size, maxWidth, maxHeight, lineLimit, balance) {
    var total = textAdvance(text, size);
    var fit = {scale: 1, starts: [0], widths: [total]};
    var within = lineLimit == undefined || total <= lineLimit;
    if (maxWidth > 0 && (total > maxWidth || !within)) {
        fit.scale = Math.min(1, maxWidth / total);
        if (maxHeight > 0 && (fit.scale < letterWrapShare || !within)) {
            fit.scale = Math.max(letterWrapShare, fit.scale);
            // Smaller letters until the lines fit the height (a bounded number of tries).
            for (var tries = 0; tries < 40; tries++) {
                fit.widths = new Array();
                var limit = maxWidth / fit.scale;
                if (lineLimit != undefined) {
                    limit = Math.min(limit, lineLimit);
                }
                fit.starts = letterLines(text, size, limit, fit.widths);
                if (fit.starts.length * size * 1.2 * fit.scale <= maxHeight) {
                    break;
                }
                fit.scale *= 0.9;
            }
            var lines = fit.starts.length;
            if (balance && lines > 1) {
                // The narrowest width, from an even share up, that still gives no more lines.
                for (var even = total / lines; even < limit; even += size / 2) {
                    var widths = new Array();
                    var starts = letterLines(text, size, even, widths);
                    if (starts.length <= lines) {
                        fit.starts = starts;
                        fit.widths = widths;
                        break;
                    }
                }
            }
        }
    }
    return fit;
}

// The lines of a fit as texts, without the blanks they were broken at.
function letterFitLines(text, fit) {
    var lines = new Array();
    for (var k = 0; k < fit.starts.length; k++) {
        var end = k + 1 < fit.starts.length ? fit.starts[k + 1] : text.length;
        var line = text.substring(fit.starts[k], end);
        while (line.length > 0 && line.charAt(line.length - 1) == " ") {
            line = line.substr(0, line.length - 1);
        }
        lines.push(line);
    }
    return lines;
}

function letterRow(host, name, depth, text, size, maxWidth, maxHeight, runs) {
    host.attachMovie("Group", name, depth);
    var group = host[name];
    var fit = letterFit(text, size, maxWidth, maxHeight);
    var scale = fit.scale;
    var starts = fit.starts;
    var widths = fit.widths;
    group.letters = new Array();
    group.rowWidth = 0;
    for (var k = 0; k < widths.length; k++) {
        group.rowWidth = Math.max(group.rowWidth, widths[k] * scale);
    }
    group.rowHeight = starts.length * size * 1.2 * scale;
    group.rowScale = scale;
    // What letterRest needs to lay the same row out again as runs.
    group.text = text;
    group.size = size;
    group.starts = starts;
    group.widths = widths;
    letterPieces(group, group.letters, "l", 1, runs);
    return group;
}

// Fills `list` with the clips of the group's row (named prefix and a number, from depth on): one
// a letter, or runs of letters.
function letterPieces(group, list, prefix, depth, runs) {
    var text = group.text;
    var size = group.size;
    var starts = group.starts;
    var widths = group.widths;
    var scale = group.rowScale;
    var lineHeight = size * 1.2 * scale;
    var line = 0;
    var x = -widths[0] * scale / 2;
    var y = -(starts.length - 1) / 2 * lineHeight;
    var sizeScale = size / letterBaseSize;
    // The piece being gathered: its first letter, advance (unscaled) and left edge. A run too
    // long for the widest field is cut after its last blank, so that where the player lays out
    // its letters a little narrower or wider than the row's advances, the difference falls into
    // a gap between words; only a word longer than the field is cut inside.
    var first = 0;
    var pieceW = 0;
    var pieceX = x;
    var cut = -1;
    var cutW = 0;
    for (var i = 0; i <= text.length; i++) {
        var newLine = line + 1 < starts.length && i == starts[line + 1];
        var w = i < text.length ? letterAdvance(text.charCodeAt(i), size) : 0;
        if (i > first && (i == text.length || newLine || !runs)) {
            letterPlace(group, list, prefix, depth, text.substring(first, i), first, pieceW, pieceX, y);
            first = i;
            pieceW = 0;
            pieceX = x;
            cut = -1;
        } else if (i > first && (pieceW + w) / sizeScale > letterRunWidth) {
            if (cut > first) {
                letterPlace(group, list, prefix, depth, text.substring(first, cut), first, cutW, pieceX, y);
                pieceX += cutW * scale;
                pieceW -= cutW;
                first = cut;
            } else {
                letterPlace(group, list, prefix, depth, text.substring(first, i), first, pieceW, pieceX, y);
                first = i;
                pieceW = 0;
                pieceX = x;
            }
            cut = -1;
        }
        if (newLine) {
            line++;
            x = -widths[line] * scale / 2;
            y = (line - (starts.length - 1) / 2) * lineHeight;
            pieceX = x;
        }
        if (i == text.length) {
            break;
        }
        pieceW += w;
        x += w * scale;
        if (text.charAt(i) == " ") {
            cut = i + 1;
            cutW = pieceW;
        }
    }
}

// Attaches one piece of the group's row to `list`: the letters `text` from the row's letter
// `first` on, w pixels of advance at the row's size before scaling, its left edge at x.
function letterPlace(group, list, prefix, depth, text, first, w, x, y) {
    var scale = group.rowScale;
    var letter = letterPiece(group, prefix + list.length, depth + list.length, text, w, scale, group.size / letterBaseSize);
    letter.index = first;
    letter.homeX = x + letter.w / 2;
    letter.homeY = y;
    letter._x = letter.homeX;
    letter._y = y;
    list.push(letter);
}

// One clip of a row, attached to the group: the letters `text`, w pixels of advance at the row's
// size before scaling, with its origin at their middle.
function letterPiece(group, name, depth, text, w, scale, sizeScale) {
    group.attachMovie("Letter", name, depth);
    var letter = group[name];
    letter.box.t = text;
    letterFitBox(letter, w / sizeScale);
    // In the letter's own units (the generator's size): the field's text starts 2 pixels in
    // from its corner; the middle of a capital letter is about 0.55 of the size below the
    // top of the line.
    letter.box._x = -(2 + w / sizeScale / 2);
    letter.box._y = -(2 + letterBaseSize * 0.55);
    letter.w = w * scale;
    letter.homeScale = 100 * scale * sizeScale;
    letter._xscale = letter._yscale = letter.homeScale;
    letter.blank = true;
    for (var k = 0; k < text.length && letter.blank; k++) {
        letter.blank = text.charAt(k) == " ";
    }
    letter._visible = !letter.blank;
    return letter;
}

// A row of letters that rests with every letter at home (its place, size and alpha) looks the
// same drawn as runs of its letters, which cost a field per line instead of one per letter:
// letterRest(group, true) shows the runs in place of the letters, letterRest(group, false) the
// letters again. The runs are made the first time, inside the group, so that they take its
// place, scale, alpha and tint, but not a letter's own.
letterRunDepth = 100000;
function letterRest(group, resting) {
    if (group.resting == resting) {
        return;
    }
    if (group.runs == undefined) {
        if (!resting) {
            return;
        }
        group.runs = new Array();
        letterPieces(group, group.runs, "r", letterRunDepth, true);
    }
    group.resting = resting;
    for (var i = 0; i < group.letters.length; i++) {
        group.letters[i]._visible = !resting && !group.letters[i].blank;
    }
    for (var i = 0; i < group.runs.length; i++) {
        group.runs[i]._visible = resting && !group.runs[i].blank;
    }
}

// Tints every part of a clip with one colour (0xRRGGBB), keeping its alpha.
function tintClip(clip, rgb) {
    var c = new Color(clip);
    c.setRGB(rgb);
}
