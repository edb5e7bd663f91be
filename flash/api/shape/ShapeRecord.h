#pragma once

#include "flash/api/FlashItem.h"

namespace flash {

// A record of a built shape: written with the shape's fill and line bit counts.
class ShapeRecord : public FlashItem {
public:
    virtual void write(FlashOutput& out, int nFillBits, int nLineBits) = 0;
    void write(FlashOutput& out) override { write(out, 0, 0); }
};

}  // namespace flash
