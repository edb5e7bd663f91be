// The board clip: lays out the cards for the pictures the generator placed in the moviearea
// (cards0, cards1, ...), deals them and keeps the game: turning, matching, counting, finishing.
#include "params.as"
stageWidth = paramNumber("{width}", 400, 1, 10000);
stageHeight = paramNumber("{height}", 420, 1, 10000);
showFrames = Math.max(1, paramNumber("{showtime}", 30, 0, 100000));
movesText = "{movestext}";
timeText = "{timetext}";
textColour = paramColour("{textcolor}", 0xffffff);
new Color(statusline).setRGB(textColour);
new Color(finish.text).setRGB(textColour);
new Color(finish.caption).setRGB(paramColour("{buttontextcolor}", 0x1b2631));
new Color(finish.button).setRGB(paramColour("{buttoncolor}", 0xf39c12));
finish.text.message = "{winmessage}";
finish.caption.label = "{restartlabel}";
finish._visible = false;

// Each picture twice: the generator's clip and a copy of it.
pictures = new Array();
while (_root.moviearea["cards" + pictures.length] != undefined) {
    pictures.push(_root.moviearea["cards" + pictures.length]);
}
pairs = pictures.length;
count = pairs * 2;
faces = new Array();
for (var i = 0; i < pairs; i++) {
    faces[i * 2] = pictures[i];
    faces[i * 2 + 1] = pictures[i].duplicateMovieClip("copy" + i, 1000 + i);
    if (faces[i * 2 + 1] == undefined) {
        faces[i * 2 + 1] = _root.moviearea["copy" + i];
    }
}

// The grid: about as many columns as rows, the cards as large as the stage allows.
columns = Math.max(1, Math.ceil(Math.sqrt(count)));
rows = Math.max(1, Math.ceil(count / columns));
statusHeight = 34;
cell = Math.floor(Math.min((stageWidth - 16) / columns, (stageHeight - statusHeight - 12) / rows));
cardSize = Math.max(4, cell - Math.max(4, Math.round(cell * 0.08)));
gridLeft = Math.round((stageWidth - cell * columns) / 2);
gridTop = Math.round((stageHeight - statusHeight - cell * rows) / 2);
statusline._x = stageWidth / 2;
statusline._y = stageHeight - statusHeight / 2 - 2;
finish._x = stageWidth / 2;
finish._y = (stageHeight - statusHeight) / 2;
finish.text._y = -28;
finish.button._y = finish.caption._y = 30;
finish.button._yscale = 36;

// About how wide a text is in the texts' font at 16 pixels (Liberation Sans: narrow letters,
// wide capitals and m and w, the others in between); a little more rather than less.
function labelWidth(text) {
    var total = 0;
    for (var i = 0; i < text.length; i++) {
        var c = text.charAt(i);
        if ("iljtfrI.,;:'!| ".indexOf(c) >= 0) {
            total += 5;
        } else if (c == "m" || c == "w" || c == "M" || c == "W" || c.toUpperCase() == c && c.toLowerCase() != c) {
            total += 12.5;
        } else {
            total += 9.5;
        }
    }
    return total;
}

// The restart button as wide as its label needs (140 pixels at least), the panel round it as
// wide as the button and the message need, both within the stage; a label or message still
// too long for that is made smaller until it fits the button or the panel.
function fitFinish(message, label) {
    var room = Math.max(40, stageWidth - 20);
    var text = labelWidth(label);
    var said = labelWidth(message) * 22 / 16;
    var button = Math.min(room - 20, Math.max(140, text + 28));
    var panel = Math.min(room, Math.max(360, Math.max(button + 40, said + 30)));
    finish.button._xscale = button;
    finish.panel._xscale = panel;
    finish.panel._yscale = 130;
    var scale = Math.min(1, (button - 16) / Math.max(1, text));
    finish.caption._xscale = finish.caption._yscale = scale * 100;
    scale = Math.min(1, (panel - 20) / Math.max(1, said));
    finish.text._xscale = finish.text._yscale = scale * 100;
}
fitFinish(finish.text.message, finish.caption.label);

backs = new Array();
fronts = new Array();
fullScale = new Array();
for (var i = 0; i < count; i++) {
    _root.fronts.attachMovie("CardFront", "front" + i, i + 1);
    fronts[i] = _root.fronts["front" + i];
    fronts[i]._xscale = fronts[i]._yscale = cardSize;
    new Color(fronts[i]).setRGB(paramColour("{cardcolor}", 0xffffff));
    attachMovie("CardBack", "back" + i, 10 + i);
    backs[i] = this["back" + i];
    backs[i]._xscale = backs[i]._yscale = cardSize;
    new Color(backs[i].fill).setRGB(paramColour("{backcolor}", 0xc0392b));
    // The picture fits inside the card's white edge.
    var face = faces[i];
    face._xscale = face._yscale = 100;
    var longest = Math.max(face._width, face._height);
    fullScale[i] = longest > 0 ? (cardSize - 10) / longest * 100 : 100;
}

// Card states: 0 face down, 1 turning up, 2 open, 3 turning down, 4 found.
turnFrames = 8;
function deal() {
    place = new Array();
    for (var i = 0; i < count; i++) {
        place[i] = i;
    }
    for (var i = count - 1; i > 0; i--) {
        var j = Math.floor(Math.random() * (i + 1));
        var t = place[i];
        place[i] = place[j];
        place[j] = t;
    }
    state = new Array();
    phase = new Array();
    for (var slot = 0; slot < count; slot++) {
        var card = place[slot];
        // A last row that is not full stands in the middle, under the full ones.
        var row = Math.floor(slot / columns);
        var inRow = Math.min(columns, count - row * columns);
        var x = gridLeft + cell * (columns - inRow) / 2 + cell * (slot % columns) + cell / 2;
        var y = gridTop + cell * row + cell / 2;
        backs[card]._x = fronts[card]._x = faces[card]._x = x;
        backs[card]._y = fronts[card]._y = faces[card]._y = y;
        backs[card].index = card;
        state[card] = 0;
        phase[card] = 0;
        show(card, 0);
    }
    open = new Array();
    waiting = -1;
    moves = 0;
    found = 0;
    started = -1;
    finished = -1;
    finish._visible = false;
    showStatus();
}

// How far a card has turned: 0 face down, 1 face up (the back narrows, then the face widens).
function show(card, turned) {
    var back = Math.max(0, 1 - turned * 2);
    var front = Math.max(0, turned * 2 - 1);
    backs[card]._xscale = cardSize * back;
    backs[card]._visible = back > 0;
    fronts[card]._xscale = cardSize * Math.max(front, 0.001);
    fronts[card]._visible = front > 0;
    faces[card]._xscale = fullScale[card] * front;
    faces[card]._yscale = fullScale[card];
    faces[card]._visible = front > 0;
}

function pairOf(card) {
    return Math.floor(card / 2);
}

function pick(card) {
    if (state[card] != 0 || open.length >= 2 || finished >= 0) {
        return;
    }
    if (started < 0) {
        started = getTimer();
    }
    state[card] = 1;
    open.push(card);
    if (open.length == 2) {
        moves++;
        if (pairOf(open[0]) == pairOf(open[1])) {
            found++;
        }
        showStatus();
    }
}

function showStatus() {
    var seconds = started < 0 ? 0 : Math.floor(((finished >= 0 ? finished : getTimer()) - started) / 1000);
    var s = seconds % 60;
    statusline.status = movesText + ": " + moves + "     " + timeText + ": " + Math.floor(seconds / 60) + ":" +
                        (s < 10 ? "0" : "") + s;
}

function restart() {
    deal();
}

function step() {
    for (var i = 0; i < count; i++) {
        if (state[i] == 1 || state[i] == 3) {
            phase[i] = Math.min(turnFrames, phase[i] + 1);
            show(i, state[i] == 1 ? phase[i] / turnFrames : 1 - phase[i] / turnFrames);
            if (phase[i] >= turnFrames) {
                state[i] = state[i] == 1 ? 2 : 0;
                phase[i] = 0;
            }
        }
    }
    // Two open cards: a pair stays open; others turn back after the show time.
    if (open.length == 2 && state[open[0]] == 2 && state[open[1]] == 2) {
        if (pairOf(open[0]) == pairOf(open[1])) {
            state[open[0]] = state[open[1]] = 4;
            open = new Array();
            if (found == pairs) {
                finished = getTimer();
                finish._visible = true;
            }
        } else {
            if (waiting < 0) {
                waiting = showFrames;
            }
            waiting--;
            if (waiting <= 0) {
                state[open[0]] = state[open[1]] = 3;
                open = new Array();
                waiting = -1;
            }
        }
    }
    if (finished < 0) {
        showStatus();
    }
}

deal();
