// The tree clip: builds the bars once the generator's arrays exist (they are set when the
// variableholder clip loads, after this clip), glides them to their places in every frame and
// answers their mouse events.
#include "params.as"
#include "menutree.as"
#include "menurows.as"

stageWidth = paramNumber("{width}", 220, 1, 10000);
margin = 6;
rowsStyle = {fontSize: paramNumber("{fontsize}", 13, 1, 200), rowHeight: paramNumber("{rowheight}", 26, 4, 500),
             indent: paramNumber("{indent}", 14, 0, 500), iconWidth: 20, gap: 2,
             textColors: [paramColour("{textcolor}", 0xffffff), paramColour("{hovertextcolor}", 0xffffff),
                          paramColour("{hovertextcolor}", 0xffffff),
                          paramColour("{opentextcolor}", 0xffe08a)],
             faceColors: [paramColour("{barcolor}", 0x2e5c8a), paramColour("{hovercolor}", 0xe0803a),
                          paramColour("{pressedcolor}", 0xb35e22), paramColour("{opencolor}", 0x1d3f63)],
             subFaceColor: paramColour("{subbarcolor}", 0x5f86ad), showFace: [true, true, true, true],
             slide: true};
rowsStyle.rowHeight = Math.max(rowsStyle.rowHeight, Math.max(menuLineHeight(rowsStyle.fontSize) + 4, 18));
built = false;

function step() {
    if (!built) {
        built = true;
        _x = margin;
        _y = margin;
        menuRowsBuild(this, menuReadTree(), stageWidth - 2 * margin);
    }
    menuRowsStep(this);
}

function entryEvent(row, what) {
    menuRowsEvent(this, row, what);
}
