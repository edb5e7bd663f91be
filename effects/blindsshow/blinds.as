// Blinds: when the picture shown gives way, it is cut into the slats of a venetian blind (level
// or upright) over the next picture; the slats turn open together, narrowing round their middle
// lines and growing darker as they stand edge on, until the next picture shows whole.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "slides.as"
#include "pieces.as"

blindCount = paramWhole("{blinds}", 12, 2, 40);
blindAxis = "{direction}" == "vertical" ? "x" : "y";
blindShade = paramWhole("{shading}", 60, 0, 100);

// The slats side by side across the stage, on whole pixels so that neighbours meet exactly.
function blindRects() {
    var rects = new Array();
    var length = blindAxis == "x" ? slideWidth : slideHeight;
    for (var k = 0; k < blindCount; k++) {
        var a = Math.round(length * k / blindCount), b = Math.round(length * (k + 1) / blindCount);
        if (blindAxis == "x") {
            rects.push({x: a, y: 0, w: b - a, h: slideHeight});
        } else {
            rects.push({x: 0, y: a, w: slideWidth, h: b - a});
        }
    }
    return rects;
}

// The leaving picture on the slats (and nowhere else: it would show beside a narrower picture);
// the arriving one lies whole behind them.
function slideBegin(from, to) {
    piecesCut(blindRects(), from, undefined);
    from._visible = false;
}

function slideTransition(from, to, t) {
    var angle = Math.PI / 2 * easeInOutSine(t);
    for (var k = 0; k < blindCount; k++) {
        pieceTurn(k, blindAxis, angle, blindShade);
    }
}

function slideEnd(from, to) {
    piecesClear();
}

piecesInit(_parent.moviearea);
slideStart();
