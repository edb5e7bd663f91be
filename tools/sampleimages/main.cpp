// Draws a sample picture for the effects that show one: a landscape at sunset (sky, sun, sea
// and hills), smooth gradients that show off how an effect treats a picture.
// Usage: sampleimages <out.jpg|out.png> <width> <height>
//        sampleimages --photo <photo> <out.jpg|out.png> <width> <height>
// The second form makes a sample from a photograph: scaled to cover the size and cut to it round
// the middle, so the effect's demo shows real pictures at the size the movie uses.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// A line of hills from left to right: a sum of two waves at height `base` (share of the height).
QPainterPath hills(int w, int h, double base, double amplitude, double phase) {
    QPainterPath path;
    path.moveTo(0, h);
    // Every 4 pixels and at the right edge itself: a width that is no multiple of 4 would
    // otherwise end the hills in a slope down to the corner, a light strip down the right edge.
    for (int step = 0;; step += 4) {
        const int x = std::min(step, w);
        const double t = double(x) / w;
        const double y =
            h * (base - amplitude * (std::sin(t * 5.0 + phase) * 0.6 + std::sin(t * 11.0 + phase * 2) * 0.4));
        path.lineTo(x, y);
        if (x == w) break;
    }
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

bool sizeIsSane(int w, int h) {
    if (w < 16 || h < 16 || w > 4000 || h > 4000) {
        std::fprintf(stderr, "sampleimages: a size from 16 to 4000 pixels\n");
        return false;
    }
    return true;
}

int photo(const char* in, const char* out, int w, int h) {
    QImage source(QString::fromLocal8Bit(in));
    if (source.isNull()) {
        std::fprintf(stderr, "sampleimages: cannot read the photograph %s\n", in);
        return 1;
    }
    const QImage scaled = source.convertToFormat(QImage::Format_RGB32)
                              .scaled(w, h, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage cut = scaled.copy((scaled.width() - w) / 2, (scaled.height() - h) / 2, w, h);
    if (!cut.save(QString::fromLocal8Bit(out), nullptr, 85)) {
        std::fprintf(stderr, "sampleimages: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool photoMode = argc == 6 && std::string_view(argv[1]) == "--photo";
    if (argc != 4 && !photoMode) {
        std::fprintf(stderr,
                     "usage: sampleimages <out.jpg|out.png> <width> <height>\n"
                     "       sampleimages --photo <photo> <out.jpg|out.png> <width> <height>\n");
        return 1;
    }
    QGuiApplication app(argc, argv);
    if (photoMode) {
        const int w = std::atoi(argv[4]), h = std::atoi(argv[5]);
        return sizeIsSane(w, h) ? photo(argv[2], argv[3], w, h) : 1;
    }
    const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
    if (!sizeIsSane(w, h)) {
        return 1;
    }
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, h * 0.62);
    sky.setColorAt(0, QColor(0x1c, 0x2a, 0x5e));
    sky.setColorAt(0.55, QColor(0xc8, 0x5a, 0x6e));
    sky.setColorAt(1, QColor(0xff, 0xb8, 0x5c));
    p.fillRect(0, 0, w, h, sky);

    const QPointF sun(w * 0.68, h * 0.55);
    QRadialGradient glow(sun, h * 0.5);
    glow.setColorAt(0, QColor(255, 240, 200, 220));
    glow.setColorAt(0.15, QColor(255, 210, 140, 160));
    glow.setColorAt(1, QColor(255, 180, 100, 0));
    p.fillRect(0, 0, w, h, glow);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xf1, 0xc9));
    p.drawEllipse(sun, h * 0.09, h * 0.09);

    QLinearGradient sea(0, h * 0.62, 0, h);
    sea.setColorAt(0, QColor(0xe0, 0x8a, 0x5a));
    sea.setColorAt(1, QColor(0x20, 0x30, 0x58));
    p.fillRect(QRectF(0, h * 0.62, w, h * 0.38), sea);
    // The sun's path on the water.
    for (int i = 0; i < 14; ++i) {
        const double y = h * (0.64 + i * 0.025);
        const double half = w * (0.05 - i * 0.0025);
        p.setBrush(QColor(255, 230, 170, 170 - i * 10));
        p.drawRect(QRectF(sun.x() - half, y, half * 2, h * 0.008));
    }

    p.setBrush(QColor(0x5a, 0x2e, 0x4a));
    p.drawPath(hills(w, h, 0.62, 0.12, 0.4));
    p.setBrush(QColor(0x2c, 0x1a, 0x30));
    p.drawPath(hills(w, h, 0.9, 0.05, 2.1));
    p.end();

    if (!image.save(QString::fromLocal8Bit(argv[1]), nullptr, 88)) {
        std::fprintf(stderr, "sampleimages: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
