// The shadowed message, centred on the stage. A glow, the light, sweeps from one side of the
// stage to the other and back; every letter's shadow lies away from it, further the further the
// letter is from the light, and a little below. The shadow is soft: faint copies of the message
// spread over a disc round the shadow's place, fainter outwards, so its edge fades out over the
// softness instead of showing the copies' own edges. The copies are drawn once, as pictures (see
// the template's ShadowHolder); the shadow then only moves and fades. A message fades in, rests
// for the pause and fades out; at speed 0 the light stands over the middle and every message
// comes and goes at once.
#include "params.as"
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = paramNumber("{width}", 550, 1, 4000);
stageHeight = paramNumber("{height}", 120, 1, 4000);
fontSize = paramNumber("{fontsize}", 44, 4, 400);
letterBaseSize = fontSize;
shadowColor = paramColour("{shadowcolor}", 0x3a3020);
lightColor = paramColour("{lightcolor}", 0xfff3c0);
softness = paramNumber("{softness}", 4, 0, 20);
shadowDistance = paramNumber("{shadowdistance}", 6, 0, 100);
speed = paramNumber("{speed}", 5, 0, 10);
loopInstant = speed == 0;
loopInFrames = loopSpeedFrames(20, speed);
loopHoldFrames = loopPauseFrames(paramNumber("{pause}", 4, 0, 600), 30);
loopOutFrames = loopSpeedFrames(20, speed);
// One sweep across the stage and back every 4 seconds at speed 5.
lightStep = Math.PI * 2 / 120 * speed / 5;
lightAngle = speed == 0 ? 0 : -Math.PI / 2;
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;
host.attachMovie("Light", "light", 1);
host.light._width = host.light._height = stageHeight * 2.2;
tintClip(host.light, lightColor);
host.light._alpha = 60;

// The shadow's copies: one in the middle and the others spread evenly over a disc of the
// softness's radius, each at the golden angle from the last and the next a little further out,
// so that the copies form no rings or rows whose edges line up into streaks. A copy at distance
// d weighs exp(-2 (d / radius)^2) of the middle, a blur's fall. Each copy's edge is a faint step
// in the shadow: about 1.5 pixels apart the steps melt into one slope, and one alpha for all
// brings the stacked copies to about 90 percent at the shadow's core. Copies cost their letters
// once each (they are drawn once, as pictures), so a long message at a large softness gets
// fewer of them than that spacing asks (shadowLetterBudget letters in all): 2.5 pixels apart or
// more, no copy is stronger than shadowStep, a step too faint to see as an edge; such a wide
// shadow is lighter, as a real blur of thin letters is.
shadowLetterBudget = 9600;
shadowMostCopies = 240;
shadowStep = 0.02;
function shadowLayout(radius, letters) {
    copyX = [0];
    copyY = [0];
    var weights = [1];
    var count = Math.min(shadowMostCopies, Math.ceil(Math.PI * radius * radius / 2.25) + 1);
    count = Math.max(1, Math.min(count, Math.floor(shadowLetterBudget / Math.max(1, letters))));
    for (var i = 1; i < count; i++) {
        var d = radius * Math.sqrt((i - 0.5) / (count - 1));
        var angle = i * 2.39996323;
        copyX.push(Math.cos(angle) * d);
        copyY.push(Math.sin(angle) * d);
        weights.push(Math.exp(-2 * (d / radius) * (d / radius)));
    }
    // Halving search for the alpha whose stack lets 10 percent of the background through.
    var low = 0, high = 1;
    for (var step = 0; step < 20; step++) {
        var a = (low + high) / 2;
        var through = 1;
        for (var i = 0; i < weights.length; i++) {
            through *= 1 - a * weights[i];
        }
        if (through > 0.1) {
            low = a;
        } else {
            high = a;
        }
    }
    // Copies further apart than 1.5 pixels: each step fainter, down to shadowStep 2.5 pixels apart.
    var spacing = count > 1 ? Math.sqrt(Math.PI * radius * radius / count) : 0;
    var apart = Math.min(1, Math.max(0, spacing - 1.5));
    if (apart > 0) {
        high = Math.min(high, 0.1 + (shadowStep - 0.1) * apart);
    }
    copyAlpha = new Array();
    for (var i = 0; i < weights.length; i++) {
        copyAlpha.push(100 * high * weights[i]);
    }
}
// The shadow's copies go into shadowGroups clips of the ShadowHolder, one group made a frame
// while the message fades in, so no frame draws every copy's letters.
shadowGroups = 16;

// The message and every copy of its shadow are drawn as a few wide runs of letters each, not a
// clip per letter: the player draws every text clip on its own, at a cost of many letters, and
// a copy per letter cost most of a frame. The letters stand still in their row, so a run keeps
// their places (the row of letter clips, hidden, lays them out). In a shadow every place lies
// (1 + swing) as far from the middle as the letter's, which stretching the run by (1 + swing)
// gives, and the light's pull is the same for all, which moving the copy gives.
shadowSwing = shadowDistance / 200;
// The most of a run in the letter clip's own pixels: its field is 600 wide.
runWidth = 560;
function makeRuns(parent, name, depth, row, stretch) {
    parent.attachMovie("Group", name, depth);
    var group = parent[name];
    var letters = row.letters;
    var i = 0;
    var runs = 0;
    while (i < letters.length) {
        var first = letters[i];
        var start = i;
        var text = "";
        var own = 0;
        // A run goes on along one line while it fits its field. One that does not is cut after
        // its last blank, so that where the player lays out its letters a little narrower or
        // wider than the row, the difference falls between words.
        var cut = -1;
        var cutOwn = 0;
        var cutText = "";
        while (i < letters.length && letters[i].homeY == first.homeY) {
            var w = letters[i].w / (letters[i].homeScale / 100);
            if (own + w > runWidth && text.length > 0) {
                if (cut > start) {
                    i = cut;
                    own = cutOwn;
                    text = cutText;
                }
                break;
            }
            var letter = row.text.charAt(letters[i].index);
            text += letter;
            own += w;
            i++;
            if (letter == " ") {
                cut = i;
                cutOwn = own;
                cutText = text;
            }
        }
        group.attachMovie("Letter", "r" + runs, runs + 1);
        var run = group["r" + runs];
        runs++;
        run.box.t = text;
        letterFitBox(run, own);
        run.box._x = -2;
        run.box._y = -(2 + letterBaseSize * 0.55);
        run._x = (first.homeX - first.w / 2) * (1 + stretch);
        run._y = first.homeY;
        run._xscale = first.homeScale * (1 + stretch);
        run._yscale = first.homeScale;
    }
    return group;
}

function loopMessage(text, index) {
    // A long message is broken into lines that leave room for the shadow below them (the
    // shadow's runs follow the same lines); where the shadow leaves none it is only made smaller.
    var room = stageHeight - 10 - 2 * (shadowDistance + softness);
    var row = makeLetterGroup(host, "row", 99, text, fontSize, stageWidth - 40, Math.max(0, room));
    row.text = text;
    row._visible = false;
    var letters = 0;
    for (var i = 0; i < text.length; i++) {
        letters += text.charAt(i) == " " ? 0 : 1;
    }
    shadowLayout(softness, letters);
    host.attachMovie("ShadowHolder", "shadow", 10);
    tintClip(host.shadow, shadowColor);
    shadowMade = 0;
    if (loopInstant) {
        while (shadowMade < shadowGroups) {
            makeShadowGroup();
        }
    }
    makeRuns(host, "line", 100, row, 0);
    loopDraw("in", 0);
}

// The next group of the shadow's copies: every shadowGroups-th copy from the group's number on.
function makeShadowGroup() {
    var group = host.shadow.copies["g" + shadowMade];
    for (var k = shadowMade; k < copyX.length; k += shadowGroups) {
        var copy = makeRuns(group, "c" + k, k + 1, host.row, shadowSwing);
        copy._x = copyX[k];
        copy._y = copyY[k];
        copy._alpha = copyAlpha[k];
    }
    shadowMade++;
}

function loopDraw(phase, t) {
    lightAngle += lightStep;
    var lightX = Math.sin(lightAngle) * stageWidth / 2;
    host.light._x = lightX;
    host.light._y = -stageHeight * 0.3;
    var alpha = 100;
    if (phase == "in") {
        alpha = 100 * easeInOutSine(t);
    } else if (phase == "out") {
        alpha = 100 * (1 - easeInOutSine(t));
    }
    host.line._alpha = alpha;
    if (shadowMade < shadowGroups) {
        makeShadowGroup();
    }
    host.shadow._alpha = alpha;
    host.shadow._x = -lightX * shadowSwing;
    host.shadow._y = shadowDistance;
}
