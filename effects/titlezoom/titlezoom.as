// The zooming title: the title grows from a speck in the middle of the stage to a little more
// than its size and settles back; then its subtitle fades in under it. Both rest for the pause,
// then grow on past the viewer while they fade, and the next title comes.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 200, 1, 4000);
fontSize = paramNumber("{fontsize}", 48, 4, 400);
letterBaseSize = fontSize;
subtitleSize = paramNumber("{subtitlesize}", 20, 4, 400);
titleColor = paramColour("{textcolor}", 0xffffff);
subtitleColor = paramColour("{subtitlecolor}", 0xffcc66);
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
loopInFrames = loopSpeedFrames(45, speed);
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 3, 0, 600), 30);
loopOutFrames = loopSpeedFrames(20, speed);
host = this;
_x = stageWidth / 2;
// Title and subtitle together are centred on the stage.
titleY = -subtitleSize * 0.8;
subtitleY = fontSize * 0.6 + subtitleSize * 0.4;
_y = stageHeight / 2;

function loopMessage(text, index) {
    var title = makeLetterRuns(host, "title", 1, text, fontSize, stageWidth - 20);
    title._y = titleY;
    tintClip(title, titleColor);
    var subtitles = _root.variableholder.subtitles;
    var subtitle = "";
    if (subtitles != undefined && subtitles[index] != undefined) {
        subtitle = String(subtitles[index]);
    }
    var sub = makeLetterRuns(host, "subtitle", 2, subtitle, subtitleSize, stageWidth - 20);
    sub._y = subtitleY;
    tintClip(sub, subtitleColor);
    loopDraw("in", 0);
}

// The zoom takes the first two thirds of the phase, the subtitle's fade the last third.
function loopDraw(phase, t) {
    var title = host.title;
    var sub = host.subtitle;
    if (phase == "in") {
        var zoom = clamp01(t * 1.5);
        title._xscale = title._yscale = 100 * easeOutBack(zoom) + 2 * (1 - zoom);
        title._alpha = 100 * clamp01(zoom * 3);
        sub._alpha = 100 * easeInOutSine((t - 2 / 3) * 3);
        sub._xscale = sub._yscale = 100;
    } else if (phase == "hold") {
        title._xscale = title._yscale = 100;
        title._alpha = sub._alpha = 100;
    } else {
        var grow = 100 + 300 * easeInQuad(t);
        title._xscale = title._yscale = grow;
        sub._xscale = sub._yscale = grow;
        title._alpha = sub._alpha = 100 * (1 - t);
    }
}
