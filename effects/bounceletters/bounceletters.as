// Bouncing letters, centred on the stage: one letter after the other drops from above the stage
// and bounces into place, each letter a moment after its left neighbour; the message rests for
// the pause; then the letters fall out below the stage, left ones first, fading as they go.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 120, 1, 4000);
fontSize = paramNumber("{fontsize}", 40, 4, 400);
letterBaseSize = fontSize;
colors = new Array(paramColour("{textcolor}", 0xffffff), paramColour("{textcolor2}", 0xffd23f));
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
// A letter's drop takes dropFrames; the next letter starts letterDelay frames later.
dropFrames = loopSpeedFrames(24, speed);
letterDelay = loopSpeedFrames(3, speed);
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 2, 0, 600), 30);
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;

function loopMessage(text, index) {
    var group = makeLetterGroup(host, "line", 1, text, fontSize, stageWidth - 20, stageHeight - 10);
    var letters = group.letters;
    // Every other letter takes the second colour.
    for (var i = 0; i < letters.length; i++) {
        tintClip(letters[i], colors[i % 2]);
    }
    var spread = Math.max(0, letters.length - 1) * letterDelay;
    loopInFrames = spread + dropFrames;
    loopOutFrames = Math.ceil((spread + dropFrames) / 2);
    loopDraw("in", 0);
}

function loopDraw(phase, t) {
    var letters = host.line.letters;
    var n = letters.length;
    var spread = Math.max(0, n - 1) * letterDelay;
    // Just out of sight above and below the stage.
    var above = -stageHeight / 2 - fontSize;
    var below = stageHeight / 2 + fontSize;
    for (var i = 0; i < n; i++) {
        var letter = letters[i];
        // A letter waiting to drop, resting or gone is set once: only the moving ones change.
        var share = phase == "hold" ? 1 : clamp01((t * (spread + dropFrames) - i * letterDelay) / dropFrames);
        if (letter.blank || (share == letter.share && phase == letter.phase)) {
            continue;
        }
        letter.share = share;
        letter.phase = phase;
        if (phase == "in") {
            letter._y = lerp(above, letter.homeY, easeOutBounce(share));
            letter._alpha = 100;
            letter._visible = true;
        } else if (phase == "hold") {
            letter._y = letter.homeY;
        } else {
            letter._y = lerp(letter.homeY, below, easeInQuad(share));
            letter._alpha = 100 * (1 - share);
            // Gone: clear, and a clip at alpha 0 is still drawn.
            letter._visible = share < 1;
        }
    }
}
