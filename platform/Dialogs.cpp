/*
 * Implements Dialogs with Qt message boxes and file dialogs, and holds the process-wide choice
 * between them and an installed replacement. Every box goes through runBox, which shows an
 * application-modal QMessageBox and hands back the pressed button, so the question methods return
 * true for exactly one button. File dialogs take their filter text from filterText; the save path
 * is split into saveDialog, which builds the dialog, and runFileDialog, which runs it, so the two
 * can be used apart. dialogs() checks the installed pointer on every call.
 */
#include "platform/Dialogs.h"

#include <QDir>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace platform {

namespace {

// Set by setDialogs and not owned; null means the function-local QtDialogs in dialogs() answers.
Dialogs* current = nullptr;

QMessageBox::StandardButton runBox(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                   QMessageBox::StandardButtons buttons,
                                   QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
    QMessageBox box(icon, title, text, buttons, parent);
    // NoButton leaves Qt's own default button in place.
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    box.setWindowModality(Qt::ApplicationModal);
    // exec() returns the pressed StandardButton as an int, so callers compare the result with a
    // single button.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace

QString filterText(const FileRequest& request) {
    QStringList entries;
    for (qsizetype i = 0; i < request.patterns.size(); ++i) {
        const QString& pattern = request.patterns[i];
        // Patterns beyond the end of names, or with an empty name, are shown bare: patterns
        // {"*.swf", "*.js"} with names {"Movies"} give "Movies (*.swf);;*.js".
        if (i < request.names.size() && !request.names[i].isEmpty())
            entries << request.names[i] + " (" + pattern + ")";
        else
            entries << pattern;
    }
    return entries.join(";;");
}

void QtDialogs::error(QWidget* parent, const QString& text) {
    runBox(parent, QMessageBox::Critical, "Error!", text, QMessageBox::Ok);
}

bool QtDialogs::okCancel(QWidget* parent, const QString& title, const QString& text) {
    return runBox(parent, QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

bool QtDialogs::warningOkCancel(QWidget* parent, const QString& title, const QString& text) {
    return runBox(parent, QMessageBox::Warning, title, text, QMessageBox::Ok | QMessageBox::Cancel,
                  QMessageBox::Cancel) == QMessageBox::Ok;
}

bool QtDialogs::yesNo(QWidget* parent, const QString& title, const QString& text) {
    return runBox(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtDialogs::information(QWidget* parent, const QString& title, const QString& text) {
    runBox(parent, QMessageBox::Information, title, text, QMessageBox::Ok);
}

QString QtDialogs::openFile(QWidget* parent, const FileRequest& request) {
    const QString filters = filterText(request);
    // The first filter is preselected; section(";;", 0, 0) is the text before the first ";;". With
    // no patterns, nothing is preselected.
    QString selected = request.patterns.isEmpty() ? QString() : filters.section(";;", 0, 0);
    return QFileDialog::getOpenFileName(parent, request.title, request.folder, filters, &selected);
}

QString QtDialogs::saveFile(QWidget* parent, const FileRequest& request) {
    return runFileDialog(*saveDialog(parent, request));
}

std::unique_ptr<QFileDialog> saveDialog(QWidget* parent, const FileRequest& request) {
    const QString filters = filterText(request);
    auto dialog = std::make_unique<QFileDialog>(parent, request.title, request.folder, filters);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The callers ask their own question before a file is replaced; the dialog asking too
    // would put it twice.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    // Preselects the first filter, as openFile does.
    if (!request.patterns.isEmpty()) dialog->selectNameFilter(filters.section(";;", 0, 0));
    if (!request.fileName.isEmpty()) dialog->selectFile(request.fileName);
    return dialog;
}

QString runFileDialog(QFileDialog& dialog) {
    dialog.setWindowModality(Qt::ApplicationModal);
    // A cancelled dialog gives the empty text that the Dialogs interface promises.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    // Only the first chosen file is returned, and an empty list gives the empty text.
    return chosen.isEmpty() ? QString() : chosen.first();
}

QString QtDialogs::chooseFolder(QWidget* parent, const QString& title, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, title, folder);
}

Dialogs& dialogs() {
    static QtDialogs qt;
    // The Qt instance is built on first use, and a setDialogs(nullptr) takes effect on the next
    // call.
    return current ? *current : qt;
}

void setDialogs(Dialogs* replacement) { current = replacement; }

}  // namespace platform
