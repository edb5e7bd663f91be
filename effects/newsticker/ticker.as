// The ticker clip: starts at the right edge, centred vertically, and moves left by the speed in
// every frame; when the whole line has left the stage it starts again at the right edge. At speed
// 0 it stands still in the middle.
#include "params.as"
#include "alphabet.as"
stageWidth = paramNumber("{width}", 550, 1, 10000);
stageHeight = paramNumber("{height}", 40, 1, 10000);
speed = paramNumber("{speed}", 2, 0, 1000);
message = "{message}";
fontSize = paramNumber("{fontsize}", 20, 1, 400);
lineWidth = -1;
_x = stageWidth;
_y = Math.round((stageHeight - _height) / 2);

// A text field starts its line this many pixels in from its left side.
gutter = 2;

// The width of the line in pixels as the player lays it out (alphabetAdvance).
function measure() {
    if (_root.variableholder.alphabetwidths == undefined) {
        return message.length * fontSize;
    }
    var total = 0;
    for (var i = 0; i < message.length; i++) {
        var advance = alphabetAdvance(message.charCodeAt(i), fontSize, fontSize);
        if (advance > 0) {
            total += advance;
        }
    }
    return total;
}

function move() {
    if (lineWidth < 0) {
        lineWidth = measure();
        // A still line would wait off stage for ever: it stands centred, or from the left edge
        // when it is wider than the stage.
        if (speed == 0) {
            _x = Math.max(0, Math.round((stageWidth - lineWidth) / 2) - gutter);
        }
    }
    _x -= speed;
    // A space of the font size after the line: it has wholly left the stage before it starts
    // again.
    if (_x < -(lineWidth + fontSize)) {
        _x = stageWidth;
    }
}
