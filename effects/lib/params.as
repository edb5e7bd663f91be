// The effect's parameters as numbers. Every value reaches the script as text, and effect data
// also comes from files that users open and e-mail, so a value may be empty, no number at all, or
// far outside what the effect can show. One rule for every effect, as the help pages say:
//   empty, or no number      the parameter's default (the value of the effect's default project);
//   below or above its range the nearer end of the range;
//   a colour that is no colour (not a whole number from 0 to 0xFFFFFF) its default colour.

// True when the text holds something besides blanks.
function paramGiven(text) {
    var s = String(text);
    for (var i = 0; i < s.length; i++) {
        var c = s.charAt(i);
        if (c != " " && c != "\t" && c != "\r" && c != "\n") {
            return true;
        }
    }
    return false;
}

// A number parameter held within [low, high].
function paramNumber(text, fallback, low, high) {
    if (!paramGiven(text)) {
        return fallback;
    }
    var n = Number(text);
    if (isNaN(n)) {
        return fallback;
    }
    return Math.min(high, Math.max(low, n));
}

// A whole number held within [low, high].
function paramWhole(text, fallback, low, high) {
    return Math.round(paramNumber(text, fallback, low, high));
}

// A colour parameter (the effect data writes it in decimal) as 0xRRGGBB.
function paramColour(text, fallback) {
    if (!paramGiven(text)) {
        return fallback;
    }
    var n = Number(text);
    if (isNaN(n) || n < 0 || n > 0xFFFFFF || n != Math.floor(n)) {
        return fallback;
    }
    return n;
}

// The sound a file parameter names, attached from the movie's library, where the generator puts
// it under the parameter's name; null when none is named or the movie does not hold it (the
// file was missing when the movie was made, as with effect data opened away from its sounds):
// the player warns of every start of a sound that is not there, once a second for a clock.
function paramSound(text, owner, name) {
    if (!paramGiven(text)) {
        return null;
    }
    var sound = new Sound(owner);
    sound.attachSound(name);
    if (!(sound.duration > 0)) {
        return null;
    }
    return sound;
}

// One number of a list the user writes (a chart's values, one to a line): NaN for an empty item
// or one that is no number, which the effect shows as such; otherwise held within [low, high], so
// that "1e999" draws no bar to infinity.
function paramListNumber(text, low, high) {
    if (!paramGiven(text)) {
        return NaN;
    }
    var n = Number(text);
    if (isNaN(n)) {
        return NaN;
    }
    return Math.min(high, Math.max(low, n));
}
