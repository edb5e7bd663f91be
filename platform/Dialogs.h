#pragma once
// Modal message boxes and file choosers behind one small interface, so that every
// window of the program asks its questions through a seam that tests can script.

#include <memory>

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace platform {

// What an open or save dialog is asked to show.
struct FileRequest {
    QString title;
    QString folder;        // start folder; empty leaves the choice to the platform
    QString fileName;      // proposed name (save dialogs)
    QStringList patterns;  // "*.swf", "*.js", ... in the order offered; the first is preselected
    QStringList names;     // shown names, one per pattern; empty shows the patterns themselves
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The shell's error box: title "Error!", the text, one OK button.
    virtual void error(QWidget* parent, const QString& text) = 0;
    // OK/Cancel box; true when OK was pressed.
    virtual bool okCancel(QWidget* parent, const QString& title, const QString& text) = 0;
    // OK/Cancel warning before something that cannot be undone: warning icon, Cancel the
    // default button, so Enter changes nothing; true when OK was pressed.
    virtual bool warningOkCancel(QWidget* parent, const QString& title, const QString& text) = 0;
    // Yes/No question; true on Yes.
    virtual bool yesNo(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;

    // Full path of the chosen file, or an empty text when the dialog was cancelled.
    virtual QString openFile(QWidget* parent, const FileRequest& request) = 0;
    virtual QString saveFile(QWidget* parent, const FileRequest& request) = 0;
    // Chosen folder (no trailing separator), or empty when cancelled.
    virtual QString chooseFolder(QWidget* parent, const QString& title, const QString& folder) = 0;
};

// The real, modal Qt boxes and file dialogs.
class QtDialogs : public Dialogs {
public:
    void error(QWidget* parent, const QString& text) override;
    bool okCancel(QWidget* parent, const QString& title, const QString& text) override;
    bool warningOkCancel(QWidget* parent, const QString& title, const QString& text) override;
    bool yesNo(QWidget* parent, const QString& title, const QString& text) override;
    void information(QWidget* parent, const QString& title, const QString& text) override;
    QString openFile(QWidget* parent, const FileRequest& request) override;
    QString saveFile(QWidget* parent, const FileRequest& request) override;
    QString chooseFolder(QWidget* parent, const QString& title, const QString& folder) override;
};

// The process-wide current implementation: QtDialogs unless a test installed its own.
Dialogs& dialogs();
// Installs an implementation (not owned); nullptr goes back to the Qt dialogs.
void setDialogs(Dialogs* replacement);

// The save dialog QtDialogs::saveFile runs: the request's title, folder, filters and proposed
// name; it never asks before replacing a file, since its callers ask themselves.
std::unique_ptr<QFileDialog> saveDialog(QWidget* parent, const FileRequest& request);
// Runs a file dialog modally: the first chosen file, or an empty text when cancelled.
QString runFileDialog(QFileDialog& dialog);

// Qt's filter text for a request: "name (pattern)" entries, or the bare patterns, joined by ";;".
QString filterText(const FileRequest& request);

}  // namespace platform
