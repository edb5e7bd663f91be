// The effect editor in the main window's right column.

#include <QMainWindow>

#include "editor/kvgenerationdriver.h"
#include "editor/kvvelumoconfiguration.h"
#include "shell/velumo.h"

void velumo::createEditor() {
    conf = new kvvelumoconfiguration2(mainrightpanel, 0, font, font1, font2, font3, imtestap, imhelp, imlog, shell,
                                      this);
    conf->setObjectName("conf");
    // "Create Applet" generates in this process; the driver keeps nothing between generations.
    static kvlocalgenerationdriver generationdriver;
    conf->setGenerationDriver(&generationdriver);
    conf->setGeometry(3, 0, 640, 460);
    conf->hide();
}

void velumo::passFontListToEditor() {
    if (conf) conf->updateAllFileLists(fontlist);
}
