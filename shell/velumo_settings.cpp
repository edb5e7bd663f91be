// The user settings: "settings.dat" in the system folder and the SMTP password in protected
// storage; File > Settings... shows them in the settings dialog.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QThread>
#include <QWindow>

#include "generator/kvutil.h"
#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "platform/SecretStore.h"
#include "shell/model/kvsettings.h"
#include "shell/kvaboutdialog.h"
#include "shell/kvsettingsdialog.h"
#include "shell/velumo.h"

namespace {

// The protected-storage name of the SMTP password.
constexpr const char* passwordentry = "smtppassword";

}  // namespace

void velumo::loadSettings() {
    settings = kvsettings::defaults(systemfolder);
    SettingsDialog->setBrowserPathEnabled(false);

    const std::optional<std::string> text = kvutil::readFileLocal(systemfolder + "settings.dat");
    if (!text) {
        // A first run: the defaults go to the file, and the user is pointed to the tutorial,
        // with the splash out of the way of the box.
        saveSettings();
        AboutVelumoDialog->hide();
        waitUntilShellPlaced();
        platform::dialogs().information(shell, "Tutorial",
                                        "This seems to be the first time you run this program, you should start by "
                                        "taking a look at the tutorial in the help menu.");
        return;
    }
    settings.read(*text);

    std::optional<std::string>& smtppassword = settings.smtppassword;
    if (smtppassword && !smtppassword->empty()) {
        // A password in the clear, left by an older version: move it to protected storage and
        // out of the file now. Without protected storage the file stays as it is until the
        // next save, which writes the password line empty.
        if (platform::secretStore().write(passwordentry, *smtppassword).available) {
            smtppasswordinstore = true;
            saveSettings();
        }
    } else {
        const platform::SecretStore::Result stored = platform::secretStore().read(passwordentry);
        if (stored.value) {
            smtppassword = stored.value;
            smtppasswordinstore = true;
        }
    }

    SettingsDialog->setBrowserPathEnabled(!settings.usedefaultbrowser);
}

void velumo::waitUntilShellPlaced() {
    // A window manager places a shown window on the screen a moment later, and the window
    // learns its place from the events that follow; a box centred over it before then stands
    // over where the window was not yet. What the user does meanwhile waits.
    QWindow* window = shell->windowHandle();
    QElapsedTimer waited;
    waited.start();
    while (window && !window->isExposed() && waited.elapsed() < shellplacewaitmilliseconds) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!window->isExposed()) QThread::msleep(5);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void velumo::saveSettings() {
    for (std::optional<std::string>* text :
         {&settings.browserpath, &settings.smtpserver, &settings.smtpusername, &settings.smtppassword,
          &settings.screensaverreadmepath, &settings.screensaveraboutpath})
        if (!*text) *text = std::string();
    if (!settings.screensaverextension) settings.screensaverextension = kvsettings::defaultscreensaverextension;
    const std::string& smtppassword = *settings.smtppassword;

    // The password goes to protected storage, never into the file. Where the platform has
    // none, it stays in memory for this run only, and the user is told so once.
    if (!smtppassword.empty() || smtppasswordinstore) {
        const platform::SecretStore::Result stored = platform::secretStore().write(passwordentry, smtppassword);
        if (stored.available) {
            smtppasswordinstore = !smtppassword.empty();
        } else if (!smtppassword.empty() && !smtppasswordsessiononlytold) {
            smtppasswordsessiononlytold = true;
            platform::dialogs().information(
                SettingsDialog && SettingsDialog->isVisible() ? static_cast<QWidget*>(SettingsDialog) : shell,
                qtext(programname + " Settings"),
                qtext("The SMTP password cannot be kept in this computer's protected storage (" + stored.reason +
                      ").\r\nIt is used for this session only and is not written to settings.dat."));
        }
    }
    kvutil::saveFile(systemfolder + "settings.dat", settings.write());
}

void velumo::settingsitemActionPerformed() { SettingsDialog->showSettings(); }
