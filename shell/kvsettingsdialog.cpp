/*
 * Edits the program's browser and SMTP settings through fixed-position controls in two group
 * boxes. showSettings copies the settings into the controls and presents the dialog. OK writes
 * every control back into the same settings object and asks the owner to save it, while Cancel
 * only hides the dialog. The SMTP values stored here are the ones the e-mail dialog reads when it
 * sends.
 */
#include "shell/kvsettingsdialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "shell/model/kvsettings.h"

kvsettingsdialog::kvsettingsdialog(kvdialoghost& owner, kvsettings& settings)
    : kvdialogwindow(owner.getShellWindow(), "SettingsDialog", qtext(owner.getProgramName() + " Settings"), 390, 286),
      owner(owner),
      settings(settings) {
    auto* browser = kvplace(new QGroupBox("Browser Settings", this), "browsergroup", 3, 10, 360, 100);
    kvplace(new QLabel("Browser Path :", browser), nullptr, 10, 25, 70, 18);
    browserpathfield = kvplace(new QLineEdit(browser), "browserpathfield", 86, 25, 234, 18);
    searchbrowserpathbutton = kvplace(new QPushButton("...", browser), "searchbrowserpathbutton", 320, 25, 30, 18);
    usedefaultbrowsercheckbox =
        kvplace(new QCheckBox("Use Default Browser", browser), "usedefaultbrowsercheckbox", 10, 50, 320, 18);
    browserkillcheckbox = kvplace(new QCheckBox("Kill browser window each time an applet is created.", browser),
                                  "browserkillcheckbox", 10, 75, 320, 18);

    auto* mail = kvplace(new QGroupBox("Flash E-mail settings", this), "mailgroup", 3, 110, 360, 80);
    kvplace(new QLabel("SMTP server (outgoing e-mail) :", mail), nullptr, 10, 25, 150, 18);
    smtpserverfield = kvplace(new QLineEdit(mail), "smtpserverfield", 165, 25, 185, 18);
    kvplace(new QLabel("User name : ", mail), nullptr, 10, 50, 60, 18);
    smtpusernamefield = kvplace(new QLineEdit(mail), "smtpusernamefield", 72, 50, 100, 18);
    kvplace(new QLabel("Password : ", mail), nullptr, 180, 50, 55, 18);
    smtppasswordfield = kvplace(new QLineEdit(mail), "smtppasswordfield", 238, 50, 112, 18);
    smtppasswordfield->setEchoMode(QLineEdit::Password);
    // The password field masks what is typed.
    smtppasswordfield->setStyleSheet("lineedit-password-character: 42");

    auto* ok = kvplace(new QPushButton("OK", this), "okbutton", 130, 220, 51, 26);
    auto* cancel = kvplace(new QPushButton("Cancel", this), "cancelbutton", 190, 220, 81, 26);
    auto* help = kvplace(new QPushButton("Help", this), "helpbutton", 310, 220, 59, 26);

    connect(ok, &QPushButton::clicked, this, &kvsettingsdialog::okbuttonActionPerformed);
    connect(cancel, &QPushButton::clicked, this, &kvsettingsdialog::cancelbuttonActionPerformed);
    connect(help, &QPushButton::clicked, this, &kvsettingsdialog::helpbuttonActionPerformed);
    connect(usedefaultbrowsercheckbox, &QCheckBox::clicked, this,
            &kvsettingsdialog::usedefaultbrowsercheckboxActionPerformed);
    connect(searchbrowserpathbutton, &QPushButton::clicked, this,
            &kvsettingsdialog::searchbrowserpathbuttonActionPerformed);
}

void kvsettingsdialog::showSettings() {
    usedefaultbrowsercheckbox->setChecked(settings.usedefaultbrowser);
    browserkillcheckbox->setChecked(settings.browserkill);
    // A field whose setting is absent is not cleared, so it keeps whatever text it held the last
    // time the dialog was shown.
    if (settings.browserpath) browserpathfield->setText(qpath(*settings.browserpath));
    if (settings.smtpserver) smtpserverfield->setText(qtext(*settings.smtpserver));
    if (settings.smtpusername) smtpusernamefield->setText(qtext(*settings.smtpusername));
    if (settings.smtppassword) smtppasswordfield->setText(qtext(*settings.smtppassword));
    present();
}

// This is called only from the checkbox's click handler, because QCheckBox::clicked fires on user
// clicks and not on setChecked.
void kvsettingsdialog::setBrowserPathEnabled(bool enabled) {
    browserpathfield->setEnabled(enabled);
    searchbrowserpathbutton->setEnabled(enabled);
}

void kvsettingsdialog::okbuttonActionPerformed() {
    hide();
    settings.usedefaultbrowser = usedefaultbrowsercheckbox->isChecked();
    settings.browserkill = browserkillcheckbox->isChecked();
    // Every optional becomes set here, even to empty text; the e-mail dialog treats empty and
    // absent alike through value_or("").
    settings.browserpath = localpath(browserpathfield->text());
    settings.smtpserver = latin1(smtpserverfield->text());
    settings.smtpusername = latin1(smtpusernamefield->text());
    settings.smtppassword = latin1(smtppasswordfield->text());
    // The dialog is already hidden before the save is requested.
    owner.saveSettings();
}

void kvsettingsdialog::cancelbuttonActionPerformed() { hide(); }

void kvsettingsdialog::usedefaultbrowsercheckboxActionPerformed() {
    setBrowserPathEnabled(!usedefaultbrowsercheckbox->isChecked());
}

void kvsettingsdialog::searchbrowserpathbuttonActionPerformed() {
    platform::FileRequest request;
    request.title = kvdialoghost::openfiletitle;
    request.folder = qpath(owner.getWorkFolder());
#ifdef Q_OS_WIN
    // On Windows the chooser lists only executables.
    request.patterns = {"*.exe"};
#else
    // Programs here carry no extension.
    request.patterns = {"*"};
#endif
    const QString chosen = platform::dialogs().openFile(this, request);
    if (!chosen.isEmpty()) browserpathfield->setText(chosen);
}

void kvsettingsdialog::helpbuttonActionPerformed() { owner.openHelpPage("configuringsettings.html"); }
