#pragma once

#include <cstdint>

#include "flash/api/shape/ShapeRecord.h"

namespace flash {

// A straight edge of a built shape, relative to the pen.
class StrightEdgeRecord : public ShapeRecord {
public:
    static constexpr int GENERAL_LINE = 0;
    static constexpr int VERTICAL_LINE = 1;
    static constexpr int HORIZONTAL_LINE = 2;

    StrightEdgeRecord(int type, int deltaX, int deltaY) : type(type), deltaX(deltaX), deltaY(deltaY) {}
    static StrightEdgeRecord newLine(int dx, int dy) { return {GENERAL_LINE, dx, dy}; }
    static StrightEdgeRecord newHLine(int dx) { return {HORIZONTAL_LINE, dx, 0}; }
    static StrightEdgeRecord newVLine(int dy) { return {VERTICAL_LINE, 0, dy}; }

    // An edge longer than the 17-bit delta fields hold (over 65535 twips, a bitmap wider than
    // 3276 pixels) goes out as several edges along the same line.
    void write(FlashOutput& out, int nFillBits, int nLineBits) override;
    using ShapeRecord::write;

    // Largest delta one edge record can carry.
    static constexpr int kMaxDelta = 0xFFFF;

    int32_t type;
    int32_t deltaX;
    int32_t deltaY;
};

}  // namespace flash
