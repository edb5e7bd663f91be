// The typewriter, centred on the stage: the letters of a message appear one at a time with the
// cursor after the last one (and the key sound, when there is one), the cursor blinks while the
// message rests, then the letters go again from the end, three times as fast.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 100, 1, 4000);
fontSize = paramNumber("{fontsize}", 30, 4, 400);
letterBaseSize = fontSize;
textColor = paramColour("{textcolor}", 0x202020);
cursorColor = paramColour("{cursorcolor}", 0xcc3300);
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
// Frames per typed letter: 4 at the middle speed, about 7 letters a second.
letterFrames = loopSpeedFrames(4, speed);
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 2, 0, 600), 30);
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;
shown = 0;
keySound = paramSound("{keysound}", this, "keysound");
hasSound = keySound != null;

function loopMessage(text, index) {
    // A long message is broken into lines that fit the height; the cursor follows the line.
    var group = makeLetterGroup(host, "line", 1, text, fontSize, stageWidth - 20 - fontSize, stageHeight - 10);
    // The row moves left by half the cursor's width, so that row and cursor stay centred.
    group._x = -fontSize * 0.2;
    loopInFrames = Math.max(1, group.letters.length * letterFrames);
    loopOutFrames = Math.max(1, Math.ceil(group.letters.length * letterFrames / 3));
    host.attachMovie("Cursor", "cursor", 2);
    host.cursor._width = Math.max(2, fontSize * 0.08 * group.rowScale);
    host.cursor._height = fontSize * 1.05 * group.rowScale;
    cursorDrop = -fontSize * 0.55 * group.rowScale;
    tintClip(host.cursor, cursorColor);
    shown = -1;
    showLetters(0);
}

// Shows the first count letters and puts the cursor after them.
function showLetters(count) {
    var group = host.line;
    var letters = group.letters;
    // Typed letters stand still: the runs of the row show them, each the typed part of its
    // letters, a field per line instead of one per letter. The letters stay hidden; they give
    // the cursor its place.
    letterRest(group, true);
    for (var i = 0; i < group.runs.length; i++) {
        var run = group.runs[i];
        if (run.full == undefined) {
            run.full = run.box.t;
        }
        var typed = Math.max(0, Math.min(run.full.length, count - run.index));
        if (typed != run.typed) {
            run.typed = typed;
            run.box.t = run.full.substr(0, typed);
            run._visible = typed > 0 && !run.blank;
        }
    }
    // Before the first letter, or after the last one typed, on its line.
    var x = -group.rowWidth / 2;
    var y = 0;
    if (count > 0) {
        var last = letters[count - 1];
        x = last.homeX + last.w / 2;
        y = last.homeY;
    } else if (letters.length > 0) {
        x = letters[0].homeX - letters[0].w / 2;
        y = letters[0].homeY;
    }
    host.cursor._x = group._x + x + fontSize * 0.05;
    host.cursor._y = group._y + y + cursorDrop;
    if (count > shown && shown >= 0 && hasSound && letters[count - 1].box.t != " ") {
        keySound.start();
    }
    shown = count;
}

function loopDraw(phase, t) {
    var letters = host.line.letters;
    if (phase == "in") {
        showLetters(Math.min(letters.length, Math.floor(t * letters.length + 0.999)));
        host.cursor._visible = true;
    } else if (phase == "hold") {
        // On for half a second, off for half a second.
        host.cursor._visible = Math.floor(loopFrame / 15) % 2 == 0;
    } else {
        showLetters(Math.round((1 - t) * letters.length));
        host.cursor._visible = true;
    }
}
