/*
 * The install window lays out a read-me box, a shortcut check box and three buttons at fixed pixel
 * positions, and takes every visible text from the package's captions. Install works out the
 * installed file name from the running program's name. It copies the program into the system
 * folder unless that is already the same file, then copies the player folder beside it. It then
 * writes the uninstall entry and, if asked, a desktop shortcut, and hides the window, hands the
 * copy to the system and closes. Every way out goes through close(), and closed() is emitted only
 * for an accepted close.
 */
#include "saverstub/frmInstallWizard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QPushButton>
#include <QThread>

#include "flash/util/FileNameText.h"
#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "saverstub/model/Common.h"
#include "saverstub/SaverSystem.h"
#include "saverstub/TextBox.h"

namespace saverstub {

namespace {

// The movie player's files go beside the installed copy, which plays with them. Files that are
// there already with the same size are kept (the player's file names carry their version).
void copyPlayer(const QString& from, const QString& to) {
    const QDir source(from);
    // Nothing is copied when the player folder is missing, or when both paths resolve to the same
    // folder, where removing each target would delete the source file itself.
    if (!source.exists() || QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath()) return;
    QDir().mkpath(to);
    for (const QFileInfo& file : source.entryInfoList(QDir::Files)) {
        const QString target = to + "/" + file.fileName();
        // A missing target reports size 0, so the isFile test keeps an empty source file from
        // counting as already present.
        if (QFileInfo(target).size() == file.size() && QFileInfo(target).isFile()) continue;
        // QFile::copy does not overwrite an existing file, so a differing target has to go first.
        QFile::remove(target);
        QFile::copy(file.absoluteFilePath(), target);
    }
}

}  // namespace

std::string installedName(const std::string& programFileName) {
    const size_t dot = programFileName.rfind('.');
    // Only the part from the last dot is replaced: "saver.exe" gives "saver.scr", "my.saver.exe"
    // gives "my.saver.scr", and "saver" with no dot gives "saver.scr".
    return (dot == std::string::npos ? programFileName : programFileName.substr(0, dot)) + ".scr";
}

frmInstallWizard::frmInstallWizard(const Package& package, SaverSystem& system, QWidget* preview,
                                   std::string programPath)
    : QWidget(nullptr, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      package(package),
      system(system),
      preview(preview),
      programPath(std::move(programPath)) {
    setObjectName("frmInstallWizard");
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    setFont(f);
    setFixedSize(400, 300);
    move(178, 131);

    auto* pnlInstall = new QFrame(this);
    pnlInstall->setObjectName("pnlInstall");
    pnlInstall->setFrameStyle(QFrame::Box | QFrame::Sunken);
    pnlInstall->setGeometry(4, 4, 391, 253);
    redReadMe = new TextBox(this, system);
    redReadMe->setObjectName("redReadMe");
    redReadMe->setGeometry(12, 12, 376, 213);
    chkCreateDesktopShortcut = new QCheckBox(this);
    chkCreateDesktopShortcut->setObjectName("chkCreateDesktopShortcut");
    chkCreateDesktopShortcut->setGeometry(12, 232, 193, 17);
    // The shortcut is offered checked, so a plain Install also makes it.
    chkCreateDesktopShortcut->setChecked(true);

    auto* pnlBackground = new QWidget(this);
    pnlBackground->setObjectName("pnlBackground");
    pnlBackground->setGeometry(0, 300 - 40, 400, 40);
    btnPreview = new QPushButton(pnlBackground);
    btnPreview->setObjectName("btnPreview");
    btnPreview->setGeometry(8, 4, 75, 25);
    btnInstall = new QPushButton(pnlBackground);
    btnInstall->setObjectName("btnInstall");
    btnInstall->setGeometry(236, 4, 75, 25);
    btnInstall->setDefault(true);
    btnCancel = new QPushButton(pnlBackground);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(316, 4, 75, 25);
    connect(btnPreview, &QPushButton::clicked, this, &frmInstallWizard::btnPreviewClick);
    connect(btnInstall, &QPushButton::clicked, this, &frmInstallWizard::btnInstallClick);
    connect(btnCancel, &QPushButton::clicked, this, &frmInstallWizard::btnCancelClick);

    setWindowTitle(qtext(package.caption(WizardCaption)));
    redReadMe->setPackageText(package.ReadMeText);
    chkCreateDesktopShortcut->setText(qtext(package.caption(ShortcutCaption)));
    btnPreview->setText(qtext(package.caption(PreviewCaption)));
    btnInstall->setText(qtext(package.caption(InstallCaption)));
    btnCancel->setText(qtext(package.caption(CancelCaption)));
}

// Enter presses the default button wherever the focus is, as in a dialog.
void frmInstallWizard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnInstall->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmInstallWizard::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // QWidget::closeEvent accepts the event, so closed() goes out unless something ignored the
    // close first.
    if (event->isAccepted()) emit closed();
}

void frmInstallWizard::btnPreviewClick() {
    if (preview) preview->show();
}

void frmInstallWizard::btnInstallClick() {
    // The name comes from the file name alone, turned back into file-system bytes, so the folder
    // the program runs from plays no part.
    const std::string name = installedName(localpath(QFileInfo(qpath(programPath)).fileName()));
    const std::string target = system.systemFolder() + "/" + name;
    // The installed copy started with "/INSTALL" is its own target: there is nothing to copy.
    const QFileInfo source(qpath(programPath));
    // A target that does not exist has an empty canonical path, and the source must exist, so two
    // missing files never count as the same file.
    const bool itself = source.exists() && source.canonicalFilePath() == QFileInfo(qpath(target)).canonicalFilePath();
    if (!itself) {
        // QFile::copy refuses to overwrite, so an earlier installed copy is removed before
        // copying.
        QFile::remove(qpath(target));
        if (!QFile::copy(qpath(programPath), qpath(target))) {
            // When the copy fails, the window closes with nothing registered, no shortcut made and
            // nothing handed to the system.
            close();
            return;
        }
    }
    // The player files come from a "player" folder beside the running program and go to a "player"
    // folder in the system folder.
    copyPlayer(source.absolutePath() + "/player", qpath(system.systemFolder()) + "/player");
    const std::string& saver = package.SaverName;
    system.writeUninstallEntry(saver,
                               {{"DisplayName", saver}, {saver, saver}, {"UninstallString", name + " /UNINSTALL"}});
    if (chkCreateDesktopShortcut->isChecked()) {
        const std::string desktop = system.desktopFolder();
        // A missing desktop folder or a failed shortcut only brings up an error message; the
        // install goes on.
        if (desktop.empty() || !system.createShortcut(target, desktop + "/" + fileNameOf(saver) + ".lnk"))
            platform::dialogs().error(
                this, qtext("The desktop shortcut for " + codepage::fromFileName(saver) + " could not be made in " +
                            (desktop.empty() ? std::string("your desktop folder") : codepage::fromFileName(desktop)) +
                            ". The screen saver is installed."));
    }
    // The wizard is hidden and its pending events handled before the system switch, so it is off
    // screen when the new saver is installed and no visible window closes afterwards.
    hide();
    QCoreApplication::processEvents();
    QThread::msleep(450);
    system.installScreenSaver(target);
    close();
}

// Cancel ends the program through the same close path, and so through closed().
void frmInstallWizard::btnCancelClick() { close(); }

}  // namespace saverstub
