// The ticker clip: starts at the right edge, centred vertically, and moves left by the speed in
// every frame; when the whole line has left the stage it starts again at the right edge. At speed
// 0 it stands still in the middle.
#include "params.as"
stageWidth = paramNumber("{width}", 550, 1, 10000);
stageHeight = paramNumber("{height}", 40, 1, 10000);
speed = paramNumber("{speed}", 2, 0, 1000);
message = "{message}";
fontSize = paramNumber("{fontsize}", 20, 1, 400);
lineWidth = -1;
_x = stageWidth;
_y = Math.round((stageHeight - _height) / 2);

// The width of the line in pixels, from the glyph widths the generator gives the variableholder
// clip (each width is scaled by the font's height, ascent plus descent, about 1.12 of its size).
function measure() {
    var widths = _root.variableholder.alphabetwidths;
    if (widths == undefined) {
        return message.length * fontSize;
    }
    var total = 0;
    for (var i = 0; i < message.length; i++) {
        var w = widths[message.charCodeAt(i)];
        if (w > 0) {
            total += w;
        }
    }
    return total * 1.12 / 20 + fontSize;
}

function move() {
    if (lineWidth < 0) {
        lineWidth = measure();
        // A still line would wait off stage for ever: it stands centred, or from the left edge
        // when it is wider than the stage.
        if (speed == 0) {
            _x = Math.max(0, Math.round((stageWidth - lineWidth) / 2));
        }
    }
    _x -= speed;
    if (_x < -lineWidth) {
        _x = stageWidth;
    }
}
