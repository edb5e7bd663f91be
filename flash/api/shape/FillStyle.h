#pragma once

#include <cstdint>
#include <memory>

#include "flash/api/AlphaColor.h"
#include "flash/api/FlashItem.h"
#include "flash/api/Matrix.h"

namespace flash {

class FlashDef;

// One fill of a shape the library builds: a solid colour or a bitmap. Gradients are never made.
class FillStyle : public FlashItem {
public:
    static constexpr int SOLID = 0x00;
    static constexpr int TILED_BITMAP = 0x40;
    static constexpr int CLIPPED_BITMAP = 0x41;

    static std::shared_ptr<FillStyle> newSolid(const AlphaColor& color);
    static std::shared_ptr<FillStyle> newClippedBitmap(std::shared_ptr<FlashDef> bitmap, const Matrix& matrix);
    // One bitmap pixel to 20 twips.
    static std::shared_ptr<FillStyle> newClippedBitmap(std::shared_ptr<FlashDef> bitmap);

    // Type byte; a solid colour as RGBA, a bitmap as its id in this output and the matrix.
    void write(FlashOutput& out) override;

    int type = SOLID;
    AlphaColor color;
    Matrix matrix;
    std::shared_ptr<FlashDef> bitmap;
};

}  // namespace flash
