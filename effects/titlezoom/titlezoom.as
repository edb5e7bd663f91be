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
// The template's letter fields, the widest first: a line of the title is one run however long
// (see movie.yaml), up to what the widest field holds.
letterFieldWidths = [4000, 2400, 1400, 900, 600, 400, 260, 170, 110, 70, 45, 28];
letterRunWidth = 3600;
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;
// Title and subtitle, each a row of one or more lines, stand under each other with half a
// subtitle line between them, together centred on the stage (a twelfth of a subtitle line low).
// A long subtitle takes at most a third of the stage's height, a long title what is left.
textHeight = Math.max(0, stageHeight - 10);

function loopMessage(text, index) {
    var subtitles = _root.variableholder.subtitles;
    var subtitle = "";
    if (subtitles != undefined && subtitles[index] != undefined) {
        subtitle = String(subtitles[index]);
    }
    var sub = makeLetterRuns(host, "subtitle", 2, subtitle, subtitleSize, stageWidth - 20, textHeight / 3);
    // The subtitle's line and the gap above it take 1.5 of its height, the offset a sixth more.
    var subHeight = sub.rowHeight;
    var title = makeLetterRuns(host, "title", 1, text, fontSize, stageWidth - 20, textHeight - subHeight * 5 / 3);
    var titleHeight = title.rowHeight;
    title._y = -(titleHeight + subHeight * 1.5) / 2 + subHeight / 12 + titleHeight / 2;
    sub._y = title._y + titleHeight / 2 + subHeight;
    tintClip(title, titleColor);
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
