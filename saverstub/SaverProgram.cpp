/*
 * Decides from the first argument and the program's own extension what this run does, and runs it:
 * uninstalling, the install wizard, the full saver, the configuration dialog or a preview inside
 * another program's window. Uninstalling comes before the guard-window check. The wizard, saver
 * and configuration modes build their forms on the stack and run the application's event loop
 * until quit; the preview runs its own waits and returns without it.
 */
#include "saverstub/SaverProgram.h"

#include <charconv>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <QWindow>

#include "flash/util/CaseFolding.h"
#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "saverstub/model/Common.h"
#include "saverstub/SaverSystem.h"
#include "saverstub/SimpleShockwaveFlash.h"
#include "saverstub/frmConfig.h"
#include "saverstub/frmInstallWizard.h"
#include "saverstub/frmOrvellaEngine.h"

namespace saverstub {

namespace {

std::string extensionOf(const std::string& path) {
    const std::string name = localpath(QFileInfo(qpath(path)).fileName());
    const size_t dot = name.rfind('.');
    // Taken from the file name only, so a dot in a folder name does not count: "/a.b/saver" gives
    // an empty text, "/x/S.SCR" gives ".SCR".
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Messages keep being handled while waiting; the wait checks `done` every 50 ms.
template <typename Done>
void waitWhileHandlingMessages(Done done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    // A negative limit waits until done; done is checked before the first round, so nothing waits
    // when it already holds.
    while (!done() && (limitMs < 0 || clock.elapsed() < limitMs)) {
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// A window that never shows is given up on after this long.
constexpr int kPreviewShowWaitMs = 10000;

}  // namespace

SaverMode chooseMode(const std::vector<std::string>& args, const std::string& programPath) {
    const std::string first = args.empty() ? std::string() : args[0];
    if (first == "/UNINSTALL") return SaverMode::Uninstall;
    // Exact match only, checked before the empty-argument case: "/install" in lower case ends as
    // Nothing, and an ".exe" program installs even when given "/S".
    if (first == "/INSTALL" || flash::asciiUpperCase(extensionOf(programPath)) == ".EXE") return SaverMode::Install;
    if (args.empty()) return SaverMode::Config;
    const std::string two = flash::asciiUpperCase(first.substr(0, 2));
    if (two == "/S") return SaverMode::Saver;
    // Only the whole "/A" in any case: "/a:12" matches none of the words below and ends as Nothing
    // too.
    if (flash::asciiUpperCase(first) == "/A") return SaverMode::Nothing;
    if (two == "/C") return SaverMode::Config;
    if (two == "/P") return SaverMode::Preview;
    return SaverMode::Nothing;
}

bool uninstall(const std::string& programPath, const Package& package, SaverSystem& system) {
    // A cancelled dialog returns before anything is removed.
    if (!platform::dialogs().warningOkCancel(nullptr, qtext(package.caption(UninstallCaption)),
                                             qtext(package.caption(UninstallText))))
        return false;
    system.deleteUninstallEntry(package.SaverName);
    // The program's own name as bytes: one that is no UTF-8 would not survive a trip through
    // QString, and the script must name the very file.
    const std::filesystem::path program = std::filesystem::absolute(std::filesystem::path(programPath));
    const std::string folder = program.parent_path().string() + "/";
    const std::string script = folder + system.uninstallScriptName(package.SaverName);
    {
        std::ofstream out(script, std::ios::binary | std::ios::trunc);
        out << system.uninstallScript(folder + program.filename().string(), system.desktopFolder(), package.SaverName);
    }
    system.runHidden(script);
    return true;
}

void runPreview(const std::string& handleText, const Package& package, SaverSystem& system) {
    std::uint64_t handle = 0;
    const auto r = std::from_chars(handleText.data(), handleText.data() + handleText.size(), handle);
    // Only a whole unsigned decimal number: an empty text, "-5" or "12x" returns without a window.
    if (r.ec != std::errc() || r.ptr != handleText.data() + handleText.size()) return;
    QWindow* host = system.previewWindow(handle);
    if (!host) return;
    const auto shown = [&] { return system.previewWindowShown(host, handle); };
    waitWhileHandlingMessages(shown, kPreviewShowWaitMs);
    if (!shown()) return;

    auto* flash = new TSimpleShockwaveFlash(nullptr, qpath(system.playerFolder()));
    // The movie first: the player's view changes the kind of native window the control needs,
    // and a window made again after being placed in the host would lose its place.
    if (!package.MovieFileName.empty() && QFileInfo::exists(qpath(package.MovieFileName)))
        flash->setMovie(qpath(package.MovieFileName));
    flash->setAttribute(Qt::WA_NativeWindow);
    // Asking for the id makes the native window now, so windowHandle is not null when it is put
    // into the host.
    flash->winId();
    flash->windowHandle()->setParent(host);
    QSize size = system.previewWindowSize(host, handle);
    flash->setGeometry(0, 0, size.width(), size.height());
    flash->show();
    flash->Play();
    // At the window's size, as long as the window is there.
    waitWhileHandlingMessages(
        [&] {
            if (!shown() || system.guardWindowExists()) return true;
            const QSize now = system.previewWindowSize(host, handle);
            // An invalid size from a vanished window changes nothing but is remembered, so the
            // next valid size is applied even if it equals the old one.
            if (now != size && now.isValid()) flash->setGeometry(0, 0, now.width(), now.height());
            size = now;
            return false;
        },
        -1);
    delete flash;
}

int runSaverProgram(const std::vector<std::string>& args, const std::string& programPath, const Package& package,
                    SaverSystem& system) {
    const SaverMode mode = chooseMode(args, programPath);
    if (mode == SaverMode::Uninstall) {
        uninstall(programPath, package, system);
        return 0;
    }
    // While that window exists no mode below runs, not even the installer.
    if (system.guardWindowExists()) return 0;
    // A package that was cut short is said where someone is there to read it.
    if (!package.damage.empty() && (mode == SaverMode::Install || mode == SaverMode::Config))
        platform::dialogs().error(nullptr, qtext(package.damage));

    switch (mode) {
        case SaverMode::Install: {
            // The player is made before the wizard that is given its address, and so outlives it,
            // as locals are destroyed in reverse order.
            frmOrvellaEngine player(package, system, false);
            frmInstallWizard wizard(package, system, &player, programPath);
            // Queued, so the quit runs from the event loop after the wizard's closing handler has
            // returned.
            QObject::connect(&wizard, &frmInstallWizard::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            wizard.show();
            return QApplication::exec();
        }
        case SaverMode::Saver: {
            // No task-bar entry for the saver.
            QApplication::setApplicationDisplayName(QString());
            frmOrvellaEngine player(package, system, true);
            frmConfig about(package, system);
            player.show();
            return QApplication::exec();
        }
        case SaverMode::Config: {
            frmConfig about(package, system);
            frmOrvellaEngine player(package, system, false);
            QObject::connect(&about, &QDialog::finished, qApp, &QCoreApplication::quit);
            about.show();
            return QApplication::exec();
        }
        // The handle is the second argument; without one the empty text makes runPreview return at
        // once.
        case SaverMode::Preview: runPreview(args.size() > 1 ? args[1] : std::string(), package, system); return 0;
        default: return 0;
    }
}

}  // namespace saverstub
