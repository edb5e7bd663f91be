// The scroller clip: the generator's picture clips (images0, images1, ...) in a row, scaled to
// the band's height, the row repeated as often as the stage needs (at least twice) so that the
// band never shows a gap; a caption under every picture, a hit area over it. The band moves by
// the speed each frame, slows while the mouse is over a picture and opens a picture's link on a
// click.
#include "params.as"
#include "slides.as"

stageWidth = paramNumber("{width}", 640, 1, 10000);
stageHeight = paramNumber("{height}", 200, 1, 10000);
// Pixels a second, and the share of that speed while the mouse is over a picture.
speed = paramNumber("{speed}", 50, 0, 100000) / 30;
if ("{direction}" == "right") {
    speed = -speed;
}
hoverShare = paramNumber("{hoverspeed}", 15, 0, 100) / 100;
gap = paramNumber("{gap}", 12, 0, 10000);
target = slideTarget == "" ? "_self" : slideTarget;

// The pictures that loaded, with their captions and links (an empty clip is left out with its
// caption and link, so the others keep theirs).
pictures = new Array();
captions = new Array();
links = new Array();
var captionItems = slideItems("{captions}");
var linkItems = slideItems("{links}");
var anyCaption = false;
for (var i = 0; _parent.moviearea["images" + i] != undefined; i++) {
    var clip = _parent.moviearea["images" + i];
    clip._xscale = clip._yscale = 100;
    if (clip._width > 0 && clip._height > 0) {
        pictures.push(clip);
        captions.push(slideTrim(captionItems[i]));
        links.push(slideTrim(linkItems[i]));
        anyCaption = anyCaption || slideTrim(captionItems[i]) != "";
    } else {
        clip._visible = false;
    }
}
count = pictures.length;

// The captions' row at the bottom, as high as the text needs; the pictures above it.
var size = paramNumber("{fontsize}", 13, 1, 400);
margin = 8;
rowHeight = anyCaption ? Math.round(size * 1.8) : 0;
pictureHeight = Math.max(4, stageHeight - rowHeight - margin * (anyCaption ? 1 : 2));
band._x = 0;
band._y = stageHeight - rowHeight;
band._xscale = stageWidth;
band._yscale = rowHeight;
band._visible = anyCaption;
band._alpha = paramNumber("{bandopacity}", 40, 0, 100);
new Color(band).setRGB(paramColour("{bandcolor}", 0x000000));

// One row: each picture's left edge and width.
lefts = new Array();
widths = new Array();
rowLength = 0;
for (var i = 0; i < count; i++) {
    var clip = pictures[i];
    var scale = pictureHeight / clip._height;
    clip._xscale = clip._yscale = scale * 100;
    widths[i] = clip._width;
    lefts[i] = rowLength + gap / 2;
    rowLength += clip._width + gap;
}

// The rows: the generator's clips, then copies of them. Every shown picture has a caption and a
// hit area of its own.
// (At most 40 rows: only slivers of pictures would need more.)
rows = rowLength > 0 ? Math.min(40, Math.max(2, Math.ceil(stageWidth / rowLength) + 1)) : 0;
shown = new Array();
for (var r = 0; r < rows; r++) {
    for (var i = 0; i < count; i++) {
        var n = r * count + i;
        var clip = pictures[i];
        if (r > 0) {
            clip = pictures[i].duplicateMovieClip("copy" + n, 5000 + n);
            if (clip == undefined) {
                clip = _parent.moviearea["copy" + n];
            }
        }
        clip._y = margin + pictureHeight / 2;
        attachMovie("Caption", "caption" + n, 100 + n);
        var caption = this["caption" + n];
        caption.line.t = captions[i];
        caption._y = stageHeight - rowHeight + Math.round((rowHeight - size * 1.15) / 2) - 2;
        caption._visible = captions[i] != "";
        attachMovie("PictureHit", "hit" + n, 1000 + n);
        var hit = this["hit" + n];
        hit.index = i;
        hit._y = margin;
        hit._xscale = widths[i];
        hit._yscale = pictureHeight;
        shown[n] = {clip: clip, caption: caption, hit: hit, left: r * rowLength + lefts[i], width: widths[i]};
    }
}

offset = 0;
current = speed;
hovering = false;

function hoverOn() {
    hovering = true;
}

function hoverOff() {
    hovering = false;
}

function openLink(i) {
    if (links[i] != "" && links[i] != undefined) {
        getURL(links[i], target);
    }
}

function place() {
    for (var n = 0; n < shown.length; n++) {
        var s = shown[n];
        var x = offset + s.left;
        s.clip._x = x + s.width / 2;
        s.caption._x = x + s.width / 2;
        s.hit._x = x;
    }
}

// The band glides to the hover speed and back; the offset stays within one row's length, so the
// rows follow one another without a seam.
function step() {
    if (rowLength <= 0) {
        return;
    }
    var wanted = hovering ? speed * hoverShare : speed;
    current += (wanted - current) * 0.2;
    if (Math.abs(wanted - current) < 0.02) {
        current = wanted;
    }
    offset -= current;
    while (offset <= -rowLength) {
        offset += rowLength;
    }
    while (offset > 0) {
        offset -= rowLength;
    }
    place();
}
place();
