/*
 * Turns drawing calls into shape records and writes them as a DefineShape3 tag. Style setters and
 * moveTo edit the StyleChangeRecord that getStyleChange returns, so settings given in a row merge
 * into one record. lineTo and curveTo append edge records whose deltas are measured from the pen
 * in lastX and lastY. Styles live in shapeStyle and are named by 1-based number, and write sizes
 * the style-number fields from the list lengths for every record.
 */
#include "flash/api/shape/Shape.h"

#include <mutex>

#include "flash/api/shape/CurvedEdgeRecord.h"
#include "flash/api/shape/StrightEdgeRecord.h"
#include "flash/api/shape/StyleChangeRecord.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/Int32.h"

namespace flash {

namespace {

// Style-list bit counts share one 4-bit field each.
int checkBits(int bits) {
    // A count of 16 or more would not fit its four bits beside the other count in one byte.
    if (bits > 15) throwBadValue("style bit count", bits);
    return bits;
}

}  // namespace

int Shape::setLineStyle(const std::shared_ptr<LineStyle>& style) {
    // Lookup is by object address, so passing the same shared_ptr again reuses its number, while
    // an equal but separate style is added anew.
    int n = shapeStyle.getLineStyleIndex(style.get());
    if (n < 0) n = shapeStyle.addLineStyle(style);
    setLineStyle(n);
    return n;
}

int Shape::setFillStyle0(const std::shared_ptr<FillStyle>& style) {
    int n = shapeStyle.getFillStyleIndex(style.get());
    if (n < 0) n = shapeStyle.addFillStyle(style);
    setFillStyle0(n);
    return n;
}

int Shape::setFillStyle1(const std::shared_ptr<FillStyle>& style) {
    int n = shapeStyle.getFillStyleIndex(style.get());
    if (n < 0) n = shapeStyle.addFillStyle(style);
    setFillStyle1(n);
    return n;
}

void Shape::setLineStyle(int number) {
    auto& r = getStyleChange();
    r.flags |= StyleChangeRecord::LINE_STYLE;
    r.lineStyle = number;
}

void Shape::setFillStyle0(int number) {
    auto& r = getStyleChange();
    r.flags |= StyleChangeRecord::FILL_STYLE0;
    r.fillStyle0 = number;
}

void Shape::setFillStyle1(int number) {
    auto& r = getStyleChange();
    r.flags |= StyleChangeRecord::FILL_STYLE1;
    r.fillStyle1 = number;
}

void Shape::moveTo(int x, int y) {
    auto& r = getStyleChange();
    r.flags |= StyleChangeRecord::MOVE_TO;
    // The move is absolute: the point is stored as measured from the origin, not from the pen, and
    // the pen then stands there.
    r.deltaX = x;
    r.deltaY = y;
    lastX = x;
    lastY = y;
}

void Shape::lineTo(int x, int y) {
    // Before any move the pen stands where a player starts it, at the origin.
    int32_t fromX = lastX == kNoPen && lastY == kNoPen ? 0 : lastX;
    int32_t fromY = lastX == kNoPen && lastY == kNoPen ? 0 : lastY;
    // For example, from pen (10, 5) to (10, 20) gives dx 0 and dy 15, so a vertical edge.
    int32_t dx = wrapSub(x, fromX);
    int32_t dy = wrapSub(y, fromY);
    // Both deltas zero, as in the empty shape, fall through to a vertical edge of length 0.
    StrightEdgeRecord edge = dy == 0 && dx != 0 ? StrightEdgeRecord::newHLine(dx)
                             : dx == 0          ? StrightEdgeRecord::newVLine(dy)
                                                : StrightEdgeRecord::newLine(dx, dy);
    shapeRecords.addElement(std::make_shared<StrightEdgeRecord>(edge));
    lastX = x;
    lastY = y;
}

void Shape::curveTo(int cx, int cy, int x, int y) {
    int32_t fromX = lastX == kNoPen && lastY == kNoPen ? 0 : lastX;
    int32_t fromY = lastX == kNoPen && lastY == kNoPen ? 0 : lastY;
    // The control deltas are measured from the pen and the anchor deltas from the control point:
    // pen (0, 0), control (10, 20) and end (30, 20) give 10, 20, 20, 0.
    shapeRecords.addElement(
        std::make_shared<CurvedEdgeRecord>(wrapSub(cx, fromX), wrapSub(cy, fromY), wrapSub(x, cx), wrapSub(y, cy)));
    lastX = x;
    lastY = y;
}

void Shape::line(int x1, int y1, int x2, int y2) {
    // Before any move the pen holds kNoPen, so a first line moves unless both of its start
    // coordinates equal that value.
    if (x1 != lastX || y1 != lastY) moveTo(x1, y1);
    lineTo(x2, y2);
}

void Shape::rectangle(int x1, int y1, int x2, int y2) {
    // Each side starts where the last one ended, so only the first call can add a move, and the
    // last side closes back at (x1, y1).
    line(x1, y1, x2, y1);
    line(x2, y1, x2, y2);
    line(x2, y2, x1, y2);
    line(x1, y2, x1, y1);
}

StyleChangeRecord& Shape::getStyleChange() {
    // Only the last record is examined, so once an edge follows, the next style setting starts a
    // new record.
    if (shapeRecords.size() > 0) {
        if (auto* last = dynamic_cast<StyleChangeRecord*>(shapeRecords.elementAt(shapeRecords.size() - 1).get()))
            return *last;
    }
    auto record = std::make_shared<StyleChangeRecord>();
    shapeRecords.addElement(record);
    return *record;
}

void Shape::write(FlashOutput& out) {
    // The body goes into its own buffer so that its size is known before the tag header is
    // written.
    FlashOutput body(out, 100);
    bounds.write(static_cast<FlashBuffer&>(body));
    shapeStyle.write(body);
    const int nFill = checkBits(shapeStyle.calcNFillBits());
    const int nLine = checkBits(shapeStyle.calcNLineBits());
    // The fill count goes in the high four bits and the line count in the low four.
    body.writeByte(nFill << 4 | nLine);
    body.initBits();
    // Every record gets the same bit counts, so style numbers must fit them.
    for (auto& record : shapeRecords) record->write(body, nFill, nLine);
    body.writeBits(0, 6);  // end of shape
    body.flushBits();

    // The extra 2 bytes count the id that is written before the body.
    out.writeTag(TAG_DEFINE_SHAPE3, body.getSize() + 2);
    out.writeDefID(*this);
    out.writeFOB(body);
}

std::shared_ptr<Shape> Shape::getEmptyShape() {
    // call_once builds the shape once even when first callers race. Every caller gets the same
    // object, so a change made through one caller is seen by all.
    static std::once_flag once;
    static std::shared_ptr<Shape> empty;
    std::call_once(once, [] {
        empty = std::make_shared<Shape>();
        // Width 1 with alpha 0 draws nothing visible but gives the edge a style.
        empty->setLineStyle(std::make_shared<LineStyle>(1, AlphaColor(0, 0, 0, 0)));
        empty->moveTo(0, 0);
        empty->lineTo(0, 0);
        empty->setBounds(Rect(0, 0, 0, 0));
    });
    return empty;
}

}  // namespace flash
