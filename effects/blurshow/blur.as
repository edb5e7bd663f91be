// The blur show: the picture shown goes soft, the next one shows through it and comes into
// focus. A soft picture is the picture laid over itself many times, each copy a little off
// round a circle of the blur's radius and taking an equal share (the copies' alphas 1, 1/2, 1/3
// ... from the bottom up), slightly enlarged the softer it is. The copies share the picture's
// one bitmap (duplicateMovieClip).
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "slides.as"

blurStrength = paramNumber("{blur}", 6, 1, 10);
blurRadius = blurStrength * 2.5;
// The centre copy and a ring of eight.
blurCopies = 9;
blurFrom = new Array();
blurTo = new Array();

function blurStack(clip, name, depth) {
    var list = new Array();
    for (var k = 0; k < blurCopies; k++) {
        clip.duplicateMovieClip(name + k, depth + k);
        list.push(_parent.moviearea[name + k]);
    }
    clip._visible = false;
    return list;
}

// Draws a stack at radius r, covering the picture below by the share f (0 to 1): copy k then
// takes f / (n - (n - 1 - k) f), so that every copy shows by f / n and what lies below by 1 - f.
// Under half a pixel the copies lie on one another: the first alone, taking f, shows the same.
// Every copy costs the player a whole picture's drawing.
function blurDraw(list, clip, r, f) {
    var n = list.length;
    var scale = clip.slideScale * (1 + 0.04 * r / blurRadius);
    var sharp = r < 0.5;
    for (var k = 0; k < n; k++) {
        var c = list[k];
        var a = k == 0 ? 0 : (k - 1) * Math.PI / 4;
        var d = k == 0 ? 0 : r;
        c._x = slideWidth / 2 + d * Math.cos(a);
        c._y = slideHeight / 2 + d * Math.sin(a);
        c._xscale = c._yscale = scale;
        c._alpha = sharp ? 100 * f : 100 * f / (n - (n - 1 - k) * f);
        c._visible = f > 0 && (k == 0 || !sharp);
    }
}

// Whether a picture at its rest look covers the whole stage (it is centred on it), to within
// a fraction of the edge pixels.
function blurCovers(clip) {
    return clip._width >= slideWidth - 0.5 && clip._height >= slideHeight - 0.5;
}

function slideBegin(from, to) {
    blurFrom = blurStack(from, "blurfrom", 5000);
    blurTo = blurStack(to, "blurto", 5100);
    blurToCovers = blurCovers(to);
}

function slideTransition(from, to, t) {
    var fromRadius = blurRadius * easeInOutSine(Math.min(1, t * 2));
    var toRadius = blurRadius * easeInOutSine(Math.min(1, (1 - t) * 2));
    // The leaving picture fades out once the arriving one covers it, so that where their shapes
    // differ its edges do not vanish at once. Where the arriving one covers the whole stage,
    // nothing of the leaving one shows from then on, and it is not drawn.
    var toShare = easeInOutSine((t - 0.3) / 0.4);
    blurDraw(blurFrom, from, fromRadius, toShare >= 1 && blurToCovers ? 0 : clamp01((1 - t) / 0.3));
    blurDraw(blurTo, to, toRadius, toShare);
}

function slideEnd(from, to) {
    for (var k = 0; k < blurCopies; k++) {
        blurFrom[k].removeMovieClip();
        blurTo[k].removeMovieClip();
    }
    to._visible = true;
    slideRest(to);
}

slideStart();
