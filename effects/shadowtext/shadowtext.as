// The shadowed message, centred on the stage. A glow, the light, sweeps from one side of the
// stage to the other and back; every letter's shadow lies away from it, further the further the
// letter is from the light, and a little below. The shadow is soft: several copies of the
// message in the shadow colour, faint and spread over a small circle. A message fades in,
// rests for the pause and fades out.
#include "easing.as"
#include "letters.as"
#include "messageloop.as"

stageWidth = numberValue("{width}", 550, 1, 4000);
stageHeight = numberValue("{height}", 120, 1, 4000);
fontSize = numberValue("{fontsize}", 44, 4, 400);
letterBaseSize = fontSize;
shadowColor = colorValue("{shadowcolor}", 0x3a3020);
lightColor = colorValue("{lightcolor}", 0xfff3c0);
softness = numberValue("{softness}", 4, 0, 20);
shadowDistance = numberValue("{shadowdistance}", 6, 0, 100);
speed = numberValue("{speed}", 5, 1, 10);
loopInFrames = loopSpeedFrames(20, speed);
loopHoldFrames = loopPauseFrames(numberValue("{pause}", 4, 0, 600), 30);
loopOutFrames = loopSpeedFrames(20, speed);
// One sweep across the stage and back every 4 seconds at speed 5.
lightStep = Math.PI * 2 / 120 * speed / 5;
lightAngle = -Math.PI / 2;
copies = 6;
host = this;
_x = stageWidth / 2;
_y = stageHeight / 2;
host.attachMovie("Light", "light", 1);
host.light._width = host.light._height = stageHeight * 2.2;
tintClip(host.light, lightColor);
host.light._alpha = 60;

function loopMessage(text, index) {
    for (var k = 0; k < copies; k++) {
        var shadow = makeLetterGroup(host, "shadow" + k, 10 + k, text, fontSize, stageWidth - 40);
        tintClip(shadow, shadowColor);
        // The copies lie on a circle of the softness's radius.
        shadow.dx = Math.cos(k / copies * Math.PI * 2) * softness;
        shadow.dy = Math.sin(k / copies * Math.PI * 2) * softness;
    }
    makeLetterGroup(host, "line", 20, text, fontSize, stageWidth - 40);
    loopDraw("in", 0);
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
    for (var k = 0; k < copies; k++) {
        var shadow = host["shadow" + k];
        // Together the faint copies make a shadow of about 90 percent at its core.
        shadow._alpha = alpha * 0.35;
        var letters = shadow.letters;
        for (var i = 0; i < letters.length; i++) {
            var letter = letters[i];
            letter._x = letter.homeX + (letter.homeX - lightX) * shadowDistance / 200 + shadow.dx;
            letter._y = letter.homeY + shadowDistance + shadow.dy;
        }
    }
}
