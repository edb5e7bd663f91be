// Draws the pictures the editor program loads from its system folder: three button images,
// three tree icons, the window icon and the About logo. Usage: shellimages <folder>
// Every GIF written is read back with Qt's own GIF reader and compared pixel by pixel.

#include <cstdio>
#include <functional>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "gifwriter.h"

namespace {

// The canvas starts fully transparent, so every pixel the paint function leaves alone becomes the
// GIF's transparent index 0.
QImage draw(int w, int h, const std::function<void(QPainter&)>& paint) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter);
    return image;
}

const QColor ink(0x1F, 0x3A, 0x6E), leaf(0x3C, 0x9A, 0x3C), sun(0xF2, 0xB1, 0x2C), paper(0xFA, 0xFA, 0xF2),
    folder(0xE8, 0xC0, 0x5A), folderDark(0xB8, 0x8A, 0x2A);

// "Create Applet": a play triangle on a round badge.
void testApplet(QPainter& p) {
    // The GIF icons leave antialiasing off, so their edges have no half-transparent pixels for the
    // 128 alpha cut-off to decide, and their colour count stays small.
    p.setPen(QPen(ink, 1));
    p.setBrush(leaf);
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(6, 4), QPoint(12, 8), QPoint(6, 12)}));
}

// "Help": a question mark in a circle.
void help(QPainter& p) {
    p.setPen(QPen(ink, 1));
    p.setBrush(QColor(0x4A, 0x7F, 0xD0));
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree. The arc starts at the left (180°) and sweeps 240°
    // clockwise, which forms the hook of the question mark.
    p.drawArc(5, 3, 6, 5, 180 * 16, -240 * 16);
    p.drawLine(8, 8, 8, 9);
    p.drawPoint(8, 12);
}

// "Generator Log": a sheet with lines of text.
void log(QPainter& p) {
    p.setPen(QPen(ink, 1));
    p.setBrush(paper);
    p.drawRect(3, 1, 10, 14);
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    // Draws five text lines at y 4, 6, 8, 10 and 12. The last one stops at x 8, like the short end
    // of a paragraph.
    for (int y = 4; y <= 12; y += 2) p.drawLine(5, y, y == 12 ? 8 : 11, y);
}

// An effect in the tree: a four-pointed star.
void effect(QPainter& p) {
    // The four points sit at the middle of each edge of the 16×16 icon, and the inner corners at 6
    // and 10.
    QPainterPath star;
    star.moveTo(8, 1);
    star.lineTo(10, 6);
    star.lineTo(15, 8);
    star.lineTo(10, 10);
    star.lineTo(8, 15);
    star.lineTo(6, 10);
    star.lineTo(1, 8);
    star.lineTo(6, 6);
    star.closeSubpath();
    p.setPen(QPen(folderDark, 1));
    p.setBrush(sun);
    p.drawPath(star);
}

void closedFolder(QPainter& p) {
    p.setPen(QPen(folderDark, 1));
    p.setBrush(folder);
    p.drawRect(1, 3, 6, 2);
    p.drawRect(1, 5, 14, 9);
}

void openFolder(QPainter& p) {
    p.setPen(QPen(folderDark, 1));
    // The back panel is a lighter shade of the dark folder colour, so the slanted front flap drawn
    // over it stands out.
    p.setBrush(folderDark.lighter(130));
    p.drawRect(1, 3, 6, 2);
    p.drawRect(1, 5, 12, 9);
    p.setBrush(folder);
    p.drawPolygon(QPolygon({QPoint(3, 8), QPoint(15, 8), QPoint(13, 14), QPoint(1, 14)}));
}

void windowIcon(QPainter& p) {
    // Antialiasing is on here because the icon is saved as ICO, not through the GIF writer with
    // its alpha cut-off.
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 32);
    g.setColorAt(0, QColor(0x3A, 0x5F, 0xB0));
    g.setColorAt(1, ink);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(1, 1, 30, 30, 6, 6);
    p.setPen(QPen(sun, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygon({QPoint(8, 8), QPoint(16, 24), QPoint(24, 8)}));
}

void logo(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    // The sky covers the whole 540×350 logo, so no transparent pixel is left when the image later
    // loses its alpha for JPEG.
    QLinearGradient sky(0, 0, 0, 350);
    sky.setColorAt(0, QColor(0x14, 0x22, 0x48));
    sky.setColorAt(1, QColor(0x4B, 0x2A, 0x6E));
    p.fillRect(0, 0, 540, 350, sky);
    // A few soft glows standing for the effects.
    const struct {
        // Centre, radius and colour of one glow. Each glow fades from alpha 150 at the centre to 0
        // at the rim.
        int x, y, r;
        QColor c;
    } glows[] = {{90, 80, 70, sun}, {450, 110, 90, QColor(0x4A, 0x7F, 0xD0)}, {300, 290, 110, leaf}};
    for (const auto& glow : glows) {
        QRadialGradient r(glow.x, glow.y, glow.r);
        QColor inner = glow.c;
        inner.setAlpha(150);
        QColor outer = glow.c;
        outer.setAlpha(0);
        r.setColorAt(0, inner);
        r.setColorAt(1, outer);
        p.setPen(Qt::NoPen);
        p.setBrush(r);
        p.drawEllipse(QPoint(glow.x, glow.y), glow.r, glow.r);
    }
    p.setPen(Qt::white);
    QFont title("DejaVu Sans", 30, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 110, 540, 60), Qt::AlignCenter, "Advanced Velumo");
    p.setFont(QFont("DejaVu Sans", 12));
    p.setPen(QColor(0xE0, 0xE0, 0xF0));
    p.drawText(QRect(0, 170, 540, 30), Qt::AlignCenter, "Ready-made Flash effects, your way");
    p.setFont(QFont("DejaVu Sans", 8));
    p.drawText(QRect(0, 320, 530, 24), Qt::AlignRight | Qt::AlignVCenter, "Click to close");
}

// Writes the file only after the encoded GIF reads back through Qt's GIF reader. A pixel below
// alpha 128 must come back fully transparent; any other pixel must match in colour, with alpha
// ignored.
bool writeGif(const QString& path, const QImage& image) {
    const QByteArray bytes = gifBytes(image);
    if (bytes.isEmpty()) {
        std::fprintf(stderr, "%s: too many colours for a GIF\n", qPrintable(path));
        return false;
    }
    // A GIF that Qt cannot read gives a null image of size 0×0. That differs from the drawn size,
    // so the check below reports it.
    const QImage back = QImage::fromData(bytes, "GIF").convertToFormat(QImage::Format_ARGB32);
    if (back.size() != image.size()) {
        std::fprintf(stderr, "%s: the GIF does not read back\n", qPrintable(path));
        return false;
    }
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want = image.pixel(x, y), got = back.pixel(x, y);
            const bool same = qAlpha(want) < 128 ? qAlpha(got) == 0 : (got | 0xFF000000u) == (want | 0xFF000000u);
            if (!same) {
                std::fprintf(stderr, "%s: pixel %d,%d reads back wrong\n", qPrintable(path), x, y);
                return false;
            }
        }
    QFile file(path);
    // Succeeds only if the file opens and every byte is written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: shellimages <folder>\n");
        // A wrong argument count exits with 2, while a failed image write exits with 1.
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // The result of mkpath is not checked. A folder that cannot be made shows up as failed writes
    // below.
    QDir().mkpath(dir.path());
    const struct {
        const char* name;
        void (*paint)(QPainter&);
    } icons[] = {{"imtestap.gif", testApplet},
                 {"imhelp.gif", help},
                 {"imlog.gif", log},
                 {"menuiconapple.gif", effect},
                 {"menuiconclosed.gif", closedFolder},
                 {"menuiconopen.gif", openFolder}};
    bool ok = true;
    // ok goes after the call, so every icon is still drawn and written after an earlier failure.
    for (const auto& icon : icons) ok = writeGif(dir.filePath(icon.name), draw(16, 16, icon.paint)) && ok;

    // ICO goes through Qt's image-format plugins. write returns false when no plugin handles the
    // format.
    QImageWriter ico(dir.filePath("velumo.ico"), "ico");
    ok = ico.write(draw(32, 32, windowIcon)) && ok;
    QImageWriter jpg(dir.filePath("logo.jpg"), "jpeg");
    jpg.setQuality(90);
    // JPEG has no alpha, so the logo is converted to an opaque format before writing.
    ok = jpg.write(draw(540, 350, logo).convertToFormat(QImage::Format_RGB32)) && ok;
    if (!ok) std::fprintf(stderr, "shellimages: writing the images into %s failed\n", argv[1]);
    return ok ? 0 : 1;
}
