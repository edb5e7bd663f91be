#pragma once

#include <memory>

#include "flash/api/FlashItem.h"
#include "flash/api/shape/FillStyle.h"
#include "flash/api/shape/LineStyle.h"
#include "flash/util/QEVector.h"

namespace flash {

class DepsCollector;

// The fill and line style lists of a built shape. Style numbers in shape records are 1-based
// positions in these lists; 0 is no style.
class ShapeStyle : public FlashItem {
public:
    // Both return the new count, which is the style's number.
    int addFillStyle(std::shared_ptr<FillStyle> fill);
    int addLineStyle(std::shared_ptr<LineStyle> line);
    // The number of this very object, or -1.
    int getFillStyleIndex(const FillStyle* fill) const;
    int getLineStyleIndex(const LineStyle* line) const;

    int calcNFillBits() const;
    int calcNLineBits() const;

    void write(FlashOutput& out) override;
    // The bitmaps of the bitmap fills.
    void collectDeps(DepsCollector& dc) const;

    QEVector<std::shared_ptr<FillStyle>> fillStyles;
    QEVector<std::shared_ptr<LineStyle>> lineStyles;
};

}  // namespace flash
