// The user settings: "settings.dat" in the system folder and the SMTP password in protected
// storage; File > Settings... shows them in the settings dialog.

#include <QMainWindow>

#include "generator/kvutil.h"
#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "platform/SecretStore.h"
#include "shell/model/kvsettings.h"
#include "shell/kvsettingsdialog.h"
#include "shell/velumo.h"

namespace {

// The protected-storage name of the SMTP password.
constexpr const char* passwordentry = "smtppassword";

}  // namespace

kvsettings velumo::settingsFromFields() const {
    kvsettings s;
    s.usedefaultbrowser = usedefaultbrowser;
    s.browserpath = browserpath;
    s.browserkill = browserkill;
    s.showhelpfilesinbrowser = showhelpfilesinbrowser;
    s.smtpserver = smtpserver;
    s.smtpusername = smtpusername;
    s.smtppassword = smtppassword;
    s.createscreensaver = createscreensaver;
    s.screensaverextension = screensaverextension;
    s.screensaverreadmepath = screensaverreadmepath;
    s.screensaveraboutpath = screensaveraboutpath;
    return s;
}

void velumo::fieldsFromSettings(const kvsettings& s) {
    usedefaultbrowser = s.usedefaultbrowser;
    browserpath = s.browserpath;
    browserkill = s.browserkill;
    showhelpfilesinbrowser = s.showhelpfilesinbrowser;
    smtpserver = s.smtpserver;
    smtpusername = s.smtpusername;
    smtppassword = s.smtppassword;
    createscreensaver = s.createscreensaver;
    screensaverextension = s.screensaverextension;
    screensaverreadmepath = s.screensaverreadmepath.value_or("");
    screensaveraboutpath = s.screensaveraboutpath.value_or("");
}

void velumo::loadSettings() {
    fieldsFromSettings(kvsettings::defaults(systemfolder));
    SettingsDialog->setBrowserPathEnabled(false);

    const std::optional<std::string> text = kvutil::readFileLocal(systemfolder + "settings.dat");
    if (!text) {
        saveSettings();
        // The tutorial box comes when the main window is complete (open).
        firstrun = true;
        return;
    }
    kvsettings s = settingsFromFields();
    s.read(*text);
    fieldsFromSettings(s);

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

    SettingsDialog->setBrowserPathEnabled(!usedefaultbrowser);
}

void velumo::saveSettings() {
    if (!browserpath) browserpath = std::string();
    if (!smtpserver) smtpserver = std::string();
    if (!smtpusername) smtpusername = std::string();
    if (!smtppassword) smtppassword = std::string();
    if (!screensaverextension) screensaverextension = std::string("scr");

    // The password goes to protected storage, never into the file. Where the platform has
    // none, it stays in memory for this run only, and the user is told so once.
    if (!smtppassword->empty() || smtppasswordinstore) {
        const platform::SecretStore::Result stored = platform::secretStore().write(passwordentry, *smtppassword);
        if (stored.available) {
            smtppasswordinstore = !smtppassword->empty();
        } else if (!smtppassword->empty() && !smtppasswordsessiononlytold) {
            smtppasswordsessiononlytold = true;
            platform::dialogs().information(
                SettingsDialog && SettingsDialog->isVisible() ? static_cast<QWidget*>(SettingsDialog) : shell,
                qtext(programname + " Settings"),
                qtext("The SMTP password cannot be kept in this computer's protected storage (" + stored.reason +
                      ").\r\nIt is used for this session only and is not written to settings.dat."));
        }
    }
    kvutil::saveFile(systemfolder + "settings.dat", settingsFromFields().write());
}

void velumo::settingsitemActionPerformed() { SettingsDialog->showSettings(); }
