// Twist: when the picture shown gives way, it is cut into narrow upright strips that turn round
// the picture's level middle line, each a little after its neighbour, so the picture twists
// away like a ribbon and the next one twists in on the strips' backs, the background showing
// above and below where they stand edge on.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "slides.as"
#include "pieces.as"

// The template holds 60 strips.
twistCount = paramWhole("{strips}", 30, 2, 60);
twistFrom = "{direction}";
// How far the turn winds along the strips: the last strip starts after a share of the change of
// spread / (1 + spread): 0 turns them all together, the default 1 starts the last as the first
// ends, 2 winds the picture tighter still.
twistSpread = paramWhole("{twist}", 50, 0, 100) / 50;
twistShade = paramWhole("{shading}", 60, 0, 100);

function twistRects() {
    var rects = new Array();
    for (var k = 0; k < twistCount; k++) {
        var a = Math.round(slideWidth * k / twistCount), b = Math.round(slideWidth * (k + 1) / twistCount);
        rects.push({x: a, y: 0, w: b - a, h: slideHeight});
    }
    return rects;
}

// Where a strip stands in the order of turning, from 0 (first) to 1 (last).
function twistPlace(k) {
    var p = twistCount > 1 ? k / (twistCount - 1) : 0;
    if (twistFrom == "right") {
        return 1 - p;
    }
    if (twistFrom == "middle") {
        return Math.abs(2 * p - 1);
    }
    return p;
}

function slideBegin(from, to) {
    // Each picture shows only on the pieces, the background round a turning one.
    piecesCut(twistRects(), from, to);
    from._visible = false;
    to._visible = false;
}

function slideTransition(from, to, t) {
    for (var k = 0; k < twistCount; k++) {
        var own = t * (1 + twistSpread) - twistSpread * twistPlace(k);
        pieceTurn(k, "y", Math.PI * easeInOutSine(own), twistShade);
    }
}

function slideEnd(from, to) {
    piecesClear();
    to._visible = true;
}

piecesInit(_parent.moviearea);
slideStart();
