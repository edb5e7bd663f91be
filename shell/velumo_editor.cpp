// The effect editor in the main window's right column.

#include <QMainWindow>
#include <QLabel>
#include <QScrollArea>

#include "editor/kvgenerationdriver.h"
#include "editor/kvvelumoconfiguration.h"
#include "shell/velumo.h"

void velumo::createEditor() {
    // The editor has a fixed size; in a smaller window the scroll area keeps every control
    // reachable. At the usual size the area shows it whole, without scroll bars.
    auto* area = new QScrollArea(mainrightpanel);
    area->setObjectName("editorscrollarea");
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    area->setGeometry(mainrightpanel->rect());
    auto* holder = new QWidget();
    holder->setObjectName("editorholder");
    holder->resize(3 + kvvelumoconfiguration::editorwidth, kvvelumoconfiguration::editorheight);
    conf = new kvvelumoconfiguration2(holder, 0, font, font1, font2, font3, imtestap, imhelp, imlog, shell, this);
    conf->setObjectName("conf");
    // "Create Applet" generates in this process; the driver keeps nothing between generations.
    static kvlocalgenerationdriver generationdriver;
    conf->setGenerationDriver(&generationdriver);
    conf->setGeometry(3, 0, kvvelumoconfiguration::editorwidth, kvvelumoconfiguration::editorheight);
    conf->hide();
    area->setWidget(holder);
    area->show();
    // The placeholder text stays readable above the area until a project hides it.
    if (innermessagelabel) innermessagelabel->raise();
    editorscrollarea = area;
}

void velumo::passFontListToEditor() {
    if (conf) conf->updateAllFileLists(fontlist);
}
