// The message loop: shows the messages one after the other, each in three phases, "in" (it
// arrives), "hold" (it rests, the pause the user chose) and "out" (it leaves), then the next,
// and starts again after the last.
//
// The including clip defines
//     loopMessage(text, index)  builds what shows the message, index its place in the array
//                               (blank messages count, so that parallel arrays stay paired);
//     loopDraw(phase, t)        draws the current phase, t going from 0 to 1 within it;
// sets loopInFrames, loopHoldFrames and loopOutFrames (a length of 0 skips that phase), may set
// loopInstant (true: every message arrives and leaves at once, as speed 0 asks) and calls
// loopStep() once a frame (its enterFrame event). The messages come from the array "messages"
// the generator gives the variableholder clip (a message that is only blanks is skipped), unless
// the clip hands its own list to loopStart first.

loopList = undefined;
loopPlaces = undefined;
loopIndex = -1;
loopPhase = "";
loopFrame = 0;
loopInstant = false;

// The array's texts that hold more than blanks; loopPlaces gets their places in the array.
function loopReadMessages(list) {
    var kept = new Array();
    loopPlaces = new Array();
    if (list == undefined) {
        return kept;
    }
    for (var i = 0; i < list.length; i++) {
        var text = String(list[i]);
        for (var j = 0; j < text.length; j++) {
            if (text.charAt(j) != " ") {
                kept.push(text);
                loopPlaces.push(i);
                break;
            }
        }
    }
    return kept;
}

// Frames for a phase that lasts `frames` at the middle speed 5; speed 10 takes half as long,
// speed 1 five times as long.
function loopSpeedFrames(frames, speed) {
    if (isNaN(speed) || speed < 1) {
        speed = 1;
    }
    return Math.max(1, Math.round(frames * 5 / speed));
}

// Frames of a pause given in seconds.
function loopPauseFrames(seconds, rate) {
    if (isNaN(seconds) || seconds < 0) {
        seconds = 0;
    }
    return Math.round(seconds * rate);
}

function loopPhaseLength(phase) {
    if (loopInstant && phase != "hold") {
        return 0;
    }
    if (phase == "in") {
        return loopInFrames;
    }
    if (phase == "hold") {
        // A message that comes and goes at once rests a second at least: without a pause it
        // would be gone in the frame it came, and the movie would show nothing.
        return loopInstant ? Math.max(30, loopHoldFrames) : loopHoldFrames;
    }
    return loopOutFrames;
}

function loopNextMessage() {
    loopIndex = (loopIndex + 1) % loopList.length;
    loopPhase = "in";
    loopFrame = 0;
    loopMessage(loopList[loopIndex], loopPlaces[loopIndex]);
}

// Starts the loop with the given messages (loopPlaces holds their places).
function loopStart(list) {
    loopList = list;
    loopIndex = -1;
    if (loopList.length > 0) {
        loopNextMessage();
    }
}

function loopStep() {
    if (loopList == undefined) {
        loopStart(loopReadMessages(_root.variableholder.messages));
    }
    if (loopList.length == 0) {
        return;
    }
    var length = loopPhaseLength(loopPhase);
    // A skipped phase passes on at once, so that its end is still drawn.
    while (length <= 0) {
        loopDraw(loopPhase, 1);
        if (!loopAdvance()) {
            return;
        }
        length = loopPhaseLength(loopPhase);
    }
    loopFrame++;
    loopDraw(loopPhase, Math.min(1, loopFrame / length));
    if (loopFrame >= length) {
        loopAdvance();
    }
}

// To the next phase; false when that started a new message (drawn from the next frame on).
function loopAdvance() {
    loopFrame = 0;
    if (loopPhase == "in") {
        loopPhase = "hold";
        return true;
    }
    if (loopPhase == "hold") {
        loopPhase = "out";
        return true;
    }
    loopNextMessage();
    return false;
}
