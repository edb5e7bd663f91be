#pragma once
// The shell's dialogs are child windows of the main window with a title bar and a close box,
// neither resizable nor modal, their controls at fixed pixel positions.

#include <QString>
#include <QWidget>

// A hidden dialog window of the given size.
inline QWidget* kvdialogwindow(QWidget* parent, const char* name, const QString& title, int width, int height) {
    auto* d = new QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                      Qt::MSWindowsFixedSizeDialogHint);
    d->setObjectName(name);
    d->setWindowTitle(title);
    d->setFixedSize(width, height);
    d->hide();
    return d;
}

// Names a control (when given a name) and sets its bounds: x, y, width, height.
template <typename W>
W* kvplace(W* widget, const char* name, int x, int y, int w, int h) {
    if (name != nullptr) widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}
