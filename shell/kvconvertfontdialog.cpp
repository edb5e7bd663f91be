#include "shell/kvconvertfontdialog.h"

#include <iostream>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

#include "editor/kvfilefield.h"
#include "flash/util/CaseFolding.h"
#include "flash/util/FileNameText.h"
#include "generator/kvutil.h"
#include "platform/Dialogs.h"
#include "platform/FontConverter.h"
#include "qtconvert/Latin1.h"

namespace {

QString path(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }

std::string bytes(const QString& name) {
    const QByteArray b = QFile::encodeName(name);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// Files of the folder whose name holds ".fft" in any case, in the order the file system lists them.
std::vector<std::string> convertedFiles(const std::string& folder) {
    QDir dir(path(folder));
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System);
    dir.setSorting(QDir::Unsorted);
    std::vector<std::string> names;
    for (const QString& name : dir.entryList()) {
        std::string n = bytes(name);
        if (flash::latin1LowerCase(n).find(".fft") != std::string::npos) names.push_back(std::move(n));
    }
    return names;
}

}  // namespace

kvconvertfontdialog::kvconvertfontdialog(kvdialoghost& owner)
    : QWidget(owner.getShellWindow(), Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), owner(owner) {
    setObjectName("ConvertFontDialog");
    setWindowTitle(qtext(owner.getProgramName() + " - Convert TTF Font"));
    hide();
    const auto label = [this](const char* text, int x, int y, int width) {
        auto* l = new QLabel(text, this);
        l->setGeometry(x, y, width, 16);
    };
    label("To use custom fonts in Advanced Velumo, you have to convert", 10, 10, 384);
    label("your True Type Fonts to the FFT format.", 10, 30, 384);
    label("Note! This ONLY works with True Type Fonts (extension .ttf).", 10, 50, 384);
    label("Specify the font to convert :", 10, 80, 150);
    const auto button = [this](const char* text, const char* name, int x, int width,
                               void (kvconvertfontdialog::*handler)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(x, 110, width, 26);
        connect(b, &QPushButton::clicked, this, handler);
    };
    button("Convert", "convertbutton", 50, 78, &kvconvertfontdialog::convertbuttonActionPerformed);
    button("Cancel", "convertfontcancelbutton", 170, 73, &kvconvertfontdialog::convertfontcancelbuttonActionPerformed);
    button("Help", "convertfonthelpbutton", 320, 59, &kvconvertfontdialog::convertfonthelpbuttonActionPerformed);
}

void kvconvertfontdialog::createConvertFontFileField(const QFont& font) {
    const std::string& systemfolder = owner.getSystemFolder();
    // Its file chooser belongs to the font dialog, so the dialog is in front again when it closes.
    convertfontfilefield = new kvfilefield(this, 0, "", systemfolder, this, systemfolder + "fonts/", "ttf", {}, font);
    convertfontfilefield->setObjectName("convertfontfilefield");
    convertfontfilefield->show();
    convertfontfilefield->setBounds(180, 80, 150, 18);
}

void kvconvertfontdialog::present() {
    // Neither resizable nor modal.
    setFixedSize(400, 180);
    show();
    raise();
}

void kvconvertfontdialog::convertbuttonActionPerformed() {
    const std::string& systemfolder = owner.getSystemFolder();
    std::string t = convertfontfilefield->getText();
    // A chosen file has been copied into the system folder and the field shows its bare name. A
    // typed path of a TrueType file elsewhere (or relative to the system folder) is copied there
    // the same way; the file itself is never touched.
    if (!t.empty() && !kvutil::isBareFileName(t)) {
        const QFileInfo typed(QDir(path(systemfolder)).absoluteFilePath(path(t)));
        const std::string name = bytes(typed.fileName());
        if (typed.isFile() && flash::latin1LowerCase(name).ends_with(".ttf") && kvutil::isBareFileName(name) &&
            typed.absoluteFilePath() != QFileInfo(path(systemfolder + name)).absoluteFilePath() &&
            kvutil::copyFile(bytes(typed.absoluteFilePath()), systemfolder + name))
            t = name;
    }
    owner.showBriefMessage("Converting...");
    // The converter blocks this thread; the wait window has to be drawn before it starts.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // Leftovers of earlier runs would be taken for the new result.
    for (const std::string& name : convertedFiles(systemfolder)) QFile::remove(path(systemfolder + name));

    // Only a file in the system folder is converted and deleted afterwards.
    const bool named = !t.empty() && kvutil::isBareFileName(t);
    platform::FontConverter::Outcome outcome;
    if (named) {
        const std::string program = systemfolder + platform::FontConverter::programName();
        const std::string ttf = systemfolder + t;
        std::cout << program << " " << ttf << std::endl;
        outcome = platform::fontConverter().convert(program, ttf, systemfolder);
    }
    owner.hideBriefMessage();

    // A converter that failed may have left a partial file behind: it is removed, not installed.
    // A font of the same name in the fonts folder is replaced.
    std::optional<std::string> converted;
    for (const std::string& name : convertedFiles(systemfolder)) {
        const std::string source = systemfolder + name;
        if (outcome.succeeded && kvutil::copyFile(source, systemfolder + "fonts/" + name)) converted = name;
        QFile::remove(path(source));
    }

    if (named) QFile::remove(path(systemfolder + t));

    // The question below says the file was not converted; why goes to the diagnostics.
    if (named && !outcome.succeeded) std::cerr << outcome.message << std::endl;
    bool another;
    if (converted) {
        owner.updateFontList();
        another = platform::dialogs().okCancel(
            this, "Convert another file?",
            qtext("The file " + codepage::fromFileName(t) +
                  " was converted successfully and it was copied to your font folder under the name : " +
                  codepage::fromFileName(*converted) + ". Do you want to convert another?"));
    } else {
        another = platform::dialogs().okCancel(this, "Error!",
                                               qtext("The file " + codepage::fromFileName(t) +
                                                     " could not be converted. Do you want to convert another file?"));
    }
    if (another)
        convertfontfilefield->setText("");
    else
        hide();
}

void kvconvertfontdialog::convertfontcancelbuttonActionPerformed() { hide(); }

void kvconvertfontdialog::convertfonthelpbuttonActionPerformed() { owner.openHelpPage("fontconversion.html"); }
