#pragma once

#include <cstdint>

#include "flash/api/shape/ShapeRecord.h"

namespace flash {

// Style changes and the move-to point of a built shape (new styles are never written).
class StyleChangeRecord : public ShapeRecord {
public:
    // The record's five flags, after its 0 bit; all five clear is the end of the shape.
    static constexpr int MOVE_TO = 0x01;
    static constexpr int FILL_STYLE0 = 0x02;
    static constexpr int FILL_STYLE1 = 0x04;
    static constexpr int LINE_STYLE = 0x08;
    // New fill and line style lists follow the record's fields (shapes of tags 22 and 32 on).
    static constexpr int NEW_STYLES = 0x10;
    static constexpr int ALL_FLAGS = 0x1F;

    using ShapeRecord::write;
    void write(FlashOutput& out, int nFillBits, int nLineBits) override;

    int32_t flags = 0;
    int32_t deltaX = 0;  // the move-to point, twips
    int32_t deltaY = 0;
    int32_t fillStyle0 = 0;
    int32_t fillStyle1 = 0;
    int32_t lineStyle = 0;
};

}  // namespace flash
