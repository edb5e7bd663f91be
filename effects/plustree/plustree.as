// The tree clip: builds the rows and their dotted lines once the generator's arrays exist (they
// are set when the variableholder clip loads, after this clip) and answers the rows' mouse
// events; the lines are drawn again whenever a box opens or closes.
#include "params.as"
#include "menutree.as"
#include "menurows.as"

stageWidth = paramNumber("{width}", 220, 1, 10000);
margin = 4;
rowsStyle = {fontSize: paramNumber("{fontsize}", 12, 1, 200), rowHeight: paramNumber("{rowheight}", 18, 4, 500),
             indent: paramNumber("{indent}", 16, 0, 500), iconWidth: 20,
             textColors: [paramColour("{textcolor}", 0x1e1e1e), paramColour("{hovertextcolor}", 0xffffff),
                          paramColour("{hovertextcolor}", 0xffffff),
                          paramColour("{textcolor}", 0x1e1e1e)],
             faceColors: [0, paramColour("{hovercolor}", 0x316ac5), paramColour("{pressedcolor}", 0x1d4a8f), 0],
             showFace: [false, true, true, false], folderColor: paramColour("{boxcolor}", 0xffffff),
                        slide: false, lines: true};
rowsStyle.rowHeight = Math.max(rowsStyle.rowHeight, Math.max(menuLineHeight(rowsStyle.fontSize), 14));
lineColor = paramColour("{linecolor}", 0x8a8a8a);
built = false;

function step() {
    if (!built) {
        built = true;
        _x = margin;
        _y = margin;
        menuRowsBuild(this, menuReadTree(), stageWidth - 2 * margin);
        tintLines();
    }
}

// The lines are drawn white; every row's lines take the line colour.
function tintLines() {
    for (var i = 0; i < rows.length; i++) {
        menuTint(rows[i].lines, lineColor);
    }
}

function entryEvent(row, what) {
    menuRowsEvent(this, row, what);
    if (what == "click") {
        tintLines();
    }
}
