// The tree clip: builds the rows once the generator's arrays exist (they are set when the
// variableholder clip loads, after this clip) and answers their mouse events.
#include "params.as"
#include "menutree.as"
#include "menurows.as"

stageWidth = paramNumber("{width}", 220, 1, 10000);
margin = 6;
rowsStyle = {fontSize: paramNumber("{fontsize}", 13, 1, 200), rowHeight: paramNumber("{rowheight}", 22, 4, 500),
             indent: paramNumber("{indent}", 18, 0, 500), iconWidth: 22,
             textColors: [paramColour("{textcolor}", 0x22303f), paramColour("{hovertextcolor}", 0x0b3d91),
                          paramColour("{hovertextcolor}", 0x0b3d91),
                          paramColour("{opentextcolor}", 0x0b3d91)],
             faceColors: [0, paramColour("{hovercolor}", 0xdde8f6), paramColour("{pressedcolor}", 0xbcd0ec), 0],
             showFace: [false, true, true, false], folderColor: paramColour("{foldercolor}", 0xf2c14e),
                        pageColor: 0xffffff,
             slide: false};
rowsStyle.rowHeight = Math.max(rowsStyle.rowHeight, Math.max(menuLineHeight(rowsStyle.fontSize) + 2, 18));
built = false;

function step() {
    if (!built) {
        built = true;
        _x = margin;
        _y = margin;
        menuRowsBuild(this, menuReadTree(), stageWidth - 2 * margin);
    }
}

function entryEvent(row, what) {
    menuRowsEvent(this, row, what);
}
