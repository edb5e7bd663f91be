// The effect clip: fits the picture to the stage, attaches the rings and moves the light, either
// to and fro across the picture or after the mouse; the rings lie on the line from the light
// through the middle of the stage.
#include "params.as"
stageWidth = paramNumber("{width}", 480, 1, 10000);
stageHeight = paramNumber("{height}", 320, 1, 10000);
followMouse = "{path}" == "mouse";
// Seconds for one crossing of the picture; 0 holds the light still above the middle.
crossing = paramNumber("{crossing}", 8, 0, 3600);
sizeShare = paramNumber("{flaresize}", 100, 0, 1000);
brightness = paramNumber("{brightness}", 85, 0, 100);
// The rings: where on the line (0 the light, 1 the middle of the stage, 2 the light's mirror
// image), their size in pixels on a 300 pixel stage, their shape and which ring colour.
ringPlaces = [0.22, 0.42, 0.62, 0.9, 1.12, 1.3, 1.52, 1.72, 1.95, 2.2, 0.75, 1.4];
ringSizes = [16, 34, 12, 26, 52, 18, 42, 80, 30, 110, 20, 64];
ringKinds = ["FlareDisc", "FlareHalo", "FlareDisc", "FlareRim", "FlareHalo", "FlareDisc", "FlareRim", "FlareHalo",
             "FlareDisc", "FlareRim", "FlareRim", "FlareDisc"];
ringCount = paramWhole("{rings}", 10, 0, ringPlaces.length);
ringColours = [paramColour("{ringcolor1}", 0x7fd0ff), paramColour("{ringcolor2}", 0xb0ff90),
               paramColour("{ringcolor3}", 0xff9ec8)];
unit = Math.min(stageWidth, stageHeight) / 300 * sizeShare / 100;

// The picture covers the stage, centred.
picture = _root.moviearea.image;
if (picture != undefined && picture._width > 0 && picture._height > 0) {
    picture._xscale = picture._yscale = 100;
    var scale = Math.max(stageWidth / picture._width, stageHeight / picture._height);
    picture._xscale = picture._yscale = scale * 100;
    picture._x = (stageWidth - picture._width) / 2;
    picture._y = (stageHeight - picture._height) / 2;
}

light = _root.light;
new Color(light.glow).setRGB(paramColour("{glowcolor}", 0xffd9a0));
new Color(light.rays).setRGB(paramColour("{glowcolor}", 0xffd9a0));
light._xscale = light._yscale = 100 * unit;
light._alpha = brightness;
// At brightness 0 nothing of the flare shows; the player would still draw it.
light._visible = _root.rings._visible = brightness > 0;
rings = new Array();
for (var i = 0; i < ringCount; i++) {
    _root.rings.attachMovie(ringKinds[i], "ring" + i, i + 1);
    var ring = _root.rings["ring" + i];
    ring._xscale = ring._yscale = ringSizes[i] * unit;
    new Color(ring).setRGB(ringColours[i % 3]);
    rings[i] = ring;
}

centreX = stageWidth / 2;
centreY = stageHeight / 2;
frame = 0;
lightX = stageWidth * 0.15;
lightY = stageHeight * 0.3;

function place(x, y) {
    light._x = x;
    light._y = y;
    // The rays turn a little as the light moves, as they would in a real lens.
    light.rays._rotation = (x - centreX) / stageWidth * 30;
    // Rings are faint while the light is far from the middle and strongest as it passes it.
    var dx = centreX - x, dy = centreY - y;
    var far = Math.sqrt(dx * dx + dy * dy) / Math.sqrt(centreX * centreX + centreY * centreY);
    var strength = brightness * (1 - 0.5 * Math.min(1, far));
    for (var i = 0; i < rings.length; i++) {
        rings[i]._x = x + dx * ringPlaces[i];
        rings[i]._y = y + dy * ringPlaces[i];
        rings[i]._alpha = strength;
    }
}

// Following the mouse, the light sweeps until the mouse first moves over the movie.
mouseSeen = false;
function step() {
    if (followMouse && mouseSeen) {
        // Eases after the mouse, so the light glides.
        lightX += (Math.min(stageWidth, Math.max(0, _root._xmouse)) - lightX) * 0.2;
        lightY += (Math.min(stageHeight, Math.max(0, _root._ymouse)) - lightY) * 0.2;
    } else {
        // To and fro along a flat arc over the upper part of the picture, slowing at the ends.
        frame++;
        var u = crossing > 0 ? (1 - Math.cos(frame / (crossing * 30) * Math.PI)) / 2 : 0.5;
        lightX = stageWidth * (0.12 + 0.76 * u);
        lightY = stageHeight * (0.34 - 0.16 * Math.sin(u * Math.PI));
    }
    place(lightX, lightY);
}
step();
