#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "flash/api/Color.h"

namespace flash {

// SWF RGBA (alpha 255 = opaque), with the table of named colours that template texts use.
class AlphaColor : public Color {
public:
    AlphaColor() = default;
    AlphaColor(int r, int g, int b, int a) : Color(r, g, b), a(a) {}
    AlphaColor(int r, int g, int b) : Color(r, g, b), a(255) {}
    // 0xAARRGGBB.
    explicit AlphaColor(int argb) { setRGBA(argb); }

    void setRGBA(int argb) {
        setRGB(argb);
        a = (argb >> 24) & 0xFF;
    }
    int getAlpha() const { return a; }
    void setAlpha(int v) { a = v; }

    using Color::write;
    void writeRGBA(FlashBuffer& fob) const;
    void write(FlashBuffer& fob) const override { writeRGBA(fob); }

    // Against another AlphaColor all four components; against a plain Color only when this
    // colour is opaque and r, g, b match.
    bool equals(const Color& other) const override;

    static AlphaColor parseRGBA(FlashBuffer& fob);
    static void skip(FlashBuffer& fob);

    // The named colour (name lower-cased, matched exactly, spaces included), or null. The object
    // is shared by every caller and must not be changed.
    static std::shared_ptr<const AlphaColor> getColor(std::string_view name);
    // Enters an opaque colour under the lower-cased name.
    static void add(std::string_view name, int rgb);

    std::shared_ptr<FlashItem> getCopy() const override { return std::make_shared<AlphaColor>(*this); }
    void copyInto(FlashItem& item) const override;
    void printContent(std::ostream& out, const std::string& indent) const override;

    static const AlphaColor white;
    static const AlphaColor black;
    static const AlphaColor red;
    static const AlphaColor blue;
    static const AlphaColor green;
    static const AlphaColor gray;  // (150,150,150); the table's "gray" is 808080

private:
    int32_t a = 0;
};

}  // namespace flash
