/*
 * Tests the Qt dialogs by answering their modal boxes from polling timers, because each dialog
 * call blocks in its own event loop until a button is pressed. A BoxAnswer is armed before a call;
 * it then records the box's title, text, buttons, icon and default button and clicks the requested
 * button. The save dialog is checked as built and when run, with one timer accepting the file
 * dialog and another answering any question with Yes, so that a question would show up. Filter
 * text joins patterns with their optional names.
 */
#include "platform/Dialogs.h"

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next modal message box by pressing one of its standard buttons, noting its
// title and buttons first.
struct BoxAnswer {
    explicit BoxAnswer(QMessageBox::StandardButton press) : press(press) {}
    QMessageBox::StandardButton press;
    QString title, text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;

    void arm() {
        // The timer has no parent and fires inside the box's modal loop; it polls every 10 ms
        // until a visible box exists and deletes itself once it has answered.
        auto* timer = new QTimer;
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [this, timer] {
            QMessageBox* box = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
            if (!box) return;
            EXPECT_TRUE(box->isModal());
            title = box->windowTitle();
            text = box->text();
            buttons = box->standardButtons();
            icon = box->icon();
            // defaultButton() gives the button widget or null; standardButton maps it back to its
            // enum value so it can be compared with Cancel.
            defaultButton = box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
            // Clicking ends the box's loop, so the dialog call returns with the pressed button's
            // meaning.
            box->button(press)->click();
            timer->deleteLater();
        });
        timer->start();
    }
};

TEST(QtDialogs, boxesShowTheirTitleTextAndButtons) {
    platform::QtDialogs dialogs;
    const struct {
        std::function<bool()> ask;
        QMessageBox::StandardButton press;
        bool answer;
        QString title;
        QMessageBox::StandardButtons buttons;
    } cases[] = {
        {[&] {
             // error returns nothing, so this case reports true and only checks the box and its
             // single Ok button.
             dialogs.error(nullptr, "Bad file");
             return true;
         },
         QMessageBox::Ok, true, "Error!", QMessageBox::Ok},
        {[&] { return dialogs.okCancel(nullptr, "Convert another file?", "Bad file"); }, QMessageBox::Ok, true,
         "Convert another file?", QMessageBox::Ok | QMessageBox::Cancel},
        {[&] { return dialogs.okCancel(nullptr, "Q", "Bad file"); }, QMessageBox::Cancel, false, "Q",
         QMessageBox::Ok | QMessageBox::Cancel},
        {[&] { return dialogs.warningOkCancel(nullptr, "Uninstall", "Bad file"); }, QMessageBox::Ok, true, "Uninstall",
         QMessageBox::Ok | QMessageBox::Cancel},
        {[&] { return dialogs.warningOkCancel(nullptr, "Uninstall", "Bad file"); }, QMessageBox::Cancel, false,
         "Uninstall", QMessageBox::Ok | QMessageBox::Cancel},
        {[&] { return dialogs.yesNo(nullptr, "Q", "Bad file"); }, QMessageBox::Yes, true, "Q",
         QMessageBox::Yes | QMessageBox::No},
        {[&] { return dialogs.yesNo(nullptr, "Q", "Bad file"); }, QMessageBox::No, false, "Q",
         QMessageBox::Yes | QMessageBox::No},
        {[&] {
             dialogs.information(nullptr, "Note", "Bad file");
             return true;
         },
         QMessageBox::Ok, true, "Note", QMessageBox::Ok},
    };
    for (const auto& c : cases) {
        BoxAnswer answer(c.press);
        // Armed before the call, since the call does not return until the box is answered.
        answer.arm();
        EXPECT_EQ(c.ask(), c.answer) << c.title.toStdString();
        EXPECT_EQ(answer.title, c.title);
        EXPECT_EQ(answer.text, "Bad file");
        EXPECT_EQ(answer.buttons, c.buttons) << c.title.toStdString();
    }
}

// The uninstall warning: Enter (the default button) must not uninstall.
TEST(QtDialogs, aWarningHasItsIconAndCancelAsDefault) {
    platform::QtDialogs dialogs;
    BoxAnswer warning(QMessageBox::Cancel);
    warning.arm();
    EXPECT_FALSE(dialogs.warningOkCancel(nullptr, "Uninstall", "Sure?"));
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    EXPECT_EQ(warning.defaultButton, QMessageBox::Cancel);

    BoxAnswer question(QMessageBox::Cancel);
    question.arm();
    dialogs.okCancel(nullptr, "Overwrite file", "Sure?");
    // The answer is discarded here; only the question icon of the plain OK/Cancel box is checked.
    EXPECT_EQ(question.icon, QMessageBox::Question);
}

// The save dialog proposes the request's name in its folder and never asks before replacing a
// file: its callers ask "Overwrite file" themselves, and a second question would follow.
TEST(QtDialogs, theSaveDialogAsksNoQuestionOfItsOwn) {
    QTemporaryDir folder;
    const QString existing = folder.filePath("Données.swf");
    QFile(existing).open(QIODevice::WriteOnly);
    platform::FileRequest request;
    request.title = "Save As...";
    request.folder = folder.path();
    request.fileName = "Données.swf";
    request.patterns = {"*.swf"};

    const auto dialog = platform::saveDialog(nullptr, request);
    EXPECT_EQ(dialog->windowTitle(), "Save As...");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_EQ(dialog->nameFilters(), QStringList{"*.swf"});
    // The proposed name joined to the request's folder is selected, and here it names the file
    // created above.
    EXPECT_EQ(dialog->selectedFiles(), QStringList{existing});

    // Run for real: accepting the existing file answers it at once. A box asked in between is
    // answered Yes by a timer of its own (a timer does not fire again inside its own handler).
    bool asked = false;
    QTimer boxes;
    boxes.setInterval(10);
    QObject::connect(&boxes, &QTimer::timeout, [&asked] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->button(QMessageBox::Yes)) {
                asked = true;
                box->button(QMessageBox::Yes)->click();
            }
    });
    QTimer accept;
    accept.setInterval(10);
    // This timer stops itself once it has accepted, so the same timer can be started again for the
    // second dialog below.
    QObject::connect(&accept, &QTimer::timeout, [&accept] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
                accept.stop();
                static_cast<QDialog*>(d)->accept();  // the file dialog's own accept is protected
                return;
            }
    });
    boxes.start();
    accept.start();
    // Both timers fire inside the file dialog's modal loop; the result is the accepted file's full
    // path.
    EXPECT_EQ(platform::QtDialogs().saveFile(nullptr, request), existing);
    EXPECT_FALSE(asked);

    // The same dialog left to ask on its own does ask: the check above would see it.
    const auto confirming = platform::saveDialog(nullptr, request);
    // With the option cleared, accepting an existing file makes the dialog ask; the still running
    // boxes timer answers Yes and sets asked.
    confirming->setOption(QFileDialog::DontConfirmOverwrite, false);
    accept.start();
    EXPECT_EQ(platform::runFileDialog(*confirming), existing);
    EXPECT_TRUE(asked);
}

TEST(QtDialogs, filtersShowNamesWhereGiven) {
    platform::FileRequest request;
    request.patterns = {"*.swf", "*.js", "*.prm"};
    // With no names, the patterns are joined by ";;" as they stand.
    EXPECT_EQ(platform::filterText(request), "*.swf;;*.js;;*.prm");
    request.names = {"Movies", "", "Effect data"};
    // A name gives "Name (pattern)"; an empty name, as for "*.js", leaves the bare pattern.
    EXPECT_EQ(platform::filterText(request), "Movies (*.swf);;*.js;;Effect data (*.prm)");
}

}  // namespace
