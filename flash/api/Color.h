#pragma once

#include <cstdint>
#include <memory>

#include "flash/api/FlashItem.h"

namespace flash {

class FlashBuffer;

// SWF RGB.
class Color : public FlashItem {
public:
    Color() = default;
    Color(int r, int g, int b) : r(r), g(g), b(b) {}
    // 0xRRGGBB.
    explicit Color(int rgb) { setRGB(rgb); }

    void setRGB(int rgb) {
        r = (rgb >> 16) & 0xFF;
        g = (rgb >> 8) & 0xFF;
        b = rgb & 0xFF;
    }
    int getRed() const { return r; }
    int getGreen() const { return g; }
    int getBlue() const { return b; }
    void setRed(int v) { r = v; }

    void writeRGB(FlashBuffer& fob) const;
    virtual void write(FlashBuffer& fob) const { writeRGB(fob); }
    void write(FlashOutput& fob) override;

    // Same r, g and b; alpha is not compared (an AlphaColor argument included).
    virtual bool equals(const Color& other) const { return r == other.r && g == other.g && b == other.b; }

    // Four bytes into a new AlphaColor with alpha, else three into a new Color.
    static std::shared_ptr<Color> parse(FlashBuffer& fob, bool withAlpha);
    static Color parseRGB(FlashBuffer& fob);
    static void skip(FlashBuffer& fob, bool withAlpha);

    std::shared_ptr<FlashItem> getCopy() const override { return std::make_shared<Color>(*this); }
    void copyInto(FlashItem& item) const override;
    void printContent(std::ostream& out, const std::string& indent) const override;

protected:
    int32_t r = 0;
    int32_t g = 0;
    int32_t b = 0;
};

}  // namespace flash
