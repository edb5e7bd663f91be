// The turning message, centred on the stage. The row stands on a vertical axis through its
// middle; at angle a a letter at x in the row is seen at x cos(a), at depth x sin(a), and drawn
// smaller and darker the further it is. A message turns in from edge-on (-90 degrees), rests
// facing the viewer while it sways, and turns away to edge-on (90 degrees).
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 120, 1, 4000);
fontSize = paramNumber("{fontsize}", 40, 4, 400);
letterBaseSize = fontSize;
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
loopInFrames = loopSpeedFrames(40, speed);
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 3, 0, 600), 30);
loopOutFrames = loopSpeedFrames(40, speed);
// How strongly the far letters shrink: the eye is this far in front of the axis.
eyeDistance = stageWidth * 1.2;
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;

// Turning, a letter at x from the axis is seen at x cos(a) E / (E + x sin(a)) (E the eye's
// distance), which is farthest out, x / sqrt(1 - (x / E)^2), where sin(a) = -x / E: a row that
// just fits the stage facing the viewer reaches past its edges on the way. So the row is fitted
// to the half width h whose farthest turn is the room r: h = r / sqrt(1 + (r / E)^2).
turnRoom = Math.max(1, stageWidth - 20) / 2;
turnWidth = 2 * turnRoom / Math.sqrt(1 + (turnRoom / eyeDistance) * (turnRoom / eyeDistance));

function loopMessage(text, index) {
    makeLetterGroup(host, "line", 1, text, fontSize, turnWidth, stageHeight - 10);
    loopDraw("in", 0);
}

function turnTo(degrees) {
    var letters = host.line.letters;
    var a = degrees * Math.PI / 180;
    var cos = Math.cos(a);
    var sin = Math.sin(a);
    for (var i = 0; i < letters.length; i++) {
        var letter = letters[i];
        var depth = letter.homeX * sin;
        var near = eyeDistance / (eyeDistance + depth);
        letter._x = letter.homeX * cos * near;
        letter._y = letter.homeY;
        letter._xscale = letter.homeScale * Math.max(0.02, Math.abs(cos)) * near;
        letter._yscale = letter.homeScale * near;
        // Full light facing the viewer, down to a quarter edge-on.
        var light = Math.round(100 * (0.25 + 0.75 * Math.abs(cos)) * Math.min(1, near));
        var c = new Color(letter);
        c.setTransform({ra: light, ga: light, ba: light, aa: 100, rb: 0, gb: 0, bb: 0, ab: 0});
    }
}

function loopDraw(phase, t) {
    if (phase == "in") {
        turnTo(-90 + 90 * easeOutCubic(t));
    } else if (phase == "hold") {
        // Sways 20 degrees each way once, so that it faces the viewer again when it turns away;
        // at speed 0 it stands still, facing the viewer.
        turnTo(loopInstant ? 0 : 20 * Math.sin(t * Math.PI * 2));
    } else {
        turnTo(90 * easeInQuad(t));
    }
}
