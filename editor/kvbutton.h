#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <string>

// A push button that draws itself: a bevel, an image and a caption side by side, sunken
// while the mouse button is held on it. It fires no action of its own; owners connect to
// mouseDown/mouseUp, the way the editor reacts to its buttons on the press.
class kvbutton : public QWidget {
    Q_OBJECT
public:
    // Where the image and the caption start, for a control `width` wide. Plain arithmetic so
    // the placement can be checked without painting; an absent part has width 0.
    struct ContentPlacement {
        int imageX;
        int captionX;
    };
    static ContentPlacement placeContent(int width, int imageWidth, int captionWidth);

    kvbutton(QWidget* parent, int style, const std::string& text, const QPixmap& image, const QFont& font);

    void setBackground(const QColor& colour);
    QColor background() const { return backgroundcolor; }
    bool isDown() const { return isdown; }
    std::string getText() const { return text; }

signals:
    void mouseDown();
    void mouseUp();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string text;
    QPixmap img;
    QFont font;
    QColor backgroundcolor;
    bool isdown = false;
};
