// The user settings: "settings.dat" in the system folder, the SMTP password in protected
// storage, and the settings dialog (File > Settings...).

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include "generator/kvutil.h"
#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "platform/SecretStore.h"
#include "shell/model/kvsettings.h"
#include "shell/kvdialogwindow.h"
#include "shell/velumo.h"

namespace {

// The protected-storage name of the SMTP password.
constexpr const char* passwordentry = "smtppassword";

}  // namespace

void velumo::defineSettingsDialog() {
    QWidget* d = kvdialogwindow(shell, "SettingsDialog", qtext(programname + " Settings"), 390, 286);
    SettingsDialog = d;

    auto* browser = kvplace(new QGroupBox("Browser Settings", d), "browsergroup", 3, 10, 360, 100);
    kvplace(new QLabel("Browser Path :", browser), nullptr, 10, 25, 70, 18);
    browserpathfield = kvplace(new QLineEdit(browser), "browserpathfield", 86, 25, 234, 18);
    searchbrowserpathbutton = kvplace(new QPushButton("...", browser), "searchbrowserpathbutton", 320, 25, 30, 18);
    usedefaultbrowsercheckbox =
        kvplace(new QCheckBox("Use Default Browser", browser), "usedefaultbrowsercheckbox", 10, 50, 320, 18);
    browserkillcheckbox = kvplace(new QCheckBox("Kill browser window each time an applet is created.", browser),
                                  "browserkillcheckbox", 10, 75, 320, 18);

    auto* mail = kvplace(new QGroupBox("Flash E-mail settings", d), "mailgroup", 3, 110, 360, 80);
    kvplace(new QLabel("SMTP server (outgoing e-mail) :", mail), nullptr, 10, 25, 150, 18);
    smtpserverfield = kvplace(new QLineEdit(mail), "smtpserverfield", 165, 25, 185, 18);
    kvplace(new QLabel("User name : ", mail), nullptr, 10, 50, 60, 18);
    smtpusernamefield = kvplace(new QLineEdit(mail), "smtpusernamefield", 72, 50, 100, 18);
    kvplace(new QLabel("Password : ", mail), nullptr, 180, 50, 55, 18);
    smtppasswordfield = kvplace(new QLineEdit(mail), "smtppasswordfield", 238, 50, 112, 18);
    smtppasswordfield->setEchoMode(QLineEdit::Password);
    smtppasswordfield->setStyleSheet("lineedit-password-character: 42");

    auto* ok = kvplace(new QPushButton("OK", d), "okbutton", 130, 220, 51, 26);
    auto* cancel = kvplace(new QPushButton("Cancel", d), "cancelbutton", 190, 220, 81, 26);
    auto* help = kvplace(new QPushButton("Help", d), "helpbutton", 310, 220, 59, 26);

    connect(ok, &QPushButton::clicked, this, &velumo::okbuttonActionPerformed);
    connect(cancel, &QPushButton::clicked, this, &velumo::cancelbuttonActionPerformed);
    connect(help, &QPushButton::clicked, this, &velumo::helpbuttonActionPerformed);
    connect(usedefaultbrowsercheckbox, &QCheckBox::clicked, this, &velumo::usedefaultbrowsercheckboxActionPerformed);
    connect(searchbrowserpathbutton, &QPushButton::clicked, this, &velumo::searchbrowserpathbuttonActionPerformed);
}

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
    browserpathfield->setEnabled(false);
    searchbrowserpathbutton->setEnabled(false);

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

    browserpathfield->setEnabled(!usedefaultbrowser);
    searchbrowserpathbutton->setEnabled(!usedefaultbrowser);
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
                SettingsDialog && SettingsDialog->isVisible() ? SettingsDialog : static_cast<QWidget*>(shell),
                qtext(programname + " Settings"),
                qtext("The SMTP password cannot be kept in this computer's protected storage (" + stored.reason +
                      ").\r\nIt is used for this session only and is not written to settings.dat."));
        }
    }
    kvutil::saveFile(systemfolder + "settings.dat", settingsFromFields().write());
}

void velumo::settingsitemActionPerformed() {
    usedefaultbrowsercheckbox->setChecked(usedefaultbrowser);
    browserkillcheckbox->setChecked(browserkill);
    if (browserpath) browserpathfield->setText(qpath(*browserpath));
    if (smtpserver) smtpserverfield->setText(qtext(*smtpserver));
    if (smtpusername) smtpusernamefield->setText(qtext(*smtpusername));
    if (smtppassword) smtppasswordfield->setText(qtext(*smtppassword));
    SettingsDialog->show();
    SettingsDialog->raise();
    SettingsDialog->activateWindow();
}

void velumo::okbuttonActionPerformed() {
    SettingsDialog->hide();
    usedefaultbrowser = usedefaultbrowsercheckbox->isChecked();
    browserkill = browserkillcheckbox->isChecked();
    browserpath = localpath(browserpathfield->text());
    smtpserver = latin1(smtpserverfield->text());
    smtpusername = latin1(smtpusernamefield->text());
    smtppassword = latin1(smtppasswordfield->text());
    saveSettings();
}

void velumo::cancelbuttonActionPerformed() { SettingsDialog->hide(); }

void velumo::usedefaultbrowsercheckboxActionPerformed() {
    const bool own = !usedefaultbrowsercheckbox->isChecked();
    browserpathfield->setEnabled(own);
    searchbrowserpathbutton->setEnabled(own);
}

void velumo::searchbrowserpathbuttonActionPerformed() {
    platform::FileRequest request;
    request.title = openfiletitle;
    request.folder = qpath(workfolder);
#ifdef Q_OS_WIN
    request.patterns = {"*.exe"};
#else
    // Programs here carry no extension.
    request.patterns = {"*"};
#endif
    const QString chosen = platform::dialogs().openFile(SettingsDialog, request);
    if (!chosen.isEmpty()) browserpathfield->setText(chosen);
}
