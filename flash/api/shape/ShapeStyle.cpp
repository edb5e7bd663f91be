/*
 * Keeps a built shape's fill and line style lists and hands out 1-based numbers for their entries.
 * Both lists are written as a count followed by each style in order, and the style-number bit
 * counts are derived from the list sizes.
 */
#include "flash/api/shape/ShapeStyle.h"

#include "flash/api/FlashDef.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/Util.h"

namespace flash {

namespace {

template <class T>
int indexOf(const QEVector<std::shared_ptr<T>>& list, const T* item) {
    for (int i = 0; i < list.size(); ++i) {
        // Adding 1 makes the number 1-based, leaving 0 for no style.
        if (list.elementAt(i).get() == item) return i + 1;
    }
    return -1;
}

// One byte, or 0xFF and a word when the count does not fit below the escape.
void writeCount(FlashOutput& out, int count) {
    if (count > 0xFFFF) throwBadValue("style count", count);
    // Counts up to 254 fit one byte; from 255 on, the byte is the 0xFF escape, so 300 writes 0xFF
    // and then the word 300.
    if (count > 254) {
        out.writeByte(0xFF);
        out.writeWord(count);
    } else {
        out.writeByte(count);
    }
}

}  // namespace

int ShapeStyle::addFillStyle(std::shared_ptr<FillStyle> fill) {
    fillStyles.addElement(std::move(fill));
    // The size after the push is the new style's number, so the first style added gets 1.
    return fillStyles.size();
}

int ShapeStyle::addLineStyle(std::shared_ptr<LineStyle> line) {
    lineStyles.addElement(std::move(line));
    return lineStyles.size();
}

int ShapeStyle::getFillStyleIndex(const FillStyle* fill) const { return indexOf(fillStyles, fill); }

int ShapeStyle::getLineStyleIndex(const LineStyle* line) const { return indexOf(lineStyles, line); }

int ShapeStyle::calcNFillBits() const { return Util::getMinBitsU(fillStyles.size()); }

int ShapeStyle::calcNLineBits() const { return Util::getMinBitsU(lineStyles.size()); }

void ShapeStyle::write(FlashOutput& out) {
    writeCount(out, fillStyles.size());
    for (auto& fill : fillStyles) fill->write(out);
    writeCount(out, lineStyles.size());
    for (auto& line : lineStyles) line->write(out);
}

void ShapeStyle::collectDeps(DepsCollector& dc) const {
    for (const auto& fill : fillStyles) {
        if (fill->bitmap) dc.addDep(fill->bitmap);
    }
}

}  // namespace flash
