/*
 * Builds a fixed-layout dialog whose controls mirror four screensaver settings held in a settings
 * object shared with the owner. showSettings copies the settings into the controls and shows the
 * window. OK checks the typed extension, writes all four values back and asks the owner to save.
 * Both "..." buttons share one file chooser that fills the field it is given. Cancel only hides,
 * so text left in a control whose setting is none is still there the next time the dialog is
 * shown.
 */
#include "shell/kvscreensaverdialog.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QLineEdit>
#include <QPushButton>

#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "shell/model/kvsettings.h"

bool kvscreensaverdialog::isSafeExtension(std::string_view extension) {
    // The cast matters where char is signed: without it, a byte such as 0xC3 would be negative and
    // wrongly fail the < 0x20 test. Bytes from 0x80 up pass, so UTF-8 text like "é" is accepted.
    // An empty extension also passes, since none_of over nothing is true.
    return std::none_of(extension.begin(), extension.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F;
    });
}

kvscreensaverdialog::kvscreensaverdialog(kvdialoghost& owner, kvsettings& settings)
    : kvdialogwindow(owner.getShellWindow(), "ScreensaverDialog",
                     qtext(owner.getProgramName() + " Screensaver Settings"), 375, 195),
      owner(owner),
      settings(settings) {
    createscreensavercheckbox = kvplace(new QCheckBox("Create Screensaver each time an applet is generated.", this),
                                        "createscreensavercheckbox", 10, 10, 320, 18);
    kvplace(new QLabel("Screensaver Extension :", this), nullptr, 10, 35, 130, 18);
    screensaverextensioncombo = kvplace(new QComboBox(this), "screensaverextensioncombo", 160, 35, 150, 18);
    // Editable, so the user may type any extension besides the two offered; the OK handler checks
    // what was typed.
    screensaverextensioncombo->setEditable(true);
    screensaverextensioncombo->addItems({"exe", "scr"});
    kvplace(new QLabel("Screensaver 'About' file :", this), nullptr, 10, 60, 130, 18);
    screensaveraboutfilefield = kvplace(new QLineEdit(this), "screensaveraboutfilefield", 145, 60, 175, 18);
    auto* about = kvplace(new QPushButton("...", this), "screensaveraboutbutton", 320, 60, 30, 18);
    kvplace(new QLabel("Screensaver 'Readme' file :", this), nullptr, 10, 85, 130, 18);
    screensaverreadmefilefield = kvplace(new QLineEdit(this), "screensaverreadmefilefield", 145, 85, 175, 18);
    auto* readme = kvplace(new QPushButton("...", this), "screensaverreadmebutton", 320, 85, 30, 18);
    auto* ok = kvplace(new QPushButton("OK", this), "screensaverokbutton", 130, 125, 51, 26);
    auto* cancel = kvplace(new QPushButton("Cancel", this), "screensavercancelbutton", 190, 125, 81, 26);
    auto* help = kvplace(new QPushButton("Help", this), "screensaverhelpbutton", 300, 125, 59, 26);

    connect(about, &QPushButton::clicked, this, [this] { chooseScreensaverFile(screensaveraboutfilefield); });
    connect(readme, &QPushButton::clicked, this, [this] { chooseScreensaverFile(screensaverreadmefilefield); });
    connect(ok, &QPushButton::clicked, this, &kvscreensaverdialog::screensaverokbuttonActionPerformed);
    connect(cancel, &QPushButton::clicked, this, &kvscreensaverdialog::screensavercancelbuttonActionPerformed);
    connect(help, &QPushButton::clicked, this, &kvscreensaverdialog::screensaverhelpbuttonActionPerformed);
}

void kvscreensaverdialog::showSettings() {
    createscreensavercheckbox->setChecked(settings.createscreensaver);
    // A setting that is none leaves its control as it was.
    if (settings.screensaverextension) screensaverextensioncombo->setEditText(qpath(*settings.screensaverextension));
    if (settings.screensaverreadmepath) screensaverreadmefilefield->setText(qpath(*settings.screensaverreadmepath));
    if (settings.screensaveraboutpath) screensaveraboutfilefield->setText(qpath(*settings.screensaveraboutpath));
    present();
}

void kvscreensaverdialog::chooseScreensaverFile(QLineEdit* field) {
    platform::FileRequest request;
    request.title = kvdialoghost::openfiletitle;
    // The chooser opens in the owner's work folder on every call, not in the folder of the file
    // already in the field.
    request.folder = qpath(owner.getWorkFolder());
    request.patterns = {"*.txt", "*.rtf"};
    const QString chosen = platform::dialogs().openFile(this, request);
    // An empty result means the chooser was dismissed, and the field keeps its previous text.
    if (!chosen.isEmpty()) field->setText(chosen);
}

void kvscreensaverdialog::screensaverokbuttonActionPerformed() {
    const std::string extension = localpath(screensaverextensioncombo->currentText());
    if (!isSafeExtension(extension)) {
        owner.showErrorMessage(
            "Error! The screensaver extension may hold no path separator (/ or \\) and no control "
            "character.");
        // On a bad extension the dialog stays open and no setting is changed, not even the
        // checkbox or the file paths.
        return;
    }
    settings.createscreensaver = createscreensavercheckbox->isChecked();
    settings.screensaverextension = extension;
    // An empty field stores an empty path, not none, so the optional setting is set from then on.
    settings.screensaverreadmepath = localpath(screensaverreadmefilefield->text());
    settings.screensaveraboutpath = localpath(screensaveraboutfilefield->text());
    hide();
    owner.saveSettings();
}

void kvscreensaverdialog::screensavercancelbuttonActionPerformed() { hide(); }

void kvscreensaverdialog::screensaverhelpbuttonActionPerformed() { owner.openHelpPage("screensaverdialog.html"); }
