// The effect clip: fits the picture above the water line and builds its reflection below it from
// thin strips, which swing sideways as waves run through them towards the viewer.
//
// The player draws a copy of the picture whole however little of it a mask lets through, so a
// copy per strip would cost as many whole pictures as there are strips. Instead the swing is
// taken in a few steps: one copy of the reflection for each step, every strip showing the copy
// of the step nearest its swing. The still copy lies whole under the others; each other copy is
// masked by one of the moviearea's masks "m<j>" (at depth 100 + 2j of its frame, masking the
// depth above), a clip holding a window "s<k>" for each strip k, of two frames: empty (an
// empty window costs the player nothing) and a square of 100 by 100 from (0, 0).
#include "params.as"
stageWidth = paramNumber("{width}", 400, 1, 10000);
stageHeight = paramNumber("{height}", 360, 1, 10000);
waterShare = paramNumber("{waterline}", 62, 10, 90);
waveHeight = paramNumber("{waveheight}", 4, 0, 1000);
waveLength = paramNumber("{wavelength}", 24, 2, 10000);
// Speed 1 to 10 (0 still water): how far the waves move each frame, in radians.
waveSpeed = paramNumber("{wavespeed}", 5, 0, 20) * 0.04;

waterTop = Math.round(stageHeight * waterShare / 100);
waterHeight = stageHeight - waterTop;
area = _root.moviearea;
picture = area.image;

// The water: the reflection's tint. Land and reflection meet without a line of their own: the
// picture's last rows lie right above their mirror image, as on still water.
new Color(_root.water).setRGB(paramColour("{watercolor}", 0x1b4a6b));
_root.water._x = 0;
_root.water._y = waterTop;
_root.water._xscale = stageWidth;
_root.water._yscale = waterHeight;
_root.water._alpha = paramNumber("{watertint}", 55, 0, 100);

// A copy of the picture mirrored below the water line, a little wider than the picture so that
// a swinging strip never shows an edge; shifted by `offset` steps sideways (reaching a little
// further up the picture as it swings).
function reflection(name, depth, offset) {
    var copy = picture.duplicateMovieClip(name, depth);
    if (copy == undefined) {
        copy = area[name];
    }
    copy._xscale = pictureScale * 100 * (pictureWidth + 2 * waveHeight + 2) / pictureWidth;
    copy._yscale = -pictureScale * 100;
    copy._x = baseX + offset * swingStep;
    copy._y = waterTop + pictureHeight - Math.abs(offset) * swingStep * 0.5;
    return copy;
}

strips = 0;
steps = 0;
levels = new Array();
copies = new Array();
if (picture != undefined && picture._width > 0 && picture._height > 0) {
    picture._xscale = picture._yscale = 100;
    var w = picture._width;
    var h = picture._height;
    // Cover the land above the water.
    pictureScale = Math.max(stageWidth / w, waterTop / h);
    pictureWidth = w * pictureScale;
    pictureHeight = h * pictureScale;
    picture._xscale = picture._yscale = pictureScale * 100;
    picture._x = (stageWidth - pictureWidth) / 2;
    baseX = picture._x - waveHeight - 1;
    picture._y = waterTop - pictureHeight;
    // The masks: steps to either side of the still copy.
    var masks = 0;
    while (area["m" + masks] != undefined) {
        masks++;
    }
    steps = waveHeight > 0 ? Math.floor(masks / 2) : 0;
    swingStep = steps > 0 ? waveHeight / steps : 0;
    // Strips of whole pixels, as many as a mask has windows.
    var windows = 0;
    while (area.m0["s" + windows] != undefined) {
        windows++;
    }
    stripHeight = Math.max(1, Math.ceil(waterHeight / Math.max(1, windows)));
    strips = Math.min(windows, Math.ceil(waterHeight / stripHeight));
    // Scripts count depths from -16384 for the frames' depth 0: the still copy below the masks,
    // the copy of step j just above its mask.
    reflection("r", 99 - 16384, 0);
    for (var j = 0; j < 2 * steps; j++) {
        var offset = j < steps ? j - steps : j - steps + 1;
        var copy = reflection("r" + j, 101 + 2 * j - 16384, offset);
        copy.mask = area["m" + j];
        copy.shown = 0;
        copy._visible = false;
        copies[offset] = copy;
        for (var k = 0; k < strips; k++) {
            var window = area["m" + j]["s" + k];
            window._x = 0;
            window._y = waterTop + k * stripHeight;
            window._xscale = stageWidth;
            window._yscale = stripHeight;
        }
    }
    for (var k = 0; k < strips; k++) {
        levels[k] = 0;
    }
}
time = 0;

// Strip k shows the copy of `offset` steps (0: the still copy under all).
function showStep(k, offset) {
    var was = levels[k];
    if (was == offset) {
        return;
    }
    if (was != 0) {
        copies[was].mask["s" + k].gotoAndStop(1);
        copies[was]._visible = --copies[was].shown > 0;
    }
    if (offset != 0) {
        copies[offset].mask["s" + k].gotoAndStop(2);
        copies[offset]._visible = ++copies[offset].shown > 0;
    }
    levels[k] = offset;
}

// Every strip swings sideways as a wave passes; the waves grow towards the viewer and come closer
// together near the water line.
function step() {
    time += waveSpeed;
    if (steps == 0) {
        return;
    }
    for (var k = 0; k < strips; k++) {
        var near = (k + 0.5) / strips;
        var swing = waveHeight * (0.25 + 0.75 * near);
        var phase = time - (k * stripHeight) * 6.2832 / waveLength * (1.6 - near);
        showStep(k, Math.max(-steps, Math.min(steps, Math.round(swing * Math.sin(phase) / swingStep))));
    }
}
step();
