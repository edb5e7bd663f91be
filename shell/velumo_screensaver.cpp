// Screen-saver building: after every generation of a movie, when the setting is on, the
// builder component turns the movie and the read-me and about texts into a screen saver in the
// work folder; the screen-saver dialog edits the settings it uses.

#include <algorithm>
#include <exception>
#include <iostream>
#include <string_view>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>

#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "platform/ScreensaverBuilder.h"
#include "shell/kvdialogwindow.h"
#include "shell/velumo.h"

namespace {

// The screen saver's name: the generated file's stem less its last character (a new project's
// movie is the effect's name followed by "1"), then the extension as the user typed it.
std::string screenSaverName(const std::string& file, const std::string& extension) {
    std::string stem = file.substr(0, file.rfind('.'));
    if (!stem.empty()) stem.pop_back();
    return stem + "." + extension;
}

// The extension names the saver's file in the work folder: letters and digits only, so it can
// add no folder, no second extension and no hidden name.
bool isPlainExtension(std::string_view extension) {
    return !extension.empty() && std::all_of(extension.begin(), extension.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

}  // namespace

void velumo::defineScreensaverDialog() {
    QWidget* d = kvdialogwindow(shell, "ScreensaverDialog", qtext(programname + " Screensaver Settings"), 375, 195);
    ScreensaverDialog = d;

    createscreensavercheckbox = kvplace(new QCheckBox("Create Screensaver each time an applet is generated.", d),
                                        "createscreensavercheckbox", 10, 10, 320, 18);
    kvplace(new QLabel("Screensaver Extension :", d), nullptr, 10, 35, 130, 18);
    screensaverextensioncombo = kvplace(new QComboBox(d), "screensaverextensioncombo", 160, 35, 150, 18);
    screensaverextensioncombo->setEditable(true);
    screensaverextensioncombo->addItems({"exe", "scr"});
    kvplace(new QLabel("Screensaver 'About' file :", d), nullptr, 10, 60, 130, 18);
    screensaveraboutfilefield = kvplace(new QLineEdit(d), "screensaveraboutfilefield", 145, 60, 175, 18);
    auto* about = kvplace(new QPushButton("...", d), "screensaveraboutbutton", 320, 60, 30, 18);
    kvplace(new QLabel("Screensaver 'Readme' file :", d), nullptr, 10, 85, 130, 18);
    screensaverreadmefilefield = kvplace(new QLineEdit(d), "screensaverreadmefilefield", 145, 85, 175, 18);
    auto* readme = kvplace(new QPushButton("...", d), "screensaverreadmebutton", 320, 85, 30, 18);
    auto* ok = kvplace(new QPushButton("OK", d), "screensaverokbutton", 130, 125, 51, 26);
    auto* cancel = kvplace(new QPushButton("Cancel", d), "screensavercancelbutton", 190, 125, 81, 26);
    auto* help = kvplace(new QPushButton("Help", d), "screensaverhelpbutton", 300, 125, 59, 26);

    connect(about, &QPushButton::clicked, this, [this] { chooseScreensaverFile(screensaveraboutfilefield); });
    connect(readme, &QPushButton::clicked, this, [this] { chooseScreensaverFile(screensaverreadmefilefield); });
    connect(ok, &QPushButton::clicked, this, &velumo::screensaverokbuttonActionPerformed);
    connect(cancel, &QPushButton::clicked, this, &velumo::screensavercancelbuttonActionPerformed);
    connect(help, &QPushButton::clicked, this, &velumo::screensaverhelpbuttonActionPerformed);
}

void velumo::screensaveritemActionPerformed() {
    createscreensavercheckbox->setChecked(createscreensaver);
    if (screensaverextension) screensaverextensioncombo->setEditText(qtext(*screensaverextension));
    screensaverreadmefilefield->setText(qpath(screensaverreadmepath));
    screensaveraboutfilefield->setText(qpath(screensaveraboutpath));
    ScreensaverDialog->show();
    ScreensaverDialog->raise();
    ScreensaverDialog->activateWindow();
}

void velumo::chooseScreensaverFile(QLineEdit* field) {
    platform::FileRequest request;
    request.title = openfiletitle;
    request.folder = qpath(workfolder);
    request.patterns = {"*.txt", "*.rtf"};
    const QString chosen = platform::dialogs().openFile(ScreensaverDialog, request);
    if (!chosen.isEmpty()) field->setText(chosen);
}

void velumo::screensaverokbuttonActionPerformed() {
    const std::string extension = latin1(screensaverextensioncombo->currentText());
    if (!isPlainExtension(extension)) {
        showErrorMessage("Error! The screensaver extension may hold only letters and digits.");
        return;
    }
    createscreensaver = createscreensavercheckbox->isChecked();
    screensaverextension = extension;
    screensaverreadmepath = localpath(screensaverreadmefilefield->text());
    screensaveraboutpath = localpath(screensaveraboutfilefield->text());
    ScreensaverDialog->hide();
    saveSettings();
}

void velumo::screensavercancelbuttonActionPerformed() { ScreensaverDialog->hide(); }

void velumo::screensaverhelpbuttonActionPerformed() { openHelpPage("screensaverdialog.html"); }

void velumo::createScreenSaver(const std::string& file) {
    // Script effects are never packaged.
    if (!createscreensaver || file.empty() || file.find(".swf") == std::string::npos) return;
    try {
        // The name comes from the effect data; whatever it holds, the screen saver stays in the
        // work folder.
        if (file.find_first_of("/\\") != std::string::npos)
            throw platform::BuilderError("the movie " + file + " is not in the work folder");
        const std::string extension = screensaverextension.value_or("scr");
        if (!isPlainExtension(extension))
            throw platform::BuilderError("the screensaver extension " + extension +
                                         " holds more than letters and digits");
        const std::string name = screenSaverName(file, extension);
        std::unique_ptr<platform::ScreensaverBuilder> builder =
            platform::createScreensaverBuilder(screensaverframe, platform::builderProgId);
        builder->setProperty("ScreenSaver", workfolder + name);
        builder->setProperty("ReadMe", screensaverreadmepath);
        builder->setProperty("About", screensaveraboutpath);
        builder->setProperty("Movie", workfolder + file);
        builder->invoke("Build");
    } catch (const std::exception& e) {
        std::cout << "Error! : " << e.what() << std::endl;
    }
}
