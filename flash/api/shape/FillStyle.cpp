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
    return newClippedBitmap(std::move(bitmap), m);
}

void FillStyle::write(FlashOutput& out) {
    if (type != SOLID && type != TILED_BITMAP && type != CLIPPED_BITMAP) throwBadValue("fill style type", type);
    out.writeByte(type);
    if (type == SOLID) {
        color.writeRGBA(out);
    } else {
        // A fill whose bitmap is gone names no character, as read shapes do.
        out.writeWord(bitmap ? out.getObjID(bitmap) : 0xFFFF);
        matrix.write(static_cast<FlashBuffer&>(out));
    }
}

}  // namespace flash
