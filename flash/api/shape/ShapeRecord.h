#pragma once

#include "flash/api/FlashItem.h"

namespace flash {

// A record of a built shape: written with the shape's fill and line bit counts.
class ShapeRecord : public FlashItem {
public:
    // The first two bits of an edge: 1 for an edge (a style change or the end begins with 0),
    // then 1 for a straight edge, 0 for a curve.
    static constexpr int STRAIGHT_EDGE = 0b11;
    static constexpr int CURVED_EDGE = 0b10;

    virtual void write(FlashOutput& out, int nFillBits, int nLineBits) = 0;
    void write(FlashOutput& out) override { write(out, 0, 0); }
};

}  // namespace flash
