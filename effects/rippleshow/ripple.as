// The ripple show: the next picture spreads over the one shown from a point, its front running
// outwards like a wave on water with a few waves behind it. Copies of the arriving picture lie
// under the masks of the moviearea (movie.yaml): the disc shows it from the centre to the
// front, each ring a band of it a little enlarged or reduced round the centre, which bends the
// picture like water does; faint white rings above them are the waves' shine. The copies share
// the picture's one bitmap (duplicateMovieClip).
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "slides.as"

rippleRings = paramWhole("{rings}", 3, 1, 5);
rippleArea = _parent.moviearea;
rippleX = slideWidth / 2;
rippleY = slideHeight / 2;
rippleReach = 1;
rippleCentres = [[0.5, 0.5], [0.35, 0.4], [0.65, 0.6], [0.62, 0.36], [0.38, 0.64]];
rippleTurn = 0;
// A placement's depth D is the script depth D - 16384: a copy goes under the mask placed at
// depth 4000 (masking up to 4009) at the script depth 4001 - 16384.
rippleBelow = -16384;

function rippleQuiet() {
    rippleArea.ripplehole._xscale = rippleArea.ripplehole._yscale = 0;
    for (var i = 0; i < 5; i++) {
        var ring = rippleArea["ripplering" + i];
        ring._xscale = ring._yscale = 0;
        rippleArea["rippleshine" + i]._visible = false;
    }
}

// A copy of the picture enlarged by the factor f round the ripple's centre.
function rippleBend(copy, clip, f) {
    copy._xscale = copy._yscale = clip.slideScale * f;
    copy._x = rippleX + (slideWidth / 2 - rippleX) * f;
    copy._y = rippleY + (slideHeight / 2 - rippleY) * f;
}

function slideBegin(from, to) {
    // The middle first, then points round it in turn; the front runs until it has passed the
    // farthest corner.
    var p = rippleCentres[rippleTurn % rippleCentres.length];
    rippleTurn++;
    rippleX = slideWidth * p[0];
    rippleY = slideHeight * p[1];
    var dx = Math.max(rippleX, slideWidth - rippleX);
    var dy = Math.max(rippleY, slideHeight - rippleY);
    rippleReach = Math.sqrt(dx * dx + dy * dy) + 4;
    to.duplicateMovieClip("ripplefill", rippleBelow + 4001);
    for (var i = 0; i < rippleRings; i++) {
        to.duplicateMovieClip("ripplecopy" + i, rippleBelow + 4011 + 10 * i);
    }
    to._visible = false;
    rippleArea.ripplehole._x = rippleX;
    rippleArea.ripplehole._y = rippleY;
    for (var i = 0; i < 5; i++) {
        rippleArea["ripplering" + i]._x = rippleArea["rippleshine" + i]._x = rippleX;
        rippleArea["ripplering" + i]._y = rippleArea["rippleshine" + i]._y = rippleY;
    }
}

function slideTransition(from, to, t) {
    // The leaving picture fades out as the front passes the last corners, so that where the
    // pictures' shapes differ its edges do not vanish at once.
    from._alpha = clamp01((1 - t) / 0.1) * 100;
    // A mask of no size would mask nothing in some players: the smallest is a tenth of a pixel.
    var front = Math.max(0.1, rippleReach * easeInOutSine(t));
    rippleArea.ripplehole._xscale = rippleArea.ripplehole._yscale = front;
    // The waves behind the front, each smaller and weaker than the one before, calming down as
    // the new picture settles.
    var radius = front;
    for (var i = 0; i < rippleRings; i++) {
        var strength = (1 - t) * (1 - i / (rippleRings + 1));
        var ring = rippleArea["ripplering" + i];
        ring._xscale = ring._yscale = radius;
        rippleBend(rippleArea["ripplecopy" + i], to, 1 + (i % 2 == 0 ? 0.07 : -0.05) * strength);
        var shine = rippleArea["rippleshine" + i];
        shine._xscale = shine._yscale = radius;
        shine._alpha = 45 * strength;
        shine._visible = radius > 0;
        radius *= 0.8;
    }
}

function slideEnd(from, to) {
    rippleArea.ripplefill.removeMovieClip();
    for (var i = 0; i < rippleRings; i++) {
        rippleArea["ripplecopy" + i].removeMovieClip();
    }
    rippleQuiet();
    to._visible = true;
    slideRest(to);
}

rippleQuiet();
slideStart();
