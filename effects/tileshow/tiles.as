// Tiles: when the picture shown gives way, it breaks into a grid of tiles that turn over one
// after another (corner to corner, row by row or at random), each narrowing to its edge and
// widening again with its piece of the next picture, the background showing round it.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "slides.as"
#include "pieces.as"

// The template holds 80 tiles.
tileColumns = paramWhole("{columns}", 6, 1, 10);
tileRows = paramWhole("{rows}", 4, 1, 8);
tileCount = tileColumns * tileRows;
tileOrder = "{order}";
tileAxis = "{turn}" == "upwards" ? "y" : "x";
tileShade = paramWhole("{shading}", 50, 0, 100);
// The share of the change one tile takes to turn: the others start while it turns.
tileTurn = tileCount > 1 ? 0.35 : 1;

// The grid on whole pixels, so that neighbours meet exactly; row by row from the top left.
function tileRects() {
    var rects = new Array();
    for (var r = 0; r < tileRows; r++) {
        var y0 = Math.round(slideHeight * r / tileRows), y1 = Math.round(slideHeight * (r + 1) / tileRows);
        for (var c = 0; c < tileColumns; c++) {
            var x0 = Math.round(slideWidth * c / tileColumns), x1 = Math.round(slideWidth * (c + 1) / tileColumns);
            rects.push({x: x0, y: y0, w: x1 - x0, h: y1 - y0});
        }
    }
    return rects;
}

// When each tile starts turning, as a share of the change: from 0 to 1 - tileTurn.
function tileStarts() {
    var starts = new Array();
    var rank = new Array();
    for (var k = 0; k < tileCount; k++) {
        var r = Math.floor(k / tileColumns), c = k % tileColumns;
        if (tileOrder == "diagonal") {
            rank[k] = tileColumns + tileRows > 2 ? (r + c) / (tileColumns + tileRows - 2) : 0;
        } else {
            rank[k] = tileCount > 1 ? k / (tileCount - 1) : 0;
        }
    }
    if (tileOrder == "random") {
        for (var k = tileCount - 1; k > 0; k--) {
            var j = Math.floor(Math.random() * (k + 1));
            var t = rank[k];
            rank[k] = rank[j];
            rank[j] = t;
        }
    }
    for (var k = 0; k < tileCount; k++) {
        starts[k] = rank[k] * (1 - tileTurn);
    }
    return starts;
}

function slideBegin(from, to) {
    // Each picture shows only on the pieces, the background round a turning one.
    piecesCut(tileRects(), from, to);
    from._visible = false;
    to._visible = false;
    tileStart = tileStarts();
}

function slideTransition(from, to, t) {
    for (var k = 0; k < tileCount; k++) {
        pieceTurn(k, tileAxis, Math.PI * easeInOutSine((t - tileStart[k]) / tileTurn), tileShade);
    }
}

function slideEnd(from, to) {
    piecesClear();
    to._visible = true;
}

piecesInit(_parent.moviearea);
slideStart();
