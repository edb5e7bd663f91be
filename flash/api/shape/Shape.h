#pragma once

#include <cstdint>
#include <memory>

#include "flash/api/FlashDef.h"
#include "flash/api/Rect.h"
#include "flash/api/TagCode.h"
#include "flash/api/shape/ShapeRecord.h"
#include "flash/api/shape/ShapeStyle.h"
#include "flash/util/QEVector.h"

namespace flash {

class StyleChangeRecord;

// A shape the library draws itself (bitmap frames, the error sprite, the empty shape): straight
// lines, quadratic curves and rectangles with solid, gradient or bitmap fills, always written
// as DefineShape3.
class Shape : public FlashDef {
public:
    Shape() = default;

    // Find the style's number or add the style, then select it; return the number.
    int setLineStyle(const std::shared_ptr<LineStyle>& style);
    int setFillStyle0(const std::shared_ptr<FillStyle>& style);
    int setFillStyle1(const std::shared_ptr<FillStyle>& style);
    void setLineStyle(int number);
    void setFillStyle0(int number);
    void setFillStyle1(int number);

    void moveTo(int x, int y);
    // A straight edge from the pen: horizontal when only x changes, else vertical when x stays,
    // else general.
    void lineTo(int x, int y);
    // A quadratic curve from the pen through the control point (cx, cy) to (x, y).
    void curveTo(int cx, int cy, int x, int y);
    // Moves first unless the pen is already at (x1, y1).
    void line(int x1, int y1, int x2, int y2);
    // One move and four edges.
    void rectangle(int x1, int y1, int x2, int y2);
    void rectangle(const Rect& r) { rectangle(r.getXMin(), r.getYMin(), r.getXMax(), r.getYMax()); }

    // The last record when it is a style record, else a new one: style settings and a move
    // given in a row share one record.
    StyleChangeRecord& getStyleChange();

    void setBounds(const Rect& r) { bounds = r; }
    const Rect& getShapeBounds() const { return bounds; }
    std::optional<Rect> getBounds() override { return bounds; }

    int getTag() const override { return TAG_DEFINE_SHAPE3; }
    bool _isConstant() override { return true; }
    void collectDeps(DepsCollector& dc) override { shapeStyle.collectDeps(dc); }
    void write(FlashOutput& out) override;

    // Shared by every caller: one invisible line style, a zero-length edge, empty bounds.
    static std::shared_ptr<Shape> getEmptyShape();

    ShapeStyle shapeStyle;
    QEVector<std::shared_ptr<ShapeRecord>> shapeRecords;

private:
    static constexpr int32_t kNoPen = 0x7FFFFFFF;

    Rect bounds;
    int32_t lastX = kNoPen;
    int32_t lastY = kNoPen;
};

}  // namespace flash
