#pragma once

#include <cstdint>

#include "flash/api/AlphaColor.h"
#include "flash/api/FlashItem.h"

namespace flash {

// A line of a shape the library builds: width in twips and an RGBA colour.
class LineStyle : public FlashItem {
public:
    LineStyle(int width, const AlphaColor& color) : width(width), color(color) {}

    void write(FlashOutput& out) override;

    int32_t width;
    AlphaColor color;
};

}  // namespace flash
