#pragma once
// The shell's dialogs are child windows of the main window with a title bar and a close box,
// neither resizable nor modal, their controls at fixed pixel positions. As dialog windows they
// stay in front of the main window (also after a file chooser of theirs has closed).

#include <QRect>
#include <QString>
#include <QWidget>

// A hidden dialog window of the given size; each dialog of the shell is one, owning its controls.
class kvdialogwindow : public QWidget {
public:
    kvdialogwindow(QWidget* parent, const char* name, const QString& title, int width, int height)
        : QWidget(parent,
                  Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
        setObjectName(name);
        setWindowTitle(title);
        setFixedSize(width, height);
        hide();
    }

    // Shows the dialog in front of the main window, with the focus.
    void present() {
        show();
        raise();
        activateWindow();
    }
};

// Where a dialog of this size shows over its parent's outer bounds: centred, and moved inside
// the screen's free area where it would stick out.
inline QRect kvdialogplace(const QRect& parent, const QSize& dialog, const QRect& screen) {
    QRect r(QPoint(0, 0), dialog);
    r.moveCenter(parent.center());
    if (r.right() > screen.right()) r.moveRight(screen.right());
    if (r.bottom() > screen.bottom()) r.moveBottom(screen.bottom());
    if (r.left() < screen.left()) r.moveLeft(screen.left());
    if (r.top() < screen.top()) r.moveTop(screen.top());
    return r;
}

// Names a control (when given a name) and sets its bounds: x, y, width, height.
template <typename W>
W* kvplace(W* widget, const char* name, int x, int y, int w, int h) {
    if (name != nullptr) widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}
