#pragma once
// The About window: the program's logo, also the start-up splash. A click on the picture hides it.

#include <string>

#include <QPixmap>
#include <QWidget>

class kvaboutdialog : public QWidget {
    Q_OBJECT

public:
    // `logo` is the picture file; `programname` titles the window and stands in for a missing logo.
    kvaboutdialog(QWidget* parent, const std::string& programname, const std::string& logo);

    // Shows the window over the main window's outer bounds, as Help > About places it.
    void showOver(const QRect& outer);
    // While starting, the main window may not have its place yet: the splash takes the middle of
    // the screen rather than a corner of a window that is about to move.
    void centreOnScreen();
    void repaintPicture();

    void aboutvelumobuttonActionPerformed();

private:
    QPixmap logoimage;
    QWidget* imageholderpanel = nullptr;
};
