/*
 * Implements the colour picker's state changes: setting a colour exactly, picking a grid cell,
 * dragging a channel marker or typing a channel value each update the current, custom and palette
 * colours and the three marker positions together. The drop-down's placement is derived from the
 * stored collapsed bounds and the open flag. Mouse handlers report what changed so the widget can
 * repaint or move the control; mouseDown must come before mouseDrag, since only it sets dragging.
 */
#include "editor/model/kvcolormodel.h"

#include "generator/kvutil.h"

#include <algorithm>
#include <cstdint>

int kvcolormodel::paletteColour(int channel, int row, int base) {
    // Row 0 maps to 99*255/100 = 252 and row 99 to 0, so a palette runs from near full intensity
    // at the top to zero at the bottom.
    const int v = (99 - row) * 255 / 100;
    switch (channel) {
        case 0: return rgb(v, green(base), blue(base));
        case 1: return rgb(red(base), v, blue(base));
        default: return rgb(red(base), green(base), v);
    }
}

int kvcolormodel::cellColour(int index) const {
    // Index 13 reads the custom colour rather than its table entry; indexes outside 0..13 throw
    // out_of_range from at().
    return index == customCell ? customcolorint : cells.at(static_cast<std::size_t>(index));
}

void kvcolormodel::setIntColor(int colour) {
    // Bits above the 24 colour bits are dropped so the stored colour and its channels agree.
    colour &= 0xFFFFFF;
    currentcolorint = colour;
    customcolorint = colour;
    palettecolor = colour;
    // Selecting the custom cell lets later field edits change the current colour as well.
    selpos = customCell;
    pos = {toPos(red(colour)), toPos(green(colour)), toPos(blue(colour))};
}

void kvcolormodel::setBounds(const Geometry& bounds) {
    if (!isdown) collapsed = bounds;
}

kvcolormodel::Geometry kvcolormodel::geometry(int limit) const {
    if (!isdown) return collapsed;
    const int h = collapsed.height;
    // How far the open control's bottom (y + 6h) passes the limit: y 200, h 30, limit 300 gives d
    // = 80 and top = 120.
    const int d = std::max(0, collapsed.y + 6 * h - limit);
    // Moving up never goes past the parent's top edge, or the drop-down would leave its page.
    const int top = std::max(0, collapsed.y - d);
    return {collapsed.x, std::min(collapsed.y, top), collapsed.width, 6 * h};
}

kvcolormodel::Geometry kvcolormodel::collapse(bool open, int limit) {
    isdown = open;
    return geometry(limit);
}

kvcolormodel::Change kvcolormodel::mouseDown(int x, int y, int limit) {
    const int w = collapsed.width;
    const int h = collapsed.height;
    Change change;
    if (isdown) {
        // While open, a click inside the header strip closes the control.
        if (0 < x && x < w && 0 < y && y < h) {
            collapse(false, limit);
            change.geometry = true;
        }
    } else {
        // A click on the closed control opens it, and the same coordinates still go through the
        // checks below.
        collapse(true, limit);
        change.geometry = true;
    }

    if (x > 40) {
        // A strip 107 to 119 pixels below the header, between 40-pixel margins, closes the picker.
        if (x < w - 40 && h + 107 < y && y < h + 119) {
            collapse(false, limit);
            change.geometry = true;
        }
        if (x < 110 && h < y && y < h + 20) {
            // Cells are 10-pixel squares, 7 per row from x 40: x 75 and y h+15 give 3 + 7 = 10; x
            // 100..109 on the second row gives 13, the custom colour.
            selpos = (x - 40) / 10 + 7 * ((y - h) / 10);
            currentcolorint = cellColour(selpos);
            palettecolor = currentcolorint;
            pos = {toPos(red(currentcolorint)), toPos(green(currentcolorint)), toPos(blue(currentcolorint))};
            change.fields = true;
        }
    }
    dragging = true;
    return change;
}

bool kvcolormodel::mouseDrag(int x, int y) {
    if (!dragging) return false;
    const int h = collapsed.height;
    // Only the 100-pixel palette band below the header counts, and each channel's marker column is
    // a narrow strip.
    if (y < h || y >= h + 100) return false;
    int channel;
    if (8 < x && x < 15)
        channel = 0;
    else if (18 < x && x < 25)
        channel = 1;
    else if (28 < x && x < 35)
        channel = 2;
    else
        return false;
    std::array<int, 3> moved = pos;
    // Offset 0 from the header sets 99 and the bottom row sets 0, matching the palette's top-high
    // layout.
    moved[static_cast<std::size_t>(channel)] = 99 - (y - h);
    setColorFromPos(moved[0], moved[1], moved[2]);
    return true;
}

void kvcolormodel::setColorFromPos(int r, int g, int b) {
    selpos = customCell;
    pos = {r, g, b};
    customcolorint = colourFromPos(r, g, b);
    palettecolor = customcolorint;
    currentcolorint = customcolorint;
}

void kvcolormodel::updateFromField(int channel, const std::string& text) {
    // 64-bit so that any value the field can hold maps to a position without wrapping;
    // anything outside 0..255 lands outside 0..100 and reads as 0.
    const std::int64_t value = kvutil::getInteger(text);
    // A field value of 128 gives 50; 300 gives 117, which is out of range and becomes 0.
    std::int64_t p = value * 100 / 255;
    if (p < 0 || p > 100) p = 0;
    pos.at(static_cast<std::size_t>(channel)) = static_cast<int>(p);
    customcolorint = colourFromPos(pos[0], pos[1], pos[2]);
    palettecolor = customcolorint;
    // A picked palette cell stays current; only with the custom cell selected does the edit change
    // the colour in use.
    if (selpos == customCell) currentcolorint = customcolorint;
}
