// The clock clip: fits the clock (and the face and its image below it) to the stage, colours its
// parts, lays out the dial and turns the hands to the time in every frame.
#include "params.as"
stageWidth = paramNumber("{width}", 200, 1, 10000);
stageHeight = paramNumber("{height}", 200, 1, 10000);

// Minutes east of UTC for "UTC", "UTC+5:30", "UTC-3"...; undefined for the viewer's own time.
// The zone comes from effect data a user may have written by hand, so its numbers follow the
// rule of every number parameter: hours or minutes that are no number give the default (the
// viewer's own time), and an offset beyond the zones there are (UTC-12 to UTC+14) the nearer one.
function zoneOffset(zone) {
    if (zone.substr(0, 3) != "UTC") {
        return undefined;
    }
    var rest = zone.substr(3);
    if (!paramGiven(rest)) {
        return 0;
    }
    var sign = 1;
    if (rest.charAt(0) == "-" || rest.charAt(0) == "+") {
        sign = rest.charAt(0) == "-" ? -1 : 1;
        rest = rest.substr(1);
    }
    var colon = rest.indexOf(":");
    var hours = paramNumber(colon < 0 ? rest : rest.substr(0, colon), NaN, 0, 14);
    var minutes = colon < 0 ? 0 : paramNumber(rest.substr(colon + 1), NaN, 0, 59);
    if (isNaN(hours) || isNaN(minutes)) {
        return undefined;
    }
    return Math.min(14 * 60, Math.max(-12 * 60, sign * Math.round(hours * 60 + minutes)));
}

function paint(clip, rgb) {
    var c = new Color(clip);
    c.setRGB(rgb);
}

offset = zoneOffset("{zone}");
secondMode = "{secondhand}";
shape = "{hands}";
shapeFrame = shape == "arrow" ? 2 : (shape == "slim" ? 3 : 1);
hour.gotoAndStop(shapeFrame);
minute.gotoAndStop(shapeFrame);
second.gotoAndStop(shapeFrame);
second._visible = secondMode != "hidden";

// The dial: its 60 marks are one shape, the numbers stand inside them.
if ("{dial}" != "marks") {
    for (var h = 1; h <= 12; h++) {
        dial.attachMovie("Numeral", "number" + h, 100 + h);
        var n = dial["number" + h];
        n.label = String(h);
        var a = h * Math.PI / 6;
        n._x = Math.sin(a) * 64;
        n._y = -Math.cos(a) * 64;
    }
}

paint(_root.face, paramColour("{facecolor}", 0xfbf8f0));
paint(rim, paramColour("{rimcolor}", 0x2b3a55));
paint(dial, paramColour("{markcolor}", 0x2b3a55));
paint(hour, paramColour("{hourcolor}", 0x1e1e1e));
paint(minute, paramColour("{minutecolor}", 0x1e1e1e));
paint(second, paramColour("{secondcolor}", 0xc8102e));
paint(cap, secondMode == "hidden" ? paramColour("{minutecolor}", 0x1e1e1e) : paramColour("{secondcolor}", 0xc8102e));

// Radius 100 in the drawing; a little room is left for the rim's outer edge.
size = Math.min(stageWidth, stageHeight);
_xscale = _yscale = size / 2.06;
_x = stageWidth / 2;
_y = stageHeight / 2;
_root.face._xscale = _root.face._yscale = _root.facemask._xscale = _root.facemask._yscale = _xscale;
_root.face._x = _root.facemask._x = _x;
_root.face._y = _root.facemask._y = _y;

// The user's face image (centred on its clip by the generator) covers the face's circle.
image = _root.moviearea.faceimage;
if (image != undefined && image._width > 0 && image._height > 0) {
    var cover = 192 * _xscale / Math.min(image._width, image._height);
    image._xscale = image._yscale = cover;
    image._x = _x;
    image._y = _y;
} else {
    // Nothing to cut round: a mask of no size costs the player nothing, where the face's
    // circle is drawn twice more every frame to cut an empty clip.
    _root.facemask._xscale = _root.facemask._yscale = 0;
}

// The user's tick sound (none, or none in the movie: silent).
tickSound = paramSound("{ticksound}", this, "ticksound");
hasTickSound = tickSound != null;
lastSecond = -1;

function tick() {
    var now = new Date();
    var h;
    var m;
    var s;
    var ms;
    if (offset == undefined) {
        h = now.getHours();
        m = now.getMinutes();
        s = now.getSeconds();
        ms = now.getMilliseconds();
    } else {
        var there = new Date(now.getTime() + offset * 60000);
        h = there.getUTCHours();
        m = there.getUTCMinutes();
        s = there.getUTCSeconds();
        ms = there.getUTCMilliseconds();
    }
    if (s != lastSecond) {
        if (lastSecond >= 0 && hasTickSound) {
            tickSound.start();
        }
        lastSecond = s;
    }
    var sec = secondMode == "ticking" ? s : s + ms / 1000;
    second._rotation = sec * 6;
    minute._rotation = (m + sec / 60) * 6;
    hour._rotation = (h % 12 + m / 60 + sec / 3600) * 30;
}
tick();
