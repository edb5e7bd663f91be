// The wave, centred on the stage: every letter rises and falls on a sine whose crest runs along
// the line from left to right, a letter's crest a little after its left neighbour's. A message
// fades in, waves for the pause, fades out, and the next one comes. At speed 0 the wave stands
// still and every message comes and goes at once.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 120, 1, 4000);
fontSize = paramNumber("{fontsize}", 36, 4, 400);
letterBaseSize = fontSize;
waveHeight = paramNumber("{waveheight}", 14, 0, 400);
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
// The crest moves by this angle (radians) every frame: one wave a second at speed 5.
waveStep = Math.PI * 2 / 30 * speed / 5;
// Angle between neighbouring letters: about a third of a wave over 8 letters.
letterAngle = 0.28;
loopInFrames = 20;
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 3, 0, 600), 30);
loopOutFrames = 20;
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;
waveAngle = 0;

function loopMessage(text, index) {
    // A long message is broken into lines that, rising and falling by the wave's height, stay
    // on the stage; where the wave leaves no room for them the row is only made smaller.
    var group = makeLetterGroup(host, "line", 1, text, fontSize, stageWidth - 20, Math.max(0, stageHeight - 10 - 2 * waveHeight));
    // Each letter's place on the wave. On lines under each other the crest runs across all of
    // them at once, by a letter's place from the left instead of its number: letters above each
    // other rise and fall together, so lines never run into each other.
    var letters = group.letters;
    var advance = 0;
    for (var i = 0; i < letters.length; i++) {
        advance += letters[i].w / letters.length;
    }
    for (var i = 0; i < letters.length; i++) {
        letters[i].wave = i * letterAngle;
        if (group.starts.length > 1) {
            letters[i].wave = (letters[i].homeX + group.rowWidth / 2) / advance * letterAngle;
        }
    }
    loopDraw("in", 0);
}

function loopDraw(phase, t) {
    var group = host.line;
    var letters = group.letters;
    waveAngle += waveStep;
    for (var i = 0; i < letters.length; i++) {
        letters[i]._y = letters[i].homeY - waveHeight * Math.sin(waveAngle - letters[i].wave);
    }
    if (phase == "in") {
        group._alpha = 100 * easeInOutSine(t);
    } else if (phase == "hold") {
        group._alpha = 100;
    } else {
        group._alpha = 100 * (1 - easeInOutSine(t));
    }
}
