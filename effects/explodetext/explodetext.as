// The explosion, centred on the stage: each letter of a message has its own flight, a direction
// away from the middle of the row, a distance and a turn. A message flies together from the
// ends of those flights (turning back, growing clear), rests, then bursts: the letters fly out
// along their flights, turning and fading, and the next message comes together.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 150, 1, 4000);
fontSize = paramNumber("{fontsize}", 40, 4, 400);
letterBaseSize = fontSize;
force = paramNumber("{force}", 5, 1, 10);
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
loopInFrames = loopSpeedFrames(30, speed);
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 2, 0, 600), 30);
loopOutFrames = loopSpeedFrames(30, speed);
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;

function loopMessage(text, index) {
    var group = makeLetterGroup(host, "line", 1, text, fontSize, stageWidth - 20, stageHeight - 10);
    var letters = group.letters;
    var reach = Math.max(stageWidth, stageHeight) * force / 10;
    for (var i = 0; i < letters.length; i++) {
        var letter = letters[i];
        // Away from the middle of the row, spread over a half circle above and below it.
        var angle = Math.atan2(Math.random() * 2 - 1, letter.homeX / Math.max(1, group.rowWidth / 2));
        var distance = reach * (0.4 + Math.random() * 0.6);
        letter.flightX = Math.cos(angle) * distance;
        letter.flightY = Math.sin(angle) * distance;
        letter.turn = (Math.random() * 2 - 1) * 360;
    }
    loopDraw("in", 0);
}

// share 0: at home; share 1: at the end of the flight.
function fly(letter, share) {
    letter._x = letter.homeX + letter.flightX * share;
    letter._y = letter.homeY + letter.flightY * share;
    letter._rotation = letter.turn * share;
    letter._alpha = 100 * (1 - share);
    letter._xscale = letter._yscale = letter.homeScale * (1 + share);
}

function loopDraw(phase, t) {
    var letters = host.line.letters;
    // At rest every letter is at home: runs of letters draw the message for less.
    letterRest(host.line, phase == "hold");
    if (phase == "hold") {
        return;
    }
    for (var i = 0; i < letters.length; i++) {
        if (phase == "in") {
            fly(letters[i], 1 - easeOutCubic(t));
        } else {
            fly(letters[i], easeOutCubic(t));
        }
    }
}
