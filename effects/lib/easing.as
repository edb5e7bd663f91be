// Easing curves: each takes t from 0 to 1 and gives the share of the way covered, 0 at the
// start and 1 at the end. Motion that starts or stops gently reads as natural at 30 frames a
// second; a linear move looks mechanical.

function clamp01(t) {
    if (t < 0) {
        return 0;
    }
    if (t > 1) {
        return 1;
    }
    return t;
}

function lerp(a, b, t) {
    return a + (b - a) * t;
}

function easeInQuad(t) {
    t = clamp01(t);
    return t * t;
}

function easeOutCubic(t) {
    t = 1 - clamp01(t);
    return 1 - t * t * t;
}

function easeInOutSine(t) {
    return (1 - Math.cos(Math.PI * clamp01(t))) / 2;
}

// Runs past the end by about a tenth and comes back: a landing with a little give.
function easeOutBack(t) {
    t = clamp01(t) - 1;
    var s = 1.70158;
    return 1 + t * t * ((s + 1) * t + s);
}

// Falls and bounces three times, each bounce lower, as a dropped ball does.
function easeOutBounce(t) {
    t = clamp01(t);
    if (t < 1 / 2.75) {
        return 7.5625 * t * t;
    }
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}
