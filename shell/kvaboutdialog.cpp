#include "shell/kvaboutdialog.h"

#include <functional>

#include <QPainter>
#include <QScreen>

#include "qtconvert/Latin1.h"
#include "shell/kvfonts.h"

namespace {

// The About picture: draws the logo unscaled and hides its window on a click.
class kvimagepanel : public QWidget {
public:
    kvimagepanel(QWidget* parent, const QPixmap& picture, const QString& caption, std::function<void()> clicked)
        : QWidget(parent), picture(picture), caption(caption), clicked(std::move(clicked)) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        if (!picture.isNull()) {
            painter.drawPixmap(0, 0, picture);
            return;
        }
        // Without its logo file the window still says what it is.
        painter.fillRect(rect(), QColor(0x20, 0x30, 0x60));
        painter.setPen(Qt::white);
        painter.setFont(kvfont("Dialog", 18, true));
        painter.drawText(rect(), Qt::AlignCenter, caption);
    }
    // A press alone does nothing; the release (or a double-click) closes the picture.
    void mouseReleaseEvent(QMouseEvent*) override { clicked(); }
    void mouseDoubleClickEvent(QMouseEvent*) override { clicked(); }

private:
    QPixmap picture;
    QString caption;
    std::function<void()> clicked;
};

}  // namespace

kvaboutdialog::kvaboutdialog(QWidget* parent, const std::string& programname, const std::string& logo)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName("AboutVelumoDialog");
    setWindowTitle(qtext("About " + programname));
    hide();
    setGeometry(0, 0, 540, 350);
    // A missing or unreadable picture leaves it empty: the window works without it.
    logoimage = QPixmap(qtext(logo));
    imageholderpanel =
        new kvimagepanel(this, logoimage, qtext(programname), [this] { aboutvelumobuttonActionPerformed(); });
    imageholderpanel->setObjectName("imageholderpanel");
    imageholderpanel->setGeometry(0, 0, 540, 350);
}

void kvaboutdialog::showOver(const QRect& outer) {
    // The constants 546 and 356 are not the window's size; the placement keeps them.
    setGeometry(outer.x() + (outer.width() - 546) / 2, outer.y() + (outer.height() - 356) / 2, 540, 350);
    show();
    raise();
}

void kvaboutdialog::centreOnScreen() {
    if (const QScreen* s = parentWidget()->screen()) {
        QRect r(QPoint(0, 0), size());
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

void kvaboutdialog::repaintPicture() { imageholderpanel->update(); }

void kvaboutdialog::aboutvelumobuttonActionPerformed() { hide(); }
