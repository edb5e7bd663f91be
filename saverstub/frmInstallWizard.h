#pragma once
// The install wizard: the read-me, a desktop-shortcut choice, Preview, Install and Cancel.
// Installing copies the program as a screen saver into the system's screen-saver folder,
// registers its uninstall entry, optionally puts a shortcut on the desktop and hands the copy
// to the system to make it the current screen saver.

#include <string>

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace saverstub {

struct Package;
class SaverSystem;
class TextBox;

// The program's file name with its extension (from the last ".") replaced by ".scr".
std::string installedName(const std::string& programFileName);

class frmInstallWizard : public QWidget {
    Q_OBJECT
public:
    // `preview` is the player form that Preview shows (not owned); `programPath` the running
    // program's file.
    frmInstallWizard(const Package& package, SaverSystem& system, QWidget* preview, std::string programPath);

    void btnPreviewClick();
    void btnInstallClick();
    void btnCancelClick();

    TextBox* redReadMe = nullptr;
    QCheckBox* chkCreateDesktopShortcut = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnInstall = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    // The wizard has closed: the program ends. Installing hides the wizard before it closes,
    // so the toolkit's last-window rule never sees a visible window go.
    void closed();

protected:
    void keyPressEvent(class QKeyEvent* event) override;
    void closeEvent(class QCloseEvent* event) override;

private:
    const Package& package;
    SaverSystem& system;
    QWidget* preview;
    std::string programPath;
};

}  // namespace saverstub
