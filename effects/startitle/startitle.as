// The star title. Stars: each has a place (x, y) across the view and a distance z from 1 (far)
// down to 0 (at the eye); it is drawn at (x, y) / z from the middle of the stage, larger and
// brighter the nearer it is, and comes back far away when it passes the eye or leaves the stage.
// The stars lie behind the text. Text: the lines stand on a floor that runs from near the bottom
// of the stage to a horizon; a line that has run the distance d along the floor is drawn at the
// height and size of 1 / (1 + 0.8 d) and dims as it recedes. All lines run at the speed, one after
// the other, each fading in at the bottom; when the last one has gone, the pause passes and they
// start again. At speed 0 stars and lines stand still.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 250, 1, 4000);
fontSize = paramNumber("{fontsize}", 30, 4, 400);
letterBaseSize = fontSize;
starColor = paramColour("{starcolor}", 0xffffff);
starCount = paramNumber("{stars}", 80, 0, 400);
speed = paramNumber("{speed}", 5, 0, 10);
pauseFrames = loopPauseFrames(paramNumber("{pause}", 1, 0, 600), 30);
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;
// Floor: the distance a line runs each frame, the gap between lines, where a line is lost.
runStep = 0.006 * speed;
lineGap = 0.6;
farthest = 6;
horizonY = -stageHeight * 0.4;
floorY = stageHeight / 2 - fontSize * 0.8;
lines = undefined;
starsShown = false;
run = 0;
waited = 0;

for (var i = 0; i < starCount; i++) {
    host.attachMovie("Star", "star" + i, 1 + i);
    var star = host["star" + i];
    tintClip(star, starColor);
    placeStar(star, Math.random());
}

function placeStar(star, z) {
    star.sx = (Math.random() * 2 - 1) * stageWidth / 2;
    star.sy = (Math.random() * 2 - 1) * stageHeight / 2;
    star.z = Math.max(0.05, z);
}

function moveStars() {
    // At speed 0 the stars stand where they were placed.
    if (runStep == 0 && starsShown) {
        return;
    }
    starsShown = true;
    for (var i = 0; i < starCount; i++) {
        var star = host["star" + i];
        star.z -= runStep * 0.8;
        var x = star.sx / star.z * 0.3;
        var y = star.sy / star.z * 0.3;
        if (star.z < 0.05 || Math.abs(x) > stageWidth / 2 + 5 || Math.abs(y) > stageHeight / 2 + 5) {
            placeStar(star, 1);
            x = star.sx * 0.3;
            y = star.sy * 0.3;
        }
        star._x = x;
        star._y = y;
        star._xscale = star._yscale = 30 + 90 * (1 - star.z);
        star._alpha = 100 * (1 - star.z * 0.8);
    }
}

function makeLines() {
    var texts = loopReadMessages(_root.variableholder.messages);
    lines = new Array();
    for (var i = 0; i < texts.length; i++) {
        lines.push(makeLetterRuns(host, "line" + i, 1000 + i, texts[i], fontSize, stageWidth * 0.9));
    }
    // At speed 0 the text stands still as it would be once the eighth line is up: the first eight
    // lines on the floor, the first farthest away.
    if (runStep == 0) {
        run = 0.15 + Math.min(lines.length - 1, 7) * lineGap;
    }
}

function moveLines() {
    var gone = true;
    for (var i = 0; i < lines.length; i++) {
        var line = lines[i];
        // Distance along the floor; below 0 the line has not come up yet.
        var d = run - i * lineGap;
        if (d < farthest) {
            gone = false;
        }
        // A line off the floor is hidden once and then left alone; one standing still is not
        // set again.
        var shown = d >= 0 && d < farthest;
        if (shown != line._visible) {
            line._visible = shown;
        }
        if (!shown || d == line.d) {
            continue;
        }
        line.d = d;
        var near = 1 / (1 + Math.max(0, d) * 0.8);
        line._y = horizonY + (floorY - horizonY) * near;
        line._xscale = line._yscale = 100 * near;
        // Fades in at the bottom, then dims as it recedes.
        line._alpha = 100 * Math.min(clamp01(d / 0.15), clamp01(1.15 - d / farthest * 1.15));
    }
    if (gone) {
        waited++;
        if (waited > pauseFrames) {
            run = 0;
            waited = 0;
        }
    } else {
        run += runStep;
    }
}

function step() {
    moveStars();
    if (lines == undefined) {
        makeLines();
    }
    moveLines();
}
