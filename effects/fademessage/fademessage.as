// The fading messages, centred on the stage: a message's letters fade in from the left while
// rising into place, the message rests for the pause, then fades out as a whole.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 100, 1, 4000);
fontSize = paramNumber("{fontsize}", 36, 4, 400);
letterBaseSize = fontSize;
colors = new Array(paramColour("{textcolor}", 0xffffff), paramColour("{textcolor2}", 0xffcc33),
                   paramColour("{textcolor3}", 0x66ccff));
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
loopInFrames = loopSpeedFrames(30, speed);
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 2, 0, 600), 30);
loopOutFrames = loopSpeedFrames(20, speed);
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;

function loopMessage(text, index) {
    var group = makeLetterGroup(host, "line", 1, text, fontSize, stageWidth - 20, stageHeight - 10);
    tintClip(group, colors[index % colors.length]);
    loopDraw("in", 0);
}

// Each letter takes half of the phase to appear; their starts spread over the other half.
function loopDraw(phase, t) {
    var group = host.line;
    var letters = group.letters;
    // Once every letter is in place the message rests and fades as a whole: runs of letters
    // draw it for less.
    letterRest(group, phase != "in");
    if (phase == "in") {
        var n = letters.length;
        for (var i = 0; i < n; i++) {
            var letter = letters[i];
            var start = n > 1 ? i / (n - 1) * 0.5 : 0;
            var share = easeOutCubic((t - start) / 0.5);
            // A letter that has not begun to appear or is in place is set once; one still
            // clear is hidden, as a clip at alpha 0 is still drawn.
            if (letter.blank || share == letter.share) {
                continue;
            }
            letter.share = share;
            letter._visible = share > 0;
            letter._alpha = 100 * share;
            letter._y = letter.homeY + (1 - share) * fontSize * 0.4;
        }
        group._alpha = 100;
    } else if (phase == "hold") {
        group._alpha = 100;
    } else {
        group._alpha = 100 * (1 - easeInQuad(t));
    }
}
