// The pixelated message. Each message is a text clip the generator made; the blocks of a stage
// are the squares of a grid over the text that the letters cover (found with the player's hit
// test on the text's glyph outlines). A message arrives through the stages from the coarsest blocks to the finest, then the sharp text
// takes over; it rests for the pause and leaves the same way backwards, fading.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 100, 1, 4000);
textColor = paramColour("{textcolor}", 0x66ff99);
coarsest = paramNumber("{blocksize}", 16, 2, 100);
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
// Block sizes, each half the one before, down to 3 pixels.
blockSizes = new Array();
for (var size = coarsest; size >= 3; size /= 2) {
    blockSizes.push(size);
}
stageFrames = loopSpeedFrames(12, speed);
// Every stage, then the text coming sharp.
loopInFrames = (blockSizes.length + 1) * stageFrames;
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 2, 0, 600), 30);
loopOutFrames = loopInFrames;
host = this;
current = undefined;
shownStage = -1;

// The messages are the clips the generator made, in order, up to the first missing one.
messageNames = new Array();
loopPlaces = new Array();
for (var i = 0; _root.moviearea["messages" + i] != undefined; i++) {
    var clip = _root.moviearea["messages" + i];
    clip._visible = false;
    tintClip(clip, textColor);
    messageNames.push("messages" + i);
    loopPlaces.push(i);
}
loopStart(messageNames);

function loopMessage(name, index) {
    current._visible = false;
    current = _root.moviearea[name];
    // Centred, and shrunk when it is wider than the stage.
    current._xscale = current._yscale = 100;
    var scale = Math.min(1, (stageWidth - 20) / Math.max(1, current._width));
    current._xscale = current._yscale = 100 * scale;
    current._x = (stageWidth - current._width) / 2;
    current._y = (stageHeight - current._height) / 2;
    current._alpha = 0;
    current._visible = true;
    shownStage = -1;
    loopDraw("in", 0);
}

// Fills the group "blocks" with the blocks of one size over the current text. A block is as
// opaque as the share of its square that the letters cover (tested on a grid of 3 by 3 points,
// 2 by 2 for the smallest squares), made a little stronger so that thin strokes show.
function showBlocks(size) {
    host.attachMovie("Group", "blocks", 1);
    var group = host.blocks;
    tintClip(group, textColor);
    var b = current.getBounds(_root);
    var n = 0;
    var points = size >= 6 ? 3 : 2;
    var step = size / points;
    for (var y = b.yMin; y < b.yMax; y += size) {
        for (var x = b.xMin; x < b.xMax; x += size) {
            var hits = 0;
            for (var py = 0; py < points; py++) {
                for (var px = 0; px < points; px++) {
                    if (current.hitTest(x + (px + 0.5) * step, y + (py + 0.5) * step, true)) {
                        hits++;
                    }
                }
            }
            if (hits > 0) {
                group.attachMovie("Block", "b" + n, n + 1);
                var block = group["b" + n];
                block._x = x;
                block._y = y;
                block._width = block._height = size;
                block._alpha = Math.min(100, hits / (points * points) * 250);
                n++;
            }
        }
    }
}

// Stage k of the way in (0: coarsest blocks; the last: the sharp text).
function showStage(k) {
    if (k == shownStage) {
        return;
    }
    shownStage = k;
    if (k < blockSizes.length) {
        showBlocks(blockSizes[k]);
        current._alpha = 0;
    } else {
        host.blocks.removeMovieClip();
        current._alpha = 100;
    }
}

function loopDraw(phase, t) {
    var last = blockSizes.length;
    if (phase == "in") {
        showStage(Math.min(last, Math.floor(t * (last + 1))));
        // The coarsest blocks fade in.
        host.blocks._alpha = 100 * clamp01(t * (last + 1) * 2);
    } else if (phase == "hold") {
        showStage(last);
    } else {
        showStage(Math.max(0, last - Math.floor(t * (last + 1))));
        // The coarsest blocks fade out.
        host.blocks._alpha = 100 * clamp01((1 - t) * (last + 1) * 2);
    }
}
