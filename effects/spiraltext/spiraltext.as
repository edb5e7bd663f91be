// The spiral, centred on the stage: each letter starts at the middle of the stage, small and
// clear, and goes out to its place along a spiral (its place turned back by some turns and
// pulled in to the middle, both shrinking as it arrives), growing to its size; the letters
// start one after the other. They leave the same way outwards, growing and fading.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 150, 1, 4000);
fontSize = paramNumber("{fontsize}", 36, 4, 400);
letterBaseSize = fontSize;
turns = paramNumber("{turns}", 1, 0, 10);
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
flyFrames = loopSpeedFrames(36, speed);
letterDelay = loopSpeedFrames(2, speed);
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 2, 0, 600), 30);
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;

function loopMessage(text, index) {
    var group = makeLetterGroup(host, "line", 1, text, fontSize, stageWidth - 20, stageHeight - 10);
    var letters = group.letters;
    for (var i = 0; i < letters.length; i++) {
        // Letters close to the middle get a wider start, so that no letter just grows in place.
        letters[i].startRadius = Math.max(Math.abs(letters[i].homeX), fontSize * 1.5);
    }
    loopInFrames = Math.max(0, letters.length - 1) * letterDelay + flyFrames;
    loopOutFrames = loopInFrames;
    loopDraw("in", 0);
}

// Puts a letter on the spiral: share 1 is its place in the row, 0 the middle of the stage.
function placeOnSpiral(letter, share, spread) {
    var angle = (1 - share) * turns * Math.PI * 2;
    var hx = letter.homeX;
    var hy = letter.homeY;
    if (Math.abs(hx) < 1) {
        hx = letter.startRadius * (1 - share) + hx * share;
    }
    var cos = Math.cos(angle);
    var sin = Math.sin(angle);
    letter._x = (hx * cos - hy * sin) * share * spread;
    letter._y = (hx * sin + hy * cos) * share * spread;
}

function loopDraw(phase, t) {
    var letters = host.line.letters;
    var n = letters.length;
    var total = Math.max(0, n - 1) * letterDelay + flyFrames;
    // At rest every letter is at home: runs of letters draw the message for less.
    letterRest(host.line, phase == "hold");
    if (phase == "hold") {
        return;
    }
    for (var i = 0; i < n; i++) {
        var letter = letters[i];
        var share = clamp01((t * total - i * letterDelay) / flyFrames);
        // A letter waiting, arrived or gone is set once: only the flying ones change.
        if (letter.blank || (share == letter.share && phase == letter.phase)) {
            continue;
        }
        letter.share = share;
        letter.phase = phase;
        // Clear before it starts and once it has left: a clip at alpha 0 is still drawn.
        letter._visible = phase == "in" ? share > 0 : share < 1;
        if (phase == "in") {
            var e = easeOutCubic(share);
            placeOnSpiral(letter, e, 1);
            letter._xscale = letter._yscale = letter.homeScale * (0.2 + 0.8 * e);
            letter._alpha = 100 * clamp01(share * 3);
        } else {
            var out = easeInQuad(share);
            // Turning on the other way round, out past the edges.
            placeOnSpiral(letter, 1 + out, 1 + out * 2);
            letter._xscale = letter._yscale = letter.homeScale * (1 + out * 2);
            letter._alpha = 100 * (1 - out);
        }
    }
}
