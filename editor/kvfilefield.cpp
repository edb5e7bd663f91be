/*
 * Pairs a line edit with a "..." button. For font fields the button opens a font dialog built on
 * first use; otherwise it opens the platform's open-file dialog. Either way the chosen file is
 * copied into the work folder through kvfilechoice::place, and only the bare name goes into the
 * edit. Built-in names starting with '_' are taken without a copy. oldworkfolder is shared by
 * every field, so each browse starts where the last one ended.
 */
#include "editor/kvfilefield.h"

#include "editor/model/kvfilechoice.h"
#include "editor/kvfiledialog.h"
#include "generator/kvutil.h"
#include "platform/Dialogs.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {

// File names from the platform's dialog are kept as the file system's own bytes, so the name
// written into effect data opens the same file again.
std::string nativeBytes(const QString& path) {
    // encodeName gives the path in the file system's local encoding. The size is passed explicitly
    // so no byte is lost.
    const QByteArray b = QFile::encodeName(path);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// There is one value for the whole process, and it stays empty until a file is chosen.
std::string oldworkfolder;

}  // namespace

const std::string& kvfilefield::lastFolder() { return oldworkfolder; }

void kvfilefield::resetLastFolder() { oldworkfolder.clear(); }

bool kvfilefield::copyFile(const std::string& source, const std::string& destination) {
    return kvutil::copyFile(source, destination);
}

kvfilefield::kvfilefield(QWidget* parent, int /*style*/, const std::string& text, const std::string& workfolder,
                         QWidget* dialogParent, const std::string& fontfolder, const std::string& extensions,
                         const std::vector<std::string>& filelist, const QFont& font)
    : QWidget(parent),
      inputfield(new QLineEdit(qpath(text), this)),
      button(new QPushButton(QStringLiteral("..."), this)),
      dialogParent(dialogParent),
      workfolder(workfolder),
      fontfolder(fontfolder),
      extensions(extensions),
      filelist(filelist) {
    // The edit and the button inherit the font set on the field.
    setFont(font);
    connect(button, &QPushButton::clicked, this, &kvfilefield::widgetSelected);
}

kvfiledialog* kvfilefield::fontDialog() {
    if (filedialog) return filedialog;
    filedialog = new kvfiledialog(dialogParent, filelist, extensions, workfolder, fontfolder);
    // OK in the dialog comes back to this field through fontChosen.
    connect(filedialog, &kvfiledialog::okPressed, this, &kvfilefield::fontChosen);
    // The dialog belongs to the window, but the editor rebuilds its fields for every
    // project: it goes with its field so dialogs do not pile up over a long session.
    connect(this, &QObject::destroyed, filedialog, &QObject::deleteLater);
    return filedialog;
}

void kvfilefield::setText(const std::string& text) { inputfield->setText(qpath(text)); }

std::string kvfilefield::getText() const { return localpath(inputfield->text()); }

void kvfilefield::setFileList(const std::vector<std::string>& list) {
    filelist = list;
    if (filedialog) filedialog->setFileList(list);
}

void kvfilefield::setToolTipText(const std::string& text) {
    const QString tip = qtext(text);
    setToolTip(tip);
    inputfield->setToolTip(tip);
    button->setToolTip(tip);
}

void kvfilefield::setBounds(int x, int y, int width, int height) {
    setGeometry(x, y, width, height);
    layoutParts();
}

void kvfilefield::resizeEvent(QResizeEvent*) { layoutParts(); }

void kvfilefield::layoutParts() {
    // The button takes the right 30 pixels: at width 200 the edit spans 0 to 169 and the button
    // starts at 170.
    inputfield->setGeometry(0, 0, width() - 30, height());
    button->setGeometry(width() - 30, 0, 30, height());
}

void kvfilefield::widgetSelected() {
    if (!kvfilechoice::isFontField(extensions)) {
        browseForFile();
        return;
    }
    const std::string text = getText();
    kvfiledialog* dialog = fontDialog();
    dialog->setSelectedFile(text);
    // The dialog gets the full work-folder path of the current name, while a built-in '_' name
    // stays bare.
    if (!text.starts_with('_')) dialog->setSelectedFile(workfolder + text);
    // show returns at once, and the answer arrives later through okPressed.
    dialog->show();
    dialog->raise();
}

void kvfilefield::fontChosen() {
    const std::optional<std::string>& chosen = filedialog->getSelectedFile();
    // After Cancel the selection is empty, and the field is left unchanged.
    if (!chosen) return;
    if (chosen->starts_with('_')) {
        setText(*chosen);
        return;
    }
    // A picked path such as fontfolder + "a.fft" is copied to workfolder + "a.fft", and the field
    // then shows "a.fft". An empty base name stops here.
    const std::string name = kvfilechoice::baseName(*chosen);
    if (name.empty()) return;
    if (placeInWorkFolder(*chosen, name)) setText(name);
}

void kvfilefield::browseForFile() {
    platform::FileRequest request;
    request.title = QStringLiteral("Open");
    // The last folder browsed in any field takes precedence over this field's own work folder.
    request.folder = QFile::decodeName(QByteArray::fromStdString(oldworkfolder.empty() ? workfolder : oldworkfolder));
    for (const std::string& pattern : kvfilechoice::filterPatterns(extensions)) request.patterns << qtext(pattern);
    const QString chosen = platform::dialogs().openFile(dialogParent, request);
    // An empty result means the user cancelled.
    if (chosen.isEmpty()) return;
    const QFileInfo info(chosen);
    // The folder is recorded before the copy, so even a failed copy moves the next starting folder
    // there.
    oldworkfolder = nativeBytes(info.absolutePath()) + "/";
    const std::string name = nativeBytes(info.fileName());
    if (placeInWorkFolder(nativeBytes(info.absoluteFilePath()), name)) setText(name);
}

bool kvfilefield::placeInWorkFolder(const std::string& source, const std::string& name) {
    const std::string target = workfolder + name;
    // The prompt is passed to kvfilechoice::place, which decides whether to ask before replacing a
    // file.
    const auto confirm = [&] {
        return platform::dialogs().yesNo(dialogParent, QStringLiteral("Replace File"),
                                         QStringLiteral("The work folder already holds a different file named ") +
                                             qpath(name) + QStringLiteral(". Replace it?"));
    };
    switch (kvfilechoice::place(source, target, confirm)) {
        case kvfilechoice::Placement::Placed: return true;
        // Declined returns without a message. Only Failed falls through to the error report below.
        case kvfilechoice::Placement::Declined: return false;
        case kvfilechoice::Placement::Failed: break;
    }
    platform::dialogs().error(dialogParent, QStringLiteral("Could not copy ") + qpath(source) +
                                                QStringLiteral(" into the work folder ") + qpath(workfolder) +
                                                QStringLiteral("."));
    return false;
}
