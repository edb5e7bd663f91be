/*
 * Builds fill styles through factories that set only the fields their kind uses, and writes one as
 * a type byte then its body: an RGBA colour for solid fills, the matrix and stops for linear and
 * radial gradients, and for bitmap fills the bitmap's character id and matrix. write refuses an
 * unknown type, a gradient with no stops or more than kMaxGradientStops, and a ratio outside
 * 0..255.
 */
#include "flash/api/shape/FillStyle.h"

#include "flash/api/FlashDef.h"
#include "flash/util/FlashOutput.h"

namespace flash {

std::shared_ptr<FillStyle> FillStyle::newSolid(const AlphaColor& color) {
    auto fill = std::make_shared<FillStyle>();
    fill->type = SOLID;
    fill->color = color;
    return fill;
}

std::shared_ptr<FillStyle> FillStyle::newClippedBitmap(std::shared_ptr<FlashDef> bitmap, const Matrix& matrix) {
    auto fill = std::make_shared<FillStyle>();
    fill->type = CLIPPED_BITMAP;
    fill->bitmap = std::move(bitmap);
    fill->matrix = matrix;
    return fill;
}

std::shared_ptr<FillStyle> FillStyle::newClippedBitmap(std::shared_ptr<FlashDef> bitmap) {
    Matrix m;
    m.setScaleX(20.0);
    m.setScaleY(20.0);
    // The default matrix scales by 20 on both axes, so each bitmap pixel spans 20 units.
    return newClippedBitmap(std::move(bitmap), m);
}

std::shared_ptr<FillStyle> FillStyle::newGradient(int type, const Matrix& matrix,
                                                  std::vector<std::pair<int, AlphaColor>> stops) {
    auto fill = std::make_shared<FillStyle>();
    fill->type = type;
    fill->matrix = matrix;
    fill->gradient = std::move(stops);
    return fill;
}

void FillStyle::write(FlashOutput& out) {
    const bool isGradient = type == LINEAR_GRADIENT || type == RADIAL_GRADIENT;
    // The type is checked before anything is written, so an unknown type leaves the output
    // untouched.
    if (type != SOLID && !isGradient && type != TILED_BITMAP && type != CLIPPED_BITMAP)
        throwBadValue("fill style type", type);
    out.writeByte(type);
    if (type == SOLID) {
        color.writeRGBA(out);
    } else if (isGradient) {
        const int count = static_cast<int>(gradient.size());
        if (count < 1 || count > kMaxGradientStops) throwBadValue("gradient stop count", count);
        matrix.write(static_cast<FlashBuffer&>(out));
        out.writeByte(count);
        for (const auto& [ratio, stopColor] : gradient) {
            // Each ratio is checked just before its byte, so a bad stop after good ones raises
            // with the earlier stops already written.
            if (ratio < 0 || ratio > 255) throwBadValue("gradient ratio", ratio);
            out.writeByte(ratio);
            stopColor.writeRGBA(out);
        }
    } else {
        // A fill whose bitmap is gone names no character, as read shapes do.
        out.writeWord(bitmap ? out.getObjID(bitmap) : 0xFFFF);
        matrix.write(static_cast<FlashBuffer&>(out));
    }
}

}  // namespace flash
