/*
 * Gives kvcolormodel a widget face; the model holds the colour, the bounds and whether the control
 * is dropped down. Mouse events go to the model, and the Change it returns says whether the
 * decimal fields or the geometry must be refreshed. placeFromModel then sizes the widget and shows
 * the child fields and labels only while the control is open. Painting reads only the model: the
 * collapsed swatch always, and the palettes, the cell grid and the OK bar when open. dropLimit
 * caps the drop-down height for every geometry call.
 */
#include "editor/kvcolorbutton.h"

#include "editor/kvbevel.h"
#include "qtconvert/Latin1.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Splits a 0xRRGGBB value into its channels with the model's helpers.
QColor toColor(int rgb) { return QColor(kvcolormodel::red(rgb), kvcolormodel::green(rgb), kvcolormodel::blue(rgb)); }

}  // namespace

kvcolorbutton::kvcolorbutton(QWidget* parent, int /*style*/, const QFont& font) : QWidget(parent), font(font) {
    // The widget has zero size until setBounds gives it real bounds.
    setGeometry(0, 0, 0, 0);
    // Placed from the initial collapsed height of 30; they stay put when the height changes.
    static const char* const captions[6] = {"R:", "G:", "B:", "R", "G", "B"};
    static const QRect labelBounds[6] = {{40, 60, 20, 20}, {40, 80, 20, 20},  {40, 100, 20, 20},
                                         {9, 127, 10, 20}, {19, 127, 10, 20}, {29, 127, 10, 20}};
    // The first three labels sit left of the edit fields, at their rows 60, 80 and 100. The last
    // three sit under the channel palettes.
    for (int i = 0; i < 6; ++i) {
        QLabel* label = new QLabel(QString::fromLatin1(captions[i]), this);
        label->setFont(font);
        label->setGeometry(labelBounds[i]);
        label->hide();
        labels[static_cast<std::size_t>(i)] = label;
    }
    for (int channel = 0; channel < 3; ++channel) {
        QLineEdit* edit = new QLineEdit(QStringLiteral("0"), this);
        edit->setFont(font);
        edit->setGeometry(55, 60 + 20 * channel, 30, 20);
        edit->hide();
        // Only an edit of the text changes the colour: keys that move the focus or the
        // cursor leave a loaded colour exactly as it was.
        connect(edit, &QLineEdit::textEdited, this, [this, channel](const QString& text) {
            // The model gets the field's Latin-1 bytes together with its channel number. The
            // repaint then shows the new swatch.
            model.updateFromField(channel, latin1(text));
            update();
        });
        fields[static_cast<std::size_t>(channel)] = edit;
    }
}

void kvcolorbutton::setIntColor(int colour) {
    model.setIntColor(colour);
    // The fields are refilled from the model's stored value, not from the argument.
    setFields();
    update();
}

void kvcolorbutton::setBounds(int x, int y, int width, int height) {
    model.setBounds({x, y, width, height});
    setGeometry(x, y, width, height);
}

int kvcolorbutton::dropLimit() const {
    // Example: a model height of 600 inside a 400-pixel page gives 400. With no parent, or a
    // parent of height 0, the model's value stands.
    int limit = model.parentHeight();
    // The editor gives its own height, which is taller than the page that holds the
    // control; the page is what the drop-down must stay inside.
    if (const QWidget* parent = parentWidget(); parent != nullptr && parent->height() > 0)
        limit = std::min(limit, parent->height());
    return limit;
}

void kvcolorbutton::collapse(bool open) {
    model.collapse(open, dropLimit());
    placeFromModel();
}

void kvcolorbutton::placeFromModel() {
    const kvcolormodel::Geometry g = model.geometry(dropLimit());
    setGeometry(g.x, g.y, g.width, g.height);
    const bool open = model.isDown();
    // Fields and labels are visible only while the control is dropped down. raise lifts the open
    // control above its siblings so the grid is not drawn under them.
    for (QWidget* w : fields) w->setVisible(open);
    for (QWidget* w : labels) w->setVisible(open);
    if (open) raise();
    update();
}

void kvcolorbutton::setFields() {
    const int c = model.getIntColor();
    const int channels[3] = {kvcolormodel::red(c), kvcolormodel::green(c), kvcolormodel::blue(c)};
    for (std::size_t i = 0; i < 3; ++i) fields[i]->setText(QString::number(channels[i]));
}

void kvcolorbutton::initGraphics() {
    // This runs at the first paint. The Midlight colour is masked to 0xRRGGBB, dropping alpha,
    // before the model receives it.
    backgroundcolor = palette().color(QPalette::Window);
    model.setLightShadow(static_cast<int>(palette().color(QPalette::Midlight).rgb() & 0xFFFFFF));
    graphicsinitialized = true;
}

void kvcolorbutton::rebuildPalettes() {
    const int base = model.paletteBase();
    // The images are cached per paletteBase, so a repaint with an unchanged base skips all 1200
    // setPixel calls.
    if (base == palettesFor) return;
    for (int channel = 0; channel < 3; ++channel) {
        QImage image(4, 100, QImage::Format_RGB32);
        for (int row = 0; row < 100; ++row) {
            // Each row is one colour across all 4 pixels, and the top byte is forced to FF so
            // every pixel is opaque.
            const QRgb pixel = 0xFF000000u | static_cast<QRgb>(kvcolormodel::paletteColour(channel, row, base));
            for (int x = 0; x < 4; ++x) image.setPixel(x, row, pixel);
        }
        palettes[static_cast<std::size_t>(channel)] = image;
    }
    palettesFor = base;
}

void kvcolorbutton::paintEvent(QPaintEvent*) {
    if (!graphicsinitialized) initGraphics();
    QPainter g(this);
    if (model.isDown())
        paint2(g);
    else
        paint1(g);
}

void kvcolorbutton::paint1(QPainter& g) {
    // This uses the collapsed bounds even when open, so the swatch keeps its place at the top of
    // the dropped-down control.
    const kvcolormodel::Geometry& c = model.collapsedGeometry();
    g.fillRect(rect(), backgroundcolor);
    kvdrawShadow(g, palette(), 0, 0, width(), height(), false);
    g.fillRect(4, 3, c.width - 8, c.height - 8, toColor(model.getIntColor()));
    g.setPen(Qt::black);
    g.drawRect(4, 3, c.width - 8, c.height - 8);
}

void kvcolorbutton::paint2(QPainter& g) {
    paint1(g);
    const int w = model.collapsedGeometry().width;
    const int h = model.collapsedGeometry().height;

    rebuildPalettes();
    for (int channel = 0; channel < 3; ++channel) {
        const int x = 10 + 10 * channel;
        // The palettes go at x 10, 20 and 30, starting at the collapsed height h, and each gets a
        // frame one pixel outside it.
        g.drawImage(x, h, palettes[static_cast<std::size_t>(channel)]);
        g.setPen(Qt::black);
        g.drawRect(x - 1, h - 1, 5, 101);
        const int x0 = x - 2;
        // Position 0 lands on the bottom row and 99 on the top; with h of 30, position 0 gives y
        // 129. The marker is an 8-pixel bar with a 5-pixel tick at each end.
        const int y = h + 99 - model.position(channel);
        g.drawLine(x0, y, x0 + 7, y);
        g.drawLine(x0, y - 2, x0, y + 2);
        g.drawLine(x0 + 7, y - 2, x0 + 7, y + 2);
    }

    for (int k = 0; k < kvcolormodel::cellCount; ++k) {
        // There are seven cells per row, so cell 8 goes to x 50, y h + 10.
        const int x = 40 + 10 * (k % 7);
        const int y = h + 10 * (k / 7);
        g.fillRect(x, y, 10, 10, toColor(model.cellColour(k)));
        g.setPen(Qt::black);
        g.drawRect(x, y, 10, 10);
    }
    // The white outline is drawn after all the cells so no neighbour's black frame covers it.
    g.setPen(Qt::white);
    g.drawRect(40 + 10 * (model.selected() % 7), h + 10 * (model.selected() / 7), 10, 10);

    // The OK bar sits below the 100-pixel palettes, inset 40 pixels on each side.
    kvdrawShadow(g, palette(), 40, h + 106, w - 80, 13, false);
    g.setPen(Qt::black);
    g.setFont(font);
    g.drawText(w / 2 - 9, h + 105 + QFontMetrics(font).ascent(), QStringLiteral("OK"));
}

void kvcolorbutton::mousePressEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    const kvcolormodel::Change change = model.mouseDown(p.x(), p.y(), dropLimit());
    // The fields are refreshed before placement so the open control shows the current numbers. The
    // repaint runs whatever changed.
    if (change.fields) setFields();
    if (change.geometry) placeFromModel();
    update();
}

// Only the model learns of the release, and nothing is repainted.
void kvcolorbutton::mouseReleaseEvent(QMouseEvent*) { model.mouseUp(); }

void kvcolorbutton::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    // Qt sends move events only while a button is held, unless mouse tracking is on. A true result
    // means the drag changed the colour.
    if (model.mouseDrag(p.x(), p.y())) {
        setFields();
        update();
    }
}
