#pragma once

#include <cstdint>

#include "flash/api/shape/ShapeRecord.h"

namespace flash {

// A quadratic curve of a built shape: the control point and the anchor, each relative to the
// point before it (the pen, then the control point).
class CurvedEdgeRecord : public ShapeRecord {
public:
    CurvedEdgeRecord(int controlDX, int controlDY, int anchorDX, int anchorDY)
        : controlDX(controlDX), controlDY(controlDY), anchorDX(anchorDX), anchorDY(anchorDY) {}

    // A delta beyond the 17-bit fields raises QEException: built curves are short.
    void write(FlashOutput& out, int nFillBits, int nLineBits) override;
    using ShapeRecord::write;

    static constexpr int kMaxDelta = 0xFFFF;

    int32_t controlDX;
    int32_t controlDY;
    int32_t anchorDX;
    int32_t anchorDY;
};

}  // namespace flash
