#pragma once

#include <array>
#include <string>

// The state and arithmetic of the colour picker, apart from its drawing.
//
// Colours are integers 0xRRGGBB. The palette markers stand at percentages 0..100, and every
// conversion goes through integer division, so a colour made from the markers is quantised
// to 101 steps per channel. A colour given by setIntColor is kept exactly until the user
// moves a marker, picks a cell or edits a channel.
class kvcolormodel {
public:
    static constexpr int cellCount = 14;
    static constexpr int customCell = 13;

    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Geometry&) const = default;
    };

    // What a user action changed, so the widget knows what to redo.
    struct Change {
        bool geometry = false;  // dropped down or collapsed: place the control again
        bool fields = false;    // rewrite the three channel fields from the current colour
    };

    static int red(int colour) { return (colour >> 16) & 0xFF; }
    static int green(int colour) { return (colour >> 8) & 0xFF; }
    static int blue(int colour) { return colour & 0xFF; }
    static int rgb(int r, int g, int b) { return (r << 16) + (g << 8) + b; }
    static int toPos(int channel) { return channel * 100 / 255; }
    static int toChannel(int pos) { return pos * 255 / 100; }
    static int colourFromPos(int r, int g, int b) { return rgb(toChannel(r), toChannel(g), toChannel(b)); }
    // The colour of pixel row `row` (0 at the top, 99 at the bottom) of the palette of
    // `channel` (0 red, 1 green, 2 blue) drawn for `base`: the other two channels stay.
    static int paletteColour(int channel, int row, int base);

    // Cell 6 of the grid is the toolkit's light shadow colour, which only the widget knows.
    void setLightShadow(int colour) { cells[6] = colour; }
    int cellColour(int index) const;

    void setIntColor(int colour);
    int getIntColor() const { return currentcolorint; }
    int customColour() const { return customcolorint; }
    // The colour the palettes are drawn for.
    int paletteBase() const { return palettecolor; }
    int position(int channel) const { return pos[channel]; }
    int selected() const { return selpos; }

    bool isDown() const { return isdown; }
    const Geometry& collapsedGeometry() const { return collapsed; }
    int parentHeight() const { return parentheight; }
    void setParentHeight(int height) { parentheight = height; }
    // Keeps the geometry as the collapsed one unless the control is dropped down.
    void setBounds(const Geometry& bounds);
    // Where the control goes when it opens or closes. Open: 6 times as high, moved up just
    // enough that its bottom stays at or above `limit` (the smaller of the parent's height
    // and parentHeight) but never above the parent's top.
    Geometry collapse(bool open, int limit);
    Geometry geometry(int limit) const;

    Change mouseDown(int x, int y, int limit);
    void mouseUp() { dragging = false; }
    // Answers whether the colour changed.
    bool mouseDrag(int x, int y);
    void setColorFromPos(int r, int g, int b);
    // A channel field's text was edited (channel 0 red, 1 green, 2 blue).
    void updateFromField(int channel, const std::string& text);

private:
    std::array<int, cellCount> cells{0x000000, 0x0000FF, 0x00FFFF, 0x808080, 0xC0C0C0, 0x00FF00, 0xC0C0C0,
                                     0xFF00FF, 0xFF7F00, 0xFF9F9F, 0xFF0000, 0xFFFFFF, 0xFFFF00, 0};
    int currentcolorint = 0;
    int customcolorint = 0;
    int palettecolor = 0;
    std::array<int, 3> pos{0, 0, 0};
    int selpos = 0;
    Geometry collapsed{0, 0, 0, 30};
    int parentheight = 300;
    bool isdown = false;
    bool dragging = false;
};
