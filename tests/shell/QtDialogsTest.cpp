#include "platform/Dialogs.h"

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Answers the next modal message box by pressing one of its standard buttons, noting its
// title and buttons first.
struct BoxAnswer {
    QMessageBox::StandardButton press;
    QString title, text;
    QMessageBox::StandardButtons buttons;

    void arm() {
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
             dialogs.error(nullptr, "Bad file");
             return true;
         },
         QMessageBox::Ok, true, "Error!", QMessageBox::Ok},
        {[&] { return dialogs.okCancel(nullptr, "Convert another file?", "Bad file"); }, QMessageBox::Ok, true,
         "Convert another file?", QMessageBox::Ok | QMessageBox::Cancel},
        {[&] { return dialogs.okCancel(nullptr, "Q", "Bad file"); }, QMessageBox::Cancel, false, "Q",
         QMessageBox::Ok | QMessageBox::Cancel},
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
        BoxAnswer answer{c.press, {}, {}, {}};
        answer.arm();
        EXPECT_EQ(c.ask(), c.answer) << c.title.toStdString();
        EXPECT_EQ(answer.title, c.title);
        EXPECT_EQ(answer.text, "Bad file");
        EXPECT_EQ(answer.buttons, c.buttons) << c.title.toStdString();
    }
}

TEST(QtDialogs, filtersShowNamesWhereGiven) {
    platform::FileRequest request;
    request.patterns = {"*.swf", "*.js", "*.prm"};
    EXPECT_EQ(platform::filterText(request), "*.swf;;*.js;;*.prm");
    request.names = {"Movies", "", "Effect data"};
    EXPECT_EQ(platform::filterText(request), "Movies (*.swf);;*.js;;Effect data (*.prm)");
}

}  // namespace
