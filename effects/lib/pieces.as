// An image shown in pieces (strips or tiles) that turn like cards: each piece shows a copy of a
// generated image clip cut out by a mask, so every bitmap stays once in the movie however many
// pieces show it. A version 5 movie cannot make masks at run time, so the template places them
// in the moviearea's own frame, each a 100 by 100 square from (0, 0): for piece k the clip
// "gap<k>" at script depth PIECE_DEPTH + 4k (the background seen round a turning piece) and the
// mask "piece<k>" at the depth above it, masking the two depths above that: the copy of the
// image on the piece's front and the copy of the image on its back. A script's depth d is the
// timeline's depth d + 16384, so the template places piece k's gap at 21384 + 4k and its mask at
// 21385 + 4k, masking up to 21387 + 4k. Shades (exported "Shade": a black 100 by 100 square
// from (0, 0)) darken pieces that stand at an angle; they lie above every piece.
//
// The player draws every copy of the image whole, however little of it its mask lets through,
// and every mask costs it a drawing of its own unless the mask clip is empty: so a piece has its
// own copy, and its mask its square, only while it turns. The pieces at rest on their front all
// show one copy (script depth STILL_DEPTH + 2) over one gap (the clip "stillgap" at STILL_DEPTH
// + 1) under the mask "still" (at STILL_DEPTH, masking the two depths above it): a clip holding
// a clip "s<k>" for each piece, which covers the piece while it rests there; the template places
// them at 21380 to 21382. Pieces at rest on their back show the back image below them. The masks
// "piece<k>" and "s<k>" are clips of two frames: the first empty, the second the square.
//
//     piecesInit(moviearea, colour);          // once; colour: what a turning piece uncovers
//     piecesCut(rects, front, back, gaps);     // rects: [{x, y, w, h}], stage pixels; gaps
//                                              // true: the colour under every piece (what a
//                                              // turning piece uncovers), false: what lies below
//     pieceTurn(k, "x" or "y", angle, shade);  // 0: front, PI/2: edge on, PI: back
//     piecesClear();                           // every copy removed
//
// "x" turns a piece round its upright middle line (its width narrows), "y" round its level
// middle line (its height narrows). The copies keep the image clip's own position and scale,
// so a piece facing the viewer shows exactly the pixels the whole image shows there.

PIECE_DEPTH = 5000;
STILL_DEPTH = 4996;
SHADE_DEPTH = 9000;

function piecesInit(area, colour) {
    pieceArea = area;
    pieceRects = new Array();
    pieceFronts = new Array();
    pieceBacks = new Array();
    pieceMax = 0;
    pieceStill = area.still;
    new Color(area.stillgap).setRGB(colour);
    area.stillgap._visible = false;
    while (area["piece" + pieceMax] != undefined) {
        var gap = area["gap" + pieceMax];
        new Color(gap).setRGB(colour);
        gap._visible = false;
        area["piece" + pieceMax].gotoAndStop(1);
        pieceStill["s" + pieceMax].gotoAndStop(1);
        pieceMax++;
    }
}

// A copy of an image clip at a depth, with the clip's placement kept for pieceTurn.
function pieceCopy(image, name, depth) {
    if (image == undefined) {
        return undefined;
    }
    image.duplicateMovieClip(name, depth);
    var copy = pieceArea[name];
    copy._x = image._x;
    copy._y = image._y;
    copy._xscale = image._xscale;
    copy._yscale = image._yscale;
    copy.homeX = image._x;
    copy.homeY = image._y;
    copy.homeXScale = image._xscale;
    copy.homeYScale = image._yscale;
    copy._visible = true;
    return copy;
}

function piecesClear() {
    for (var k = 0; k < pieceRects.length; k++) {
        pieceFronts[k].removeMovieClip();
        pieceBacks[k].removeMovieClip();
        pieceArea["shade" + k].removeMovieClip();
        pieceArea["gap" + k]._visible = false;
        pieceArea["piece" + k].gotoAndStop(1);
        pieceStill["s" + k].gotoAndStop(1);
    }
    pieceStillFront.removeMovieClip();
    pieceStillFront = undefined;
    pieceArea.stillgap._visible = false;
    pieceRects = new Array();
    pieceFronts = new Array();
    pieceBacks = new Array();
}

// Cuts the front and back images (either may be undefined: that side shows nothing) into pieces;
// with gaps, each piece's gap lies under it in the colour of piecesInit.
function piecesCut(rects, front, back, gaps) {
    piecesClear();
    pieceGaps = gaps;
    pieceBackImage = back;
    var count = Math.min(rects.length, pieceMax);
    // The still pieces' gap spans them all.
    var left = 0, top = 0, right = 0, bottom = 0;
    for (var k = 0; k < count; k++) {
        var r = rects[k];
        left = k == 0 ? r.x : Math.min(left, r.x);
        top = k == 0 ? r.y : Math.min(top, r.y);
        right = k == 0 ? r.x + r.w : Math.max(right, r.x + r.w);
        bottom = k == 0 ? r.y + r.h : Math.max(bottom, r.y + r.h);
    }
    var stillGap = pieceArea.stillgap;
    stillGap._x = left;
    stillGap._y = top;
    stillGap._xscale = right - left;
    stillGap._yscale = bottom - top;
    stillGap._visible = false;
    pieceStillFront = pieceCopy(front, "stillfront", STILL_DEPTH + 2);
    pieceStillFlags = new Array();
    pieceStillCount = 0;
    for (var k = 0; k < count; k++) {
        var depth = PIECE_DEPTH + 4 * k;
        var r = rects[k];
        pieceRects[k] = r;
        var gap = pieceArea["gap" + k];
        gap._x = r.x;
        gap._y = r.y;
        gap._xscale = r.w;
        gap._yscale = r.h;
        gap._visible = gaps;
        pieceFronts[k] = pieceCopy(front, "front" + k, depth + 2);
        pieceBacks[k] = pieceCopy(back, "back" + k, depth + 3);
        pieceArea.attachMovie("Shade", "shade" + k, SHADE_DEPTH + k);
        pieceTurn(k, "x", 0, 0);
    }
}

// A mask clip with its square or empty.
function pieceShow(mask, shown) {
    var frame = shown ? 2 : 1;
    if (mask._currentframe != frame) {
        mask.gotoAndStop(frame);
    }
}

// Shows piece k turned by `angle` (radians) round its middle line; `shade` (0 to 100) is how dark
// it grows when edge on.
function pieceTurn(k, axis, angle, shade) {
    var r = pieceRects[k];
    var c = Math.cos(angle);
    var s = Math.abs(c);
    var face = c >= 0 ? pieceFronts[k] : pieceBacks[k];
    var other = c >= 0 ? pieceBacks[k] : pieceFronts[k];
    var mask = pieceArea["piece" + k];
    var dark = pieceArea["shade" + k];
    other._visible = false;
    if (axis == "x") {
        var line = r.x + r.w / 2;
        mask._x = dark._x = line - r.w * s / 2;
        mask._y = dark._y = r.y;
        mask._xscale = dark._xscale = r.w * s;
        mask._yscale = dark._yscale = r.h;
        face._x = line + (face.homeX - line) * s;
        face._y = face.homeY;
        face._xscale = face.homeXScale * s;
        face._yscale = face.homeYScale;
    } else {
        var line = r.y + r.h / 2;
        mask._x = dark._x = r.x;
        mask._y = dark._y = line - r.h * s / 2;
        mask._xscale = dark._xscale = r.w;
        mask._yscale = dark._yscale = r.h * s;
        face._x = face.homeX;
        face._y = line + (face.homeY - line) * s;
        face._xscale = face.homeXScale;
        face._yscale = face.homeYScale * s;
    }
    // A piece come to rest on its back shows what the back image, whole below the pieces, shows
    // there: it is left out, which spares drawing a whole picture under its mask every frame.
    var rests = c == -1 && face != undefined && pieceBackImage._visible;
    // One at rest on its front shows the still pieces' copy.
    var still = c == 1 && pieceStillFront != undefined;
    var square = pieceStill["s" + k];
    if (still != (pieceStillFlags[k] == true)) {
        pieceStillFlags[k] = still;
        pieceStillCount += still ? 1 : -1;
        // Once no piece rests on its front, the copy and its gap are not drawn at all.
        pieceStillFront._visible = pieceStillCount > 0;
        pieceArea.stillgap._visible = pieceGaps && pieceStillCount > 0;
    }
    if (still) {
        square._x = r.x;
        square._y = r.y;
        square._xscale = r.w;
        square._yscale = r.h;
    }
    pieceShow(square, still);
    pieceShow(mask, !rests && !still);
    pieceArea["gap" + k]._visible = pieceGaps && !rests && !still;
    face._visible = s > 0 && !rests && !still;
    dark._alpha = shade * (1 - s);
    dark._visible = shade > 0 && s < 1 && face != undefined;
}
