// Entry of the editor program: an optional first argument names the system folder, taken
// exactly as given (it is expected to end with a path separator).

#include <memory>

#include <QApplication>
#include <QStyleFactory>

#include "flash/util/ProcessHeap.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "shell/kvfonts.h"
#include "shell/velumo.h"

int main(int argc, char** argv) {
    flash::keepHeapBetweenMovies();
    QApplication display(argc, argv);
    // One style everywhere: the windows place their controls at fixed pixel positions.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    kvinstallfonts();

    const QStringList arguments = QCoreApplication::arguments();
    auto main = arguments.size() > 1 ? std::make_unique<velumo>(localpath(arguments[1])) : std::make_unique<velumo>();
    main->open();
    return display.exec();
}
