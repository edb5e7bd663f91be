// The zoom show: each picture fills the movie and drifts slowly towards a point or away from
// it (pan and zoom), then the next one fades in over it, already moving. A picture is on the
// screen from the start of the change that brings it to the end of the one that takes it away;
// it moves evenly all that time, so the motion runs on through both changes. Growing round a
// point inside the movie, a picture that covers the movie keeps covering it.
#include "params.as"
slideFit = "cover";
slideImageDefault = 4;
slideChangeDefault = 2;
#include "easing.as"
#include "letters.as"
#include "slides.as"

zoomAmount = paramNumber("{zoom}", 20, 0, 100) / 100;
// The points the pictures grow round, in turn; every other picture zooms out instead of in.
zoomFoci = [[0.35, 0.4], [0.65, 0.55], [0.5, 0.35], [0.4, 0.6], [0.6, 0.45]];
zoomTurns = 0;

// Places a picture at p (0 when it starts coming, 1 when it has gone) of its time on screen.
function zoomPlace(clip, p) {
    var f = zoomFoci[clip.zoomTurn % zoomFoci.length];
    var z = 1 + zoomAmount * (clip.zoomTurn % 2 == 0 ? p : 1 - p);
    var fx = slideWidth * f[0], fy = slideHeight * f[1];
    clip._xscale = clip._yscale = clip.slideScale * z;
    clip._x = fx + (slideWidth / 2 - fx) * z;
    clip._y = fy + (slideHeight / 2 - fy) * z;
}

function zoomLife() {
    return slideHoldFrames + 2 * slideChangeFrames;
}

function slideHold(clip, t) {
    zoomPlace(clip, (slideChangeFrames + t * slideHoldFrames) / zoomLife());
}

function slideBegin(from, to) {
    zoomTurns++;
    to.zoomTurn = zoomTurns;
}

function slideTransition(from, to, t) {
    var e = easeInOutSine(t);
    zoomPlace(from, (slideChangeFrames + slideHoldFrames + t * slideChangeFrames) / zoomLife());
    zoomPlace(to, t * slideChangeFrames / zoomLife());
    to._alpha = e * 100;
    from._alpha = Math.min(1, 2 - 2 * e) * 100;
}

slideStart();
slideClips[0].zoomTurn = 0;
