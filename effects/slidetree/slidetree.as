// The tree clip: builds the bars once the generator's arrays exist (they are set when the
// variableholder clip loads, after this clip), glides them to their places in every frame and
// answers their mouse events.
#include "menutree.as"
#include "menurows.as"

stageWidth = menuNumber("{width}", 220, 1, 10000);
margin = 6;
rowsStyle = {fontSize: menuNumber("{fontsize}", 13, 1, 200), rowHeight: menuNumber("{rowheight}", 26, 4, 500),
             indent: menuNumber("{indent}", 14, 0, 500), iconWidth: 20, gap: 2,
             textColors: [Number("{textcolor}"), Number("{hovertextcolor}"), Number("{hovertextcolor}"),
                          Number("{opentextcolor}")],
             faceColors: [Number("{barcolor}"), Number("{hovercolor}"), Number("{pressedcolor}"), Number("{opencolor}")],
             subFaceColor: Number("{subbarcolor}"), showFace: [true, true, true, true],
             slide: true};
rowsStyle.rowHeight = Math.max(rowsStyle.rowHeight, Math.ceil(rowsStyle.fontSize * 1.3) + 4, 18);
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
