// The mosaic. The picture the generator placed in the moviearea is stretched over the stage but
// for a narrow frame of the background colour; the message is centred on it; a grid of tiles,
// stretched a little to fit, covers both. Each tile has its own moment, in a
// shuffled order, at which it turns over (narrowing to its edge, darkening) and is gone; when all
// have turned, the message rests on the picture for the pause; then the tiles turn back in the
// same order and the next message is put under them in a new order.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 200, 1, 4000);
fontSize = paramNumber("{fontsize}", 40, 4, 400);
letterBaseSize = fontSize;
tileColor = paramColour("{tilecolor}", 0x3b6ea5);
tileSize = paramNumber("{tilesize}", 50, 10, 400);
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
// One tile turns in turnFrames; the starts spread over the rest of the phase.
turnFrames = loopSpeedFrames(10, speed);
loopInFrames = loopSpeedFrames(50, speed) + turnFrames;
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 2, 0, 600), 30);
loopOutFrames = loopInFrames;
host = this;
frame = 6;
pictureWidth = Math.max(1, stageWidth - 2 * frame);
pictureHeight = Math.max(1, stageHeight - 2 * frame);
// The tiles, in rows, each knowing its row-major number; the grid covers the picture.
tiles = new Array();
columns = Math.max(1, Math.round(pictureWidth / tileSize));
rows = Math.max(1, Math.round(pictureHeight / tileSize));
tileWidth = pictureWidth / columns;
tileHeight = pictureHeight / rows;
for (var r = 0; r < rows; r++) {
    for (var c = 0; c < columns; c++) {
        var n = r * columns + c;
        host.attachMovie("Tile", "tile" + n, 100 + n);
        var tile = host["tile" + n];
        tile._x = frame + (c + 0.5) * tileWidth;
        tile._y = frame + (r + 0.5) * tileHeight;
        tile._height = tileHeight;
        // Each tile a little lighter or darker than the others, as glazed tiles are.
        tile.shade = 0.85 + Math.random() * 0.3;
        tiles.push(tile);
    }
}

// A new shuffled order: tile.start is its share of the phase at which it begins to turn.
function shuffleTiles() {
    var order = new Array();
    for (var i = 0; i < tiles.length; i++) {
        order.push(i);
    }
    for (var i = order.length - 1; i > 0; i--) {
        var j = Math.floor(Math.random() * (i + 1));
        var k = order[i];
        order[i] = order[j];
        order[j] = k;
    }
    var spread = (loopInFrames - turnFrames) / loopInFrames;
    for (var i = 0; i < order.length; i++) {
        tiles[order[i]].start = order.length > 1 ? i / (order.length - 1) * spread : 0;
    }
}

// Shows a tile turned by share (0: lying flat, covering; 1: turned away). Most tiles lie still
// or are turned away most of the time: a tile whose turn did not change is left alone, and a
// tile turned away is only hidden.
function turnTile(tile, share) {
    if (share == tile.share) {
        return;
    }
    tile.share = share;
    var width = Math.cos(share * Math.PI / 2);
    tile._visible = width > 0.02;
    if (!tile._visible) {
        return;
    }
    tile._width = tileWidth * width;
    var light = (0.45 + 0.55 * width) * tile.shade;
    var c = new Color(tile);
    c.setTransform({ra: Math.round(light * (tileColor >> 16) / 2.55), ga: Math.round(light * ((tileColor >> 8) & 255) / 2.55),
                    ba: Math.round(light * (tileColor & 255) / 2.55), aa: 100, rb: 0, gb: 0, bb: 0, ab: 0});
}

// Once a frame. Messages that are all blanks still turn the tiles over the picture, with no text
// on it: the mosaic is never left standing over a picture it does not show.
function mosaicStep() {
    if (loopList == undefined) {
        var kept = loopReadMessages(_root.variableholder.messages);
        if (kept.length == 0) {
            kept.push("");
            loopPlaces.push(0);
        }
        loopStart(kept);
    }
    loopStep();
}

// The picture the generator placed, framed.
function placePicture() {
    var picture = _root.moviearea.image;
    picture._x = picture._y = frame;
    picture._width = pictureWidth;
    picture._height = pictureHeight;
}

function loopMessage(text, index) {
    placePicture();
    var group = makeLetterRuns(host, "line", 50, text, fontSize, stageWidth - 20, pictureHeight - 10);
    group._x = stageWidth / 2;
    group._y = stageHeight / 2;
    shuffleTiles();
    loopDraw("in", 0);
}

function loopDraw(phase, t) {
    for (var i = 0; i < tiles.length; i++) {
        var tile = tiles[i];
        var own = clamp01((t - tile.start) * loopInFrames / turnFrames);
        if (phase == "in") {
            turnTile(tile, easeInOutSine(own));
        } else if (phase == "hold") {
            turnTile(tile, 1);
        } else {
            turnTile(tile, 1 - easeInOutSine(own));
        }
    }
}
