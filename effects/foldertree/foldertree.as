// The tree clip: builds the rows once the generator's arrays exist (they are set when the
// variableholder clip loads, after this clip) and answers their mouse events.
#include "menutree.as"
#include "menurows.as"

stageWidth = menuNumber("{width}", 220, 1, 10000);
margin = 6;
rowsStyle = {fontSize: menuNumber("{fontsize}", 13, 1, 200), rowHeight: menuNumber("{rowheight}", 22, 4, 500),
             indent: menuNumber("{indent}", 18, 0, 500), iconWidth: 22,
             textColors: [Number("{textcolor}"), Number("{hovertextcolor}"), Number("{hovertextcolor}"),
                          Number("{opentextcolor}")],
             faceColors: [0, Number("{hovercolor}"), Number("{pressedcolor}"), 0],
             showFace: [false, true, true, false], folderColor: Number("{foldercolor}"), pageColor: 0xffffff,
             slide: false};
rowsStyle.rowHeight = Math.max(rowsStyle.rowHeight, Math.ceil(rowsStyle.fontSize * 1.3) + 2, 18);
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
