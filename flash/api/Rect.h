/*
 * Declares the twip rectangle with its accessors, its encoded size, bit-packed write and parse,
 * and copy support through the FlashItem interface.
 */
#pragma once

#include <cstdint>

#include "flash/api/FlashItem.h"
#include "flash/util/Int32.h"

namespace flash {

class FlashBuffer;

// SWF RECT, in twips.
class Rect : public FlashItem {
public:
    Rect() = default;
    // The arguments run xmin, ymin, xmax, ymax, while the record stores xmin, xmax, ymin, ymax.
    // For example, Rect(-1024, -1024, 1024, 1024) is a 2048-twip square centred on the origin.
    Rect(int xmin, int ymin, int xmax, int ymax) : xmin(xmin), ymin(ymin), xmax(xmax), ymax(ymax) {}

    int getXMin() const { return xmin; }
    int getYMin() const { return ymin; }
    int getXMax() const { return xmax; }
    int getYMax() const { return ymax; }
    void setXMin(int v) { xmin = v; }
    void setYMin(int v) { ymin = v; }
    void setXMax(int v) { xmax = v; }
    void setYMax(int v) { ymax = v; }
    int getWidth() const { return wrapSub(xmax, xmin); }
    int getHeight() const { return wrapSub(ymax, ymin); }

    // Bytes the record takes when written.
    int getSize() const;

    void write(FlashBuffer& fob) const;
    void write(FlashOutput& fob) override;
    static Rect parse(FlashBuffer& fob);
    static void skip(FlashBuffer& fob);

    std::shared_ptr<FlashItem> getCopy() const override { return std::make_shared<Rect>(*this); }
    void copyInto(FlashItem& item) const override;
    void printContent(std::ostream& out, const std::string& indent) const override;

    bool operator==(const Rect& o) const {
        return xmin == o.xmin && ymin == o.ymin && xmax == o.xmax && ymax == o.ymax;
    }

private:
    // This is the field width shared by all four coordinates. write and getSize both depend on it,
    // so changing any coordinate can change the record's size.
    int bitCount() const;

    int32_t xmin = 0;
    int32_t ymin = 0;
    int32_t xmax = 0;
    int32_t ymax = 0;
};

}  // namespace flash
