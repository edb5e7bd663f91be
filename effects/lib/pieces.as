// An image shown in pieces (strips or tiles) that turn like cards. A turning piece is cut, not
// squeezed: its window narrows round its middle line over the image, which stays whole and in
// place under it, until it is edge on; then the window opens again the same way on the image of
// its back. Where a window has narrowed, what lies below the pieces shows: the image behind them,
// or the stage's background where the effect hides it.
//
// The player draws a copy of an image whole however little of it a mask lets through, and a
// version 5 movie can neither crop a bitmap nor make masks at run time. So every piece facing
// the viewer shares one copy of the front image, under the mask "fronts", and every piece showing
// its back one copy of the back image, under the mask "backs": a change costs two copies however
// many pieces it has. The template places both masks in the moviearea's own frame, each a clip
// holding a square "p<k>" of 100 by 100 from (0, 0) for piece k, of two frames: the first empty,
// the second the square (an unused square costs the player a drawing every frame, even scaled to
// 0 or hidden; an empty one costs nothing). Script depths (the timeline's depth - 16384):
// "fronts" at PIECE_DEPTH masking the front copy at PIECE_DEPTH + 1, "backs" at PIECE_DEPTH + 2
// masking the back copy at PIECE_DEPTH + 3; so the template places them at 21381 to 21384.
// Shades (exported "Shade": a black 100 by 100 square from (0, 0)) darken the windows of pieces
// that stand at an angle; they lie above every piece.
//
//     piecesInit(moviearea);                  // once
//     piecesCut(rects, front, back);           // rects: [{x, y, w, h}], stage pixels; front and
//                                              // back: image clips (either may be undefined:
//                                              // that side shows nothing)
//     pieceTurn(k, "x" or "y", angle, shade);  // 0: front, PI/2: edge on, PI: back
//     piecesClear();                           // the copies removed, every square emptied
//
// "x" turns a piece round its upright middle line (its width narrows), "y" round its level
// middle line (its height narrows). The copies keep the image clip's own position and scale, so
// a window shows exactly the pixels the whole image shows there.

PIECE_DEPTH = 4997;
SHADE_DEPTH = 9000;

function piecesInit(area) {
    pieceArea = area;
    pieceRects = new Array();
    pieceFrontMask = area.fronts;
    pieceBackMask = area.backs;
    pieceMax = 0;
    while (pieceFrontMask["p" + pieceMax] != undefined && pieceBackMask["p" + pieceMax] != undefined) {
        pieceFrontMask["p" + pieceMax].gotoAndStop(1);
        pieceBackMask["p" + pieceMax].gotoAndStop(1);
        pieceMax++;
    }
}

// A copy of an image clip at a depth, where the image stands; hidden until a piece shows it.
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
    copy._visible = false;
    return copy;
}

function piecesClear() {
    for (var k = 0; k < pieceRects.length; k++) {
        pieceShow(pieceFrontMask["p" + k], false);
        pieceShow(pieceBackMask["p" + k], false);
        pieceArea["shade" + k].removeMovieClip();
    }
    pieceFront.removeMovieClip();
    pieceBack.removeMovieClip();
    pieceFront = pieceBack = undefined;
    pieceRects = new Array();
}

// Cuts the front and back images into pieces, every piece facing the viewer.
function piecesCut(rects, front, back) {
    piecesClear();
    var count = Math.min(rects.length, pieceMax);
    pieceFront = pieceCopy(front, "piecefront", PIECE_DEPTH + 1);
    pieceBack = pieceCopy(back, "pieceback", PIECE_DEPTH + 3);
    // Each piece's side (1 front, -1 back, 0 none) and how many pieces show each copy.
    pieceSides = new Array();
    pieceFronts = 0;
    pieceBacks = 0;
    for (var k = 0; k < count; k++) {
        pieceRects[k] = rects[k];
        pieceSides[k] = 0;
        pieceArea.attachMovie("Shade", "shade" + k, SHADE_DEPTH + k);
        pieceTurn(k, "x", 0, 0);
    }
}

// A mask's square shown or emptied.
function pieceShow(square, shown) {
    var frame = shown ? 2 : 1;
    if (square._currentframe != frame) {
        square.gotoAndStop(frame);
    }
}

// Shows piece k turned by `angle` (radians) round its middle line; `shade` (0 to 100) is how dark
// it grows when edge on.
function pieceTurn(k, axis, angle, shade) {
    var r = pieceRects[k];
    var c = Math.cos(angle);
    var s = Math.abs(c);
    var side = c > 0 && pieceFront != undefined ? 1 : (c < 0 && pieceBack != undefined ? -1 : 0);
    if (s == 0) {
        side = 0;
    }
    var front = pieceFrontMask["p" + k], back = pieceBackMask["p" + k];
    var square = side == 1 ? front : back;
    var dark = pieceArea["shade" + k];
    if (axis == "x") {
        square._x = dark._x = r.x + r.w * (1 - s) / 2;
        square._y = dark._y = r.y;
        square._xscale = dark._xscale = r.w * s;
        square._yscale = dark._yscale = r.h;
    } else {
        square._x = dark._x = r.x;
        square._y = dark._y = r.y + r.h * (1 - s) / 2;
        square._xscale = dark._xscale = r.w;
        square._yscale = dark._yscale = r.h * s;
    }
    pieceShow(front, side == 1);
    pieceShow(back, side == -1);
    if (side != pieceSides[k]) {
        pieceFronts += (side == 1 ? 1 : 0) - (pieceSides[k] == 1 ? 1 : 0);
        pieceBacks += (side == -1 ? 1 : 0) - (pieceSides[k] == -1 ? 1 : 0);
        pieceSides[k] = side;
        // A copy no piece shows is not drawn at all.
        pieceFront._visible = pieceFronts > 0;
        pieceBack._visible = pieceBacks > 0;
    }
    dark._alpha = shade * (1 - s);
    dark._visible = shade > 0 && s < 1 && side != 0;
}
