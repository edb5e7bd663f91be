/*
 * Builds a fixed-size, non-modal dialog whose editable list is filled from
 * kvfilechoice::fontDialogList. OK turns the typed name into the selected file, hides the dialog
 * and emits okPressed. Cancel hides it and clears the selection. Every way of closing only hides
 * it, so the same dialog can be shown again.
 */
#include "editor/kvfiledialog.h"

#include "editor/model/kvfilechoice.h"
#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

kvfiledialog::kvfiledialog(QWidget* parent, const std::vector<std::string>& list, const std::string& extensions,
                           const std::string& workfolder, const std::string& fontfolder)
    : QDialog(parent),
      filelist(new QComboBox(this)),
      okbutton(new QPushButton(QStringLiteral("OK"), this)),
      cancelbutton(new QPushButton(QStringLiteral("Cancel"), this)),
      jLabel1(new QLabel(QStringLiteral("Please Select a Font from one of the installed fonts. "), this)),
      jLabel2(new QLabel(QStringLiteral("Note that when you select one of these fonts, the "), this)),
      jLabel3(new QLabel(QStringLiteral("font file (.fft file) will be copied to your current work folder."), this)),
      workfolder(workfolder),
      fontfolder(fontfolder),
      extensions(extensions) {
    setWindowTitle(QStringLiteral("Select File"));
    setModal(false);
    setFixedSize(350, 210);
    jLabel1->setGeometry(10, 20, 400, 20);
    jLabel2->setGeometry(10, 40, 400, 20);
    jLabel3->setGeometry(10, 60, 400, 16);
    filelist->setEditable(true);
    filelist->setGeometry(10, 90, 290, 25);
    okbutton->setGeometry(70, 140, 51, 26);
    cancelbutton->setGeometry(180, 140, 73, 26);
    // With auto-default off, Enter in the editable list does not press a button by itself.
    okbutton->setAutoDefault(false);
    cancelbutton->setAutoDefault(false);
    connect(okbutton, &QPushButton::clicked, this, &kvfiledialog::okbuttonActionPerformed);
    connect(cancelbutton, &QPushButton::clicked, this, &kvfiledialog::cancelbuttonActionPerformed);
    setFileList(list);
}

void kvfiledialog::setSelectedFile(const std::string& path) {
    selectedfile = path;
    // The full path is kept in selectedfile while the list shows only its base name.
    filelist->setEditText(qpath(kvfilechoice::baseName(path)));
}

void kvfiledialog::setFileList(const std::vector<std::string>& list) {
    const kvfilechoice::FontListing listing = kvfilechoice::fontDialogList(list, extensions);
    prefilelist = listing.offered;
    // The offered names are stored even when the list is not refilled.
    if (!listing.refill) return;
    // Refilling would reset the typed text; the shown name stays what it was.
    const QString shown = filelist->currentText();
    filelist->clear();
    for (const std::string& name : prefilelist) filelist->addItem(qpath(name));
    filelist->setEditText(shown);
}

void kvfiledialog::okbuttonActionPerformed() {
    const std::string text = localpath(filelist->currentText());
    // A name beginning with '_' is a built-in font and stays bare. Any other name, such as a.fft,
    // becomes fontfolder + "a.fft".
    selectedfile = text.starts_with('_') ? text : fontfolder + text;
    hide();
    emit okPressed();
}

void kvfiledialog::cancelbuttonActionPerformed() {
    hide();
    // An empty selection tells the field that nothing was chosen, and no signal is sent.
    selectedfile.reset();
}

void kvfiledialog::reject() { hide(); }

void kvfiledialog::closeEvent(QCloseEvent* event) {
    // Ignoring the event stops the close from going through, so the window is only hidden.
    event->ignore();
    hide();
}
