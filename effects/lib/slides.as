// The slide show: the images the generator placed in the moviearea (images0, images1, ...),
// each resting for the image time and then handed with the next one to the effect's
// transition, round and round; the caption of the image shown and a click that opens its link.
//
// The including clip includes letters.as before it (captions are fitted to the stage with the
// generator's alphabetwidths) and (see effects/README.md, "Slide shows", for the template it
// needs: the clips `caption` with `band` and `line`, and `link`) defines
//     slideTransition(from, to, t)  draws the change from one image to the next, t going from
//                                   0 to 1 (called with 0 first and with 1 last); `to` lies
//                                   above `from`, both visible at their rest look when it starts;
// and may define
//     slideBegin(from, to)          before a change (make copies, masks...),
//     slideEnd(from, to)            after it (remove them); `from` is hidden and put back to its
//                                   rest look by the show afterwards, `to` stays as left,
//     slideHold(clip, t)            while an image rests, t going from 0 to 1.
// It may set, before calling slideStart(): slideFit ("fit": the whole image, the background
// round it; "cover": the image fills the stage, its edges cut), slideRate (the movie's frames a
// second, 30). Then slideStart() once and slideStep() once a frame (its enterFrame event).
//
// What the effect can use: slideWidth, slideHeight (the stage), slideClips (the image clips in
// order, each centred on the stage with clip.slideScale its rest scale), slideCount, slideIndex
// (the image shown, or the one a change leaves), slideHoldFrames, slideChangeFrames,
// slideRest(clip), slideBaseDepth (the depth of images0; the others follow it, so an effect's
// own clips in the moviearea take depths from 5000 up).

slideWidth = paramNumber("{width}", 480, 1, 10000);
slideHeight = paramNumber("{height}", 320, 1, 10000);
if (slideFit == undefined) {
    slideFit = "fit";
}
if (slideRate == undefined) {
    slideRate = 30;
}
// The times of the effect's default project, for a time left empty.
if (slideImageDefault == undefined) {
    slideImageDefault = 3;
}
if (slideChangeDefault == undefined) {
    slideChangeDefault = 1.5;
}
slideBaseDepth = 10;
slideTarget = "{target}";

// A parameter's lines as the editor writes them for a script: the items each followed by "|".
function slideItems(text) {
    return String(text).split("|");
}

function slideTrim(text) {
    var s = text == undefined ? "" : String(text);
    var a = 0, b = s.length;
    while (a < b && s.charCodeAt(a) <= 32) {
        a++;
    }
    while (b > a && s.charCodeAt(b - 1) <= 32) {
        b--;
    }
    return s.substring(a, b);
}

// Seconds as frames (at most an hour); `least` frames at the least.
function slideFrames(seconds, fallback, least) {
    return Math.max(least, Math.round(paramNumber(seconds, fallback, 0, 3600) * slideRate));
}

function slideRest(clip) {
    clip._x = slideWidth / 2;
    clip._y = slideHeight / 2;
    clip._xscale = clip._yscale = clip.slideScale;
    clip._rotation = 0;
    clip._alpha = 100;
}

// `to` above `from`: the generator's clips keep their depths, so swap them where needed.
function slideOnTop(to, from) {
    if (to.slideDepth < from.slideDepth) {
        var d = to.slideDepth;
        to.swapDepths(from);
        to.slideDepth = from.slideDepth;
        from.slideDepth = d;
    }
}

function slideShowCaption(i) {
    caption._visible = slideCaptions[i] != "";
    slideCaptionText(i);
}

// A caption is fitted to the stage as the letter effects fit a message (letterFit): a caption
// too wide is shrunk and, below letterWrapShare of its size, broken into even lines no higher
// together than two lines of its size (smaller only where the lines need it); the band is as
// high as its lines. Each line is a copy of the template's caption line, whose field the
// generator gave the font; slideCaptionLines counts the copies made.
slideCaptionLines = 1;
function slideCaptionFit(text) {
    var margin = Math.min(10, slideWidth / 20);
    var fit = letterFit(text, slideCaptionSize, slideWidth - 2 * margin, 2 * slideCaptionSize * 1.2,
                        1990, true);
    fit.lines = letterFitLines(text, fit);
    return fit;
}

function slideCaptionText(i) {
    var fit = slideCaptionFits[i];
    var size = slideCaptionSize * fit.scale;
    var step = Math.round(size * 1.2);
    var bandHeight = Math.round(slideCaptionSize * 0.5 * fit.scale) + step * fit.lines.length;
    if (fit.lines.length == 1) {
        bandHeight = Math.round(slideCaptionSize * 1.7);
    }
    caption._y = slideHeight - bandHeight;
    caption.band._yscale = bandHeight;
    var top = Math.round((bandHeight - step * fit.lines.length) / 2 + (step - size * 1.15) / 2 - 2 * fit.scale);
    for (var k = 0; k < Math.max(slideCaptionLines, fit.lines.length); k++) {
        if (k >= slideCaptionLines) {
            caption.line.duplicateMovieClip("line" + k, 10 + k);
            slideCaptionLines = k + 1;
        }
        var line = k == 0 ? caption.line : caption["line" + k];
        line._visible = k < fit.lines.length;
        line.t = k < fit.lines.length ? fit.lines[k] : "";
        line._xscale = line._yscale = fit.scale * 100;
        line._y = top + k * step;
    }
}

function slideShowLink(i) {
    link._visible = slideLinks[i] != "";
}

// The link button's action.
function slideOpenLink() {
    var address = slideLinks[slideIndex];
    if (slideChange && slideFrame * 2 >= slideChangeFrames) {
        address = slideLinks[slideNext];
    }
    if (address != "" && address != undefined) {
        getURL(address, slideTarget == "" ? "_self" : slideTarget);
    }
}

function slideStart() {
    slideClips = new Array();
    slideCaptions = new Array();
    slideCaptionFits = new Array();
    slideLinks = new Array();
    // The size the generator gave the caption's field, and the advances of its letters.
    slideCaptionSize = paramNumber("{fontsize}", 12, 1, 400);
    letterBaseSize = slideCaptionSize;
    var captions = slideItems("{captions}");
    var links = slideItems("{links}");
    // An image that did not load leaves an empty clip: it is left out, its caption and link
    // with it, so the others keep theirs.
    for (var i = 0; _parent.moviearea["images" + i] != undefined; i++) {
        var clip = _parent.moviearea["images" + i];
        clip.slideDepth = slideBaseDepth + i;
        clip._visible = false;
        clip._xscale = clip._yscale = 100;
        var w = clip._width, h = clip._height;
        if (w > 0 && h > 0) {
            var sx = slideWidth / w, sy = slideHeight / h;
            clip.slideScale = (slideFit == "cover" ? Math.max(sx, sy) : Math.min(sx, sy)) * 100;
            slideRest(clip);
            slideCaptions.push(slideTrim(captions[i]));
            slideCaptionFits.push(slideCaptionFit(slideCaptions[slideCaptions.length - 1]));
            slideLinks.push(slideTrim(links[i]));
            slideClips.push(clip);
        }
    }
    slideCount = slideClips.length;
    slideHoldFrames = slideFrames("{imagetime}", slideImageDefault, 1);
    slideChangeFrames = slideFrames("{transitiontime}", slideChangeDefault, 1);
    slideIndex = 0;
    slideNext = 0;
    slideFrame = 0;
    slideChange = false;

    // The caption band across the bottom, as high as the text needs (slideCaptionText).
    caption._x = slideWidth / 2;
    caption.band._x = -slideWidth / 2;
    caption.band._y = 0;
    caption.band._xscale = slideWidth;
    caption.band._alpha = paramNumber("{bandopacity}", 60, 0, 100);
    new Color(caption.band).setRGB(paramColour("{bandcolor}", 0x000000));
    link._xscale = slideWidth;
    link._yscale = slideHeight;

    if (slideCount > 0) {
        slideClips[0]._visible = true;
        slideShowCaption(0);
        slideShowLink(0);
    } else {
        caption._visible = false;
        link._visible = false;
    }
}

function slideCaptionAlpha(alpha) {
    caption.line._alpha = alpha;
    for (var k = 1; k < slideCaptionLines; k++) {
        caption["line" + k]._alpha = alpha;
    }
}

function slideStep() {
    if (slideCount == 0) {
        return;
    }
    var clip = slideClips[slideIndex];
    if (!slideChange) {
        if (slideHold != undefined) {
            slideHold(clip, Math.min(1, slideFrame / slideHoldFrames));
        }
        // A single picture stays as its rest leaves it.
        slideFrame = Math.min(slideHoldFrames, slideFrame + 1);
        if (slideFrame < slideHoldFrames || slideCount < 2) {
            return;
        }
        // The change begins.
        slideNext = (slideIndex + 1) % slideCount;
        var to = slideClips[slideNext];
        slideRest(to);
        to._visible = true;
        slideOnTop(to, clip);
        slideChange = true;
        slideCaptionHalf = true;
        slideFrame = 0;
        if (slideBegin != undefined) {
            slideBegin(clip, to);
        }
        slideTransition(clip, to, 0);
        return;
    }
    var to = slideClips[slideNext];
    slideFrame++;
    var t = Math.min(1, slideFrame / slideChangeFrames);
    slideTransition(clip, to, t);
    // The caption's text fades out with the image leaving and in with the one arriving; its band
    // stays while both images have a caption, and fades with the one that has, so the text never
    // stands on the bare pictures.
    var half = slideFrame * 2 < slideChangeFrames;
    var leaving = slideCaptions[slideIndex] != "", arriving = slideCaptions[slideNext] != "";
    if (half != slideCaptionHalf) {
        slideCaptionHalf = half;
        slideCaptionText(half ? slideIndex : slideNext);
    }
    slideCaptionAlpha(Math.abs(1 - 2 * t) * 100);
    caption._visible = leaving || arriving;
    caption._alpha = leaving && arriving ? 100 : (leaving ? 1 - t : t) * 100;
    slideShowLink(half ? slideIndex : slideNext);
    if (t >= 1) {
        if (slideEnd != undefined) {
            slideEnd(clip, to);
        }
        clip._visible = false;
        slideRest(clip);
        slideShowCaption(slideNext);
        caption._alpha = 100;
        slideCaptionAlpha(100);
        slideIndex = slideNext;
        slideChange = false;
        slideFrame = 0;
    }
}
