// The cube, centred on the stage: two faces are built at a time, the one facing the viewer
// with the current message and the next one, to its right, with the next message. A face is a
// coloured panel with its message on it. While the cube turns by the angle a (0 to 90 degrees)
// the current face is seen cos(a) wide with its middle at -sin(a) half a face to the left, the
// next face sin(a) wide with its middle at cos(a) half a face to the right; a face further from
// the viewer is drawn smaller and darker. The cube rests on a face for the pause, then turns.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 150, 1, 4000);
fontSize = paramNumber("{fontsize}", 32, 4, 400);
letterBaseSize = fontSize;
faceColor = paramColour("{facecolor}", 0x2a6fb0);
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
// The message loop's "in" is the turn that brings a message to the front; there is no "out",
// the turn to the next face being the next message's "in".
loopInFrames = loopSpeedFrames(36, speed);
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 2, 0, 600), 30);
loopOutFrames = 0;
faceWidth = stageWidth * 0.7;
faceHeight = stageHeight * 0.7;
eyeDistance = faceWidth * 2.5;
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;
frontOnTop = false;
lastDepth = 1;

// A face holding a message, at the given depth.
function makeFace(name, depth, text) {
    host.attachMovie("Face", name, depth);
    var face = host[name];
    face.panel._width = faceWidth;
    face.panel._height = faceHeight;
    tintClip(face.panel, faceColor);
    makeLetterRuns(face, "line", 2, text, fontSize, faceWidth - 20, faceHeight - 10);
    return face;
}

function loopMessage(text, index) {
    // The face that came to the front last time is the one that turns away now.
    host.last.removeMovieClip();
    if (host.front != undefined) {
        host.front._name = "last";
        lastDepth = frontDepth();
    } else {
        // Before the first turn the cube shows the last message, as it does at every round.
        makeFace("last", 1, loopList[loopList.length - 1]);
        lastDepth = 1;
    }
    // The face that turned away keeps its depth; the new one comes behind it.
    makeFace("front", lastDepth == 1 ? 2 : 1, text);
    frontOnTop = lastDepth == 1;
    loopDraw("in", 0);
}

// The depth of the front face (1 or 2; version 5 clips cannot tell their own depth).
function frontDepth() {
    if (frontOnTop) {
        return 2;
    }
    return 1;
}

// Shows a face turned by angle (radians) from facing the viewer, its middle at x.
function showFace(face, angle, x) {
    var width = Math.abs(Math.cos(angle));
    // The middle of the face lies behind the cube's front by half a face times (1 - cos).
    var depth = faceWidth / 2 * (1 - Math.cos(angle));
    var near = eyeDistance / (eyeDistance + depth);
    face._x = x * near;
    face._xscale = 100 * Math.max(0.01, width) * near;
    face._yscale = 100 * near;
    var light = Math.round(100 * (0.3 + 0.7 * width));
    var c = new Color(face);
    c.setTransform({ra: light, ga: light, ba: light, aa: 100, rb: 0, gb: 0, bb: 0, ab: 0});
    face._visible = width > 0.01;
}

function loopDraw(phase, t) {
    var a = Math.PI / 2 * (phase == "in" ? easeInOutSine(t) : 1);
    showFace(host.last, a, -Math.sin(a) * faceWidth / 2);
    showFace(host.front, Math.PI / 2 - a, Math.cos(a) * faceWidth / 2);
    // The face nearer the viewer is drawn in front.
    if ((a > Math.PI / 4) != frontOnTop) {
        host.front.swapDepths(host.last);
        frontOnTop = !frontOnTop;
    }
}
