/*
 * The player form fills the primary screen with the movie widget inside a background panel, and
 * puts a click-through label on top of it for the overlay picture. When the program shows the
 * form, it records the cursor position, rewinds and plays the movie, blanks the cursor, installs
 * an application-wide event filter and places the picture; hiding undoes these steps. The filter
 * passes mouse and key input delivered to a window on to AppMessage, which closes the form. For
 * the main form, closeEvent lets the close through only after the password check. The hooked and
 * cursorHidden flags keep each install and override paired with one removal, and the destructor
 * undoes whatever is still in place.
 */
#include "saverstub/frmOrvellaEngine.h"

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <QVBoxLayout>

#include "qtconvert/FileNameBytes.h"
#include "qtconvert/Latin1.h"
#include "saverstub/SaverSystem.h"
#include "saverstub/SimpleShockwaveFlash.h"

namespace saverstub {

int watermarkPosition(std::int32_t code, int formExtent, int pictureExtent) {
    // Centring: a form 1024 wide with a picture 200 wide gives (1024 - 200) / 2 = 412.
    if (code == -32768) return (formExtent - pictureExtent) / 2;
    // Flush with the far edge at -1: 1024 - 200 + 1 - 1 = 824; -11 gives 814, ten pixels further
    // in.
    if (code >= -32767 && code <= -1) return formExtent - pictureExtent + 1 + code;
    // Zero and positive codes are offsets from the near edge; codes below -32768 are also used as
    // they stand.
    return code;
}

frmOrvellaEngine::frmOrvellaEngine(const Package& package, SaverSystem& system, bool isMainForm)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      package(package),
      system(system),
      mainForm(isMainForm) {
    setObjectName("frmOrvellaEngine");
    setWindowState(Qt::WindowMaximized);
    // Without tracking, mouse moves with no button held would not arrive as MouseMove events.
    setMouseTracking(true);
    QFont f("MS Sans Serif");
    f.setPixelSize(11);
    setFont(f);

    pnlBackground = new QWidget(this);
    pnlBackground->setObjectName("pnlBackground");
    auto* whole = new QVBoxLayout(this);
    whole->setContentsMargins(0, 0, 0, 0);
    whole->addWidget(pnlBackground);
    FFlash = new TSimpleShockwaveFlash(pnlBackground, qpath(system.playerFolder()));
    auto* inner = new QVBoxLayout(pnlBackground);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addWidget(FFlash);
    // With no movie name or no file under that name, the player widget is left without a movie.
    if (!package.MovieFileName.empty() && QFileInfo::exists(qpath(package.MovieFileName)))
        FFlash->setMovie(qpath(package.MovieFileName));

    // The label is a child of the movie widget, so it draws over the movie, and it passes clicks
    // through to the movie beneath.
    imgWatermark = new QLabel(FFlash);
    imgWatermark->setObjectName("imgWatermark");
    imgWatermark->setAttribute(Qt::WA_TranslucentBackground);
    imgWatermark->setAttribute(Qt::WA_TransparentForMouseEvents);
    imgWatermark->hide();
}

frmOrvellaEngine::~frmOrvellaEngine() {
    if (hooked) qApp->removeEventFilter(this);
    if (cursorHidden) QApplication::restoreOverrideCursor();
}

void frmOrvellaEngine::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show and hide events come from the window system; only those caused by show()
    // and hide() start or stop the saver.
    if (!event->spontaneous()) FormShow();
}

void frmOrvellaEngine::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) FormHide();
}

void frmOrvellaEngine::FormShow() {
    FCursorPos = QCursor::pos();
    // The form covers the primary screen from its origin, whatever the maximized state left.
    if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(QRect(QPoint(0, 0), screen->size()));
    FFlash->Rewind();
    FFlash->Play();
    // Qt stacks override cursors, so the flag makes sure only one is pushed for the one restore in
    // FormHide.
    if (!cursorHidden) QApplication::setOverrideCursor(Qt::BlankCursor);
    cursorHidden = true;
    if (!hooked) qApp->installEventFilter(this);
    hooked = true;

    QPixmap picture;
    // With no picture kind the pixmap stays null; otherwise the bytes are decoded with the stated
    // format.
    if (package.pictureKind != PictureKind::None)
        picture.loadFromData(reinterpret_cast<const uchar*>(package.WatermarkPicture.data()),
                             static_cast<uint>(package.WatermarkPicture.size()),
                             package.pictureKind == PictureKind::Bitmap ? "BMP" : "JPEG");
    imgWatermark->setPixmap(picture);
    if (picture.isNull()) return;
    imgWatermark->resize(picture.size());
    // The position uses the form's size after the resize above, so placement from the far edge and
    // centring match the screen.
    imgWatermark->move(watermarkPosition(package.WatermarkLeft, width(), picture.width()),
                       watermarkPosition(package.WatermarkTop, height(), picture.height()));
    imgWatermark->show();
}

void frmOrvellaEngine::FormHide() {
    if (hooked) qApp->removeEventFilter(this);
    hooked = false;
    FFlash->Stop();
    if (cursorHidden) QApplication::restoreOverrideCursor();
    cursorHidden = false;
}

void frmOrvellaEngine::closeEvent(QCloseEvent* event) {
    // Only the main form asks for the password; the preview always closes.
    if (mainForm && !CheckSaverPassword())
        event->ignore();
    else
        event->accept();
}

bool frmOrvellaEngine::eventFilter(QObject* watched, QEvent* event) {
    // Each input reaches the filter once per widget it travels through, but once only on its
    // window: that delivery is the message as the system queued it.
    switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress: break;
        default: return false;
    }
    // Found by address among the windows: the web view's own objects come from a library built
    // without type information, so asking the object itself is not done.
    const QWindowList windows = QGuiApplication::allWindows();
    // Only deliveries whose target is one of the application's windows count, so each input is
    // judged once.
    if (std::find(windows.begin(), windows.end(), watched) != windows.end()) AppMessage(event);
    return false;
}

void frmOrvellaEngine::AppMessage(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove: {
            const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
            // Moves of up to 4 pixels on each axis are ignored: from (100,100), a move to
            // (104,103) keeps the saver, and (105,100) closes it.
            if (std::abs(at.x() - FCursorPos.x()) > 4 || std::abs(at.y() - FCursorPos.y()) > 4) close();
            break;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: close(); break;
        case QEvent::MouseButtonPress: {
            const Qt::MouseButton b = static_cast<QMouseEvent*>(event)->button();
            // Other mouse buttons leave the saver running.
            if (b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton) close();
            break;
        }
        default: break;
    }
}

bool frmOrvellaEngine::CheckSaverPassword() {
    const std::optional<std::uint32_t> use = system.screenSaveUsePassword();
    // When the setting is missing or zero, no password is asked and the saver may close.
    if (!use || *use == 0) return true;
    try {
        // An empty answer, or any exception from the check, lets the saver close.
        return system.verifyScreenSavePassword(this).value_or(true);
    } catch (...) {
        return true;
    }
}

}  // namespace saverstub
