#include "saverstub/SimpleShockwaveFlash.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>

namespace saverstub {

namespace {
// The header and the tags before the first frame lie well inside this; the rest is not needed.
constexpr qint64 kSummaryBytes = 64 * 1024;
}

TSimpleShockwaveFlash::TSimpleShockwaveFlash(QWidget* parent) : QWidget(parent) {
    setObjectName("FFlash");
    setMouseTracking(true);
    connect(&timer, &QTimer::timeout, this, &TSimpleShockwaveFlash::nextFrame);
}

void TSimpleShockwaveFlash::setMovie(const QString& path) {
    moviePath = path;
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(kSummaryBytes) : QByteArray();
    info = readMovieSummary(std::string_view(head.constData(), static_cast<size_t>(head.size())));
    frame = 0;
    update();
}

void TSimpleShockwaveFlash::Play() {
    if (!info.valid) return;
    const double rate = info.frameRate > 0 ? info.frameRate : 12;
    timer.start(static_cast<int>(1000 / rate));
}

void TSimpleShockwaveFlash::Stop() { timer.stop(); }

void TSimpleShockwaveFlash::Rewind() {
    frame = 0;
    update();
}

void TSimpleShockwaveFlash::nextFrame() {
    frame = info.frameCount > 0 ? (frame + 1) % info.frameCount : 0;
}

void TSimpleShockwaveFlash::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Without a movie the control shows nothing of its own.
    const QRgb colour = info.valid ? static_cast<QRgb>(info.background) : 0x000000;
    painter.fillRect(rect(), QColor::fromRgb(colour));
}

void TSimpleShockwaveFlash::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void TSimpleShockwaveFlash::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

}  // namespace saverstub
