// The simple slide show: the next picture fades in over the one shown, which fades out only
// once the new one mostly covers it, so the picture never dims on the way.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "slides.as"

function slideTransition(from, to, t) {
    var e = easeInOutSine(t);
    to._alpha = e * 100;
    from._alpha = Math.min(1, 2 - 2 * e) * 100;
}

slideStart();
