#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "flash/api/AlphaColor.h"
#include "flash/api/FlashItem.h"
#include "flash/api/Matrix.h"

namespace flash {

class FlashDef;

// One fill of a shape the library builds: a solid colour, a gradient or a bitmap.
class FillStyle : public FlashItem {
public:
    static constexpr int SOLID = 0x00;
    static constexpr int LINEAR_GRADIENT = 0x10;
    static constexpr int RADIAL_GRADIENT = 0x12;
    static constexpr int TILED_BITMAP = 0x40;
    static constexpr int CLIPPED_BITMAP = 0x41;

    static std::shared_ptr<FillStyle> newSolid(const AlphaColor& color);
    static std::shared_ptr<FillStyle> newClippedBitmap(std::shared_ptr<FlashDef> bitmap, const Matrix& matrix);
    // A gradient: the matrix maps the gradient square (-16384..16384 twips; for a radial one the
    // circle of that radius) onto the shape; stops are (ratio 0..255, colour) in rising order,
    // at most kMaxGradientStops of them as version 5 players read.
    static std::shared_ptr<FillStyle> newGradient(int type, const Matrix& matrix,
                                                  std::vector<std::pair<int, AlphaColor>> stops);
    static constexpr int kMaxGradientStops = 8;
    // One bitmap pixel to 20 twips.
    static std::shared_ptr<FillStyle> newClippedBitmap(std::shared_ptr<FlashDef> bitmap);

    // Type byte; a solid colour as RGBA, a gradient as its matrix and stops, a bitmap as its id
    // in this output and the matrix.
    void write(FlashOutput& out) override;

    int type = SOLID;
    AlphaColor color;
    Matrix matrix;
    std::shared_ptr<FlashDef> bitmap;
    std::vector<std::pair<int, AlphaColor>> gradient;
};

}  // namespace flash
