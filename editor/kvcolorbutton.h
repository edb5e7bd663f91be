#pragma once

#include "editor/model/kvcolormodel.h"

#include <QFont>
#include <QImage>
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;

// The colour control: a swatch that drops down in place to a grid of 14 colours, three
// channel palettes with draggable markers, three decimal fields and an "OK" bar.
// The value is an integer 0xRRGGBB.
class kvcolorbutton : public QWidget {
    Q_OBJECT
public:
    kvcolorbutton(QWidget* parent, int style, const QFont& font);

    void setIntColor(int colour);
    int getIntColor() const { return model.getIntColor(); }
    void setBounds(int x, int y, int width, int height);
    void collapse(bool open);
    void setParentHeight(int height) { model.setParentHeight(height); }

    const kvcolormodel& state() const { return model; }
    QLineEdit* field(int channel) const { return fields[static_cast<std::size_t>(channel)]; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void initGraphics();
    void paint1(QPainter& g);
    void paint2(QPainter& g);
    void setFields();
    void placeFromModel();
    int dropLimit() const;
    void rebuildPalettes();

    kvcolormodel model;
    QFont font;
    std::array<QLineEdit*, 3> fields{};
    std::array<QLabel*, 6> labels{};
    std::array<QImage, 3> palettes;
    int palettesFor = -1;
    bool graphicsinitialized = false;
    QColor backgroundcolor;
};
