// The tree clip: builds the rows and their dotted lines once the generator's arrays exist (they
// are set when the variableholder clip loads, after this clip) and answers the rows' mouse
// events; the lines are drawn again whenever a box opens or closes.
#include "menutree.as"
#include "menurows.as"

stageWidth = menuNumber("{width}", 220, 1, 10000);
margin = 4;
rowsStyle = {fontSize: menuNumber("{fontsize}", 12, 1, 200), rowHeight: menuNumber("{rowheight}", 18, 4, 500),
             indent: menuNumber("{indent}", 16, 0, 500), iconWidth: 20,
             textColors: [Number("{textcolor}"), Number("{hovertextcolor}"), Number("{hovertextcolor}"),
                          Number("{textcolor}")],
             faceColors: [0, Number("{hovercolor}"), Number("{pressedcolor}"), 0],
             showFace: [false, true, true, false], folderColor: Number("{boxcolor}"), slide: false, lines: true};
rowsStyle.rowHeight = Math.max(rowsStyle.rowHeight, Math.ceil(rowsStyle.fontSize * 1.3), 14);
lineColor = Number("{linecolor}");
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
