#pragma once

#include <cstdint>

#include "flash/api/shape/ShapeRecord.h"
#include "flash/api/shape/StyleChangeRecord.h"
#include "flash/util/BitReader.h"

namespace flash {

// A style change as read: its flags (StyleChangeRecord's names) and the fields they announce.
struct StyleChange {
    uint32_t flags = 0;
    int32_t moveX = 0;  // the move-to point, twips from the shape's origin
    int32_t moveY = 0;
    uint32_t fillStyle0 = 0;
    uint32_t fillStyle1 = 0;
    uint32_t lineStyle = 0;
};

// Walks a shape's records from the reader's position through the end record. The visitor says
// what it needs:
//   kDecodes: with false each record is skipped whole, its values unread (an edge in one step:
//     edges are most of a shape), and only newStyles is called;
//   void styleChange(const StyleChange&), void straightEdge(int dx, int dy),
//   void curvedEdge(int controlDX, int controlDY, int anchorDX, int anchorDY): with kDecodes;
//   kNewStyles: with false a style change that brings new styles ends the walk, unread;
//   void newStyles(BitReader&, int& fillBits, int& lineBits): reads the new style lists and the
//     bit counts after them, leaving the reader after them; with kNewStyles.
// A record cut short by the data's end raises "readPastEnd".
template <class Visitor>
void walkShapeRecords(BitReader& in, int fillBits, int lineBits, Visitor& v) {
    for (;;) {
        const uint64_t head = in.peek();
        if (head >> 63) {
            const int n = static_cast<int>((head >> 58) & 0x0F) + 2;
            const bool straight = (head >> 62) == ShapeRecord::STRAIGHT_EDGE;
            if constexpr (!Visitor::kDecodes) {
                // A straight edge: its general-line bit, then two deltas or a second bit and one.
                if (straight) {
                    in.skip(7 + ((head >> 57) & 1 ? 2 * n : 1 + n));
                } else {
                    in.skip(6 + 4 * n);
                }
            } else {
                in.skip(6);
                if (straight) {
                    int dx = 0;
                    int dy = 0;
                    if (in.get(1) != 0) {
                        dx = in.getSigned(n);
                        dy = in.getSigned(n);
                    } else if (in.get(1) != 0) {
                        dy = in.getSigned(n);
                    } else {
                        dx = in.getSigned(n);
                    }
                    v.straightEdge(dx, dy);
                } else {
                    const int controlDX = in.getSigned(n);
                    const int controlDY = in.getSigned(n);
                    const int anchorDX = in.getSigned(n);
                    const int anchorDY = in.getSigned(n);
                    v.curvedEdge(controlDX, controlDY, anchorDX, anchorDY);
                }
            }
            continue;
        }
        in.skip(1);
        StyleChange c;
        c.flags = in.get(5);
        if (c.flags == 0) return;
        if constexpr (!Visitor::kNewStyles) {
            if (c.flags & StyleChangeRecord::NEW_STYLES) return;
        }
        if (c.flags & StyleChangeRecord::MOVE_TO) {
            const int bits = static_cast<int>(in.get(5));
            if constexpr (Visitor::kDecodes) {
                c.moveX = in.getSigned(bits);
                c.moveY = in.getSigned(bits);
            } else {
                in.skip(2 * bits);
            }
        }
        auto field = [&](int flag, int bits, uint32_t& to) {
            if (!(c.flags & flag)) return;
            if constexpr (Visitor::kDecodes) {
                to = in.get(bits);
            } else {
                in.skip(bits);
            }
        };
        field(StyleChangeRecord::FILL_STYLE0, fillBits, c.fillStyle0);
        field(StyleChangeRecord::FILL_STYLE1, fillBits, c.fillStyle1);
        field(StyleChangeRecord::LINE_STYLE, lineBits, c.lineStyle);
        if constexpr (Visitor::kDecodes) v.styleChange(c);
        if constexpr (Visitor::kNewStyles) {
            if (c.flags & StyleChangeRecord::NEW_STYLES) v.newStyles(in, fillBits, lineBits);
        }
    }
}

}  // namespace flash
