// The effect clip: fits the picture above the water line and builds its reflection below it, one
// copy of the picture under each strip mask of the moviearea, then moves the copies every frame.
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

copies = new Array();
strips = 0;
if (picture != undefined && picture._width > 0 && picture._height > 0) {
    picture._xscale = picture._yscale = 100;
    var w = picture._width;
    var h = picture._height;
    // Cover the land above the water.
    var scale = Math.max(stageWidth / w, waterTop / h);
    pictureWidth = w * scale;
    pictureHeight = h * scale;
    picture._xscale = picture._yscale = scale * 100;
    picture._x = (stageWidth - pictureWidth) / 2;
    baseX = picture._x - waveHeight - 1;
    picture._y = waterTop - pictureHeight;
    // Strips of whole pixels, as many as the moviearea has masks.
    var masks = 0;
    while (area["m" + masks] != undefined) {
        masks++;
    }
    stripHeight = Math.max(1, Math.ceil(waterHeight / Math.max(1, masks)));
    strips = Math.min(masks, Math.ceil(waterHeight / stripHeight));
    for (var k = 0; k < strips; k++) {
        var mask = area["m" + k];
        mask._x = 0;
        mask._y = waterTop + k * stripHeight;
        mask._xscale = stageWidth;
        mask._yscale = stripHeight;
        // Just above its mask (depth 100 + 2k of the moviearea's frame; scripts count depths
        // from -16384 for the frames' depth 0): the mask cuts it to the strip.
        var copy = picture.duplicateMovieClip("r" + k, 101 + 2 * k - 16384);
        if (copy == undefined) {
            copy = area["r" + k];
        }
        // A little wider than the picture, so that the swinging strips never show an edge.
        copy._xscale = scale * 100 * (pictureWidth + 2 * waveHeight + 2) / pictureWidth;
        copy._yscale = -scale * 100;
        copies[k] = copy;
    }
}
time = 0;

// Every strip swings sideways and reaches a little further up the picture as a wave passes; the
// waves grow towards the viewer and come closer together near the water line.
function step() {
    time += waveSpeed;
    for (var k = 0; k < strips; k++) {
        var near = (k + 0.5) / strips;
        var swing = waveHeight * (0.25 + 0.75 * near);
        var phase = time - (k * stripHeight) * 6.2832 / waveLength * (1.6 - near);
        copies[k]._x = baseX + swing * Math.sin(phase);
        copies[k]._y = waterTop + pictureHeight - swing * 0.5 * (1 + Math.cos(phase * 0.7 + k * 0.4));
    }
}
step();
