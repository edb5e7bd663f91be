// Advances in pixels from the glyph widths the generator gives the variableholder clip
// ("alphabetwidths", one under each character code). A width is a share of the font's height
// (ascent plus descent), which against its size differs from font to font (1.11 to 1.18), while
// the player lays letters out by the em, which is the size: element -1 holds the width of a whole
// em, so a width over it, times the size, is the advance the player gives the letter in any font.

// The advance of a character at size, from widths the generator measured at baseSize; undefined
// where the generator gave the character no width. Without the em's width the font's height is
// taken as 1.12 of its size, about that of the built-in fonts.
function alphabetAdvance(code, size, baseSize) {
    var widths = _root.variableholder.alphabetwidths;
    if (widths == undefined) {
        return undefined;
    }
    var w = widths[code];
    if (w == undefined || w < 0) {
        return undefined;
    }
    var em = widths[-1];
    if (em > 0) {
        return w / em * size;
    }
    return w * 1.12 / 20 * size / baseSize;
}
