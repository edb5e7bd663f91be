#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flash/api/shape/CurvedEdgeRecord.h"
#include "flash/api/shape/ShapeRecordWalk.h"
#include "flash/api/shape/StrightEdgeRecord.h"
#include "flash/api/shape/StyleChangeRecord.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

using namespace flash;

namespace {

using Bytes = std::vector<uint8_t>;

std::string styleText(const StyleChange& c) {
    std::string s = "style";
    if (c.flags & StyleChangeRecord::MOVE_TO) s += " move " + std::to_string(c.moveX) + "," + std::to_string(c.moveY);
    if (c.flags & StyleChangeRecord::FILL_STYLE0) s += " fill0 " + std::to_string(c.fillStyle0);
    if (c.flags & StyleChangeRecord::FILL_STYLE1) s += " fill1 " + std::to_string(c.fillStyle1);
    if (c.flags & StyleChangeRecord::LINE_STYLE) s += " line " + std::to_string(c.lineStyle);
    if (c.flags & StyleChangeRecord::NEW_STYLES) s += " new";
    return s;
}

// Writes down every record it meets, as a text.
template <bool takesNewStyles>
struct Recorder {
    static constexpr bool kDecodes = true;
    static constexpr bool kNewStyles = takesNewStyles;
    FlashBuffer* lists = nullptr;
    std::vector<std::string> seen;

    void styleChange(const StyleChange& c) { seen.push_back(styleText(c)); }
    void straightEdge(int dx, int dy) { seen.push_back("line " + std::to_string(dx) + "," + std::to_string(dy)); }
    void curvedEdge(int cx, int cy, int ax, int ay) {
        seen.push_back("curve " + std::to_string(cx) + "," + std::to_string(cy) + " " + std::to_string(ax) + "," +
                       std::to_string(ay));
    }
    // The new lists here are one byte, their count, before the bit counts.
    void newStyles(BitReader& in, int& fillBits, int& lineBits) {
        in.leave(*lists);
        seen.push_back("lists " + std::to_string(lists->getUByte()));
        const int bits = lists->getUByte();
        fillBits = bits >> 4;
        lineBits = bits & 0x0F;
        in = BitReader(*lists);
    }
};

// Skips every record; counts the new style lists.
struct Skipper {
    static constexpr bool kDecodes = false;
    static constexpr bool kNewStyles = true;
    FlashBuffer* lists = nullptr;
    int newLists = 0;
    void newStyles(BitReader& in, int& fillBits, int& lineBits) {
        in.leave(*lists);
        lists->getUByte();
        const int bits = lists->getUByte();
        fillBits = bits >> 4;
        lineBits = bits & 0x0F;
        in = BitReader(*lists);
        ++newLists;
    }
};

std::shared_ptr<StyleChangeRecord> style(int flags, int x, int y, int fill0, int fill1, int line) {
    auto r = std::make_shared<StyleChangeRecord>();
    r->flags = flags;
    r->deltaX = x;
    r->deltaY = y;
    r->fillStyle0 = fill0;
    r->fillStyle1 = fill1;
    r->lineStyle = line;
    return r;
}

// The records as the shape writer writes them, with the end record.
Bytes written(const std::vector<std::shared_ptr<ShapeRecord>>& records, int fillBits, int lineBits) {
    FlashOutput out(16);
    out.initBits();
    for (const auto& r : records) r->write(out, fillBits, lineBits);
    out.writeBits(0, 6);
    out.flushBits();
    return out.toBytes();
}

// One row per kind of record: what the writer makes of it, byte for byte, and what the walk reads
// back; the skipping walk ends on the same byte.
TEST(ShapeRecordWalk, GoldenBytesReadBackAsWritten) {
    constexpr int kMove = StyleChangeRecord::MOVE_TO;
    constexpr int kFill0 = StyleChangeRecord::FILL_STYLE0;
    constexpr int kFill1 = StyleChangeRecord::FILL_STYLE1;
    constexpr int kLine = StyleChangeRecord::LINE_STYLE;
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<ShapeRecord>> records;
        int fillBits;
        int lineBits;
        Bytes bytes;
        std::vector<std::string> read;
    };
    const Case cases[] = {
        {"the end alone", {}, 1, 0, {0x00}, {}},
        {"move and fill 1, as a glyph starts",
         {style(kMove | kFill1, 10, -20, 0, 1, 0)},
         1,
         0,
         {0x14, 0xC5, 0x59, 0x00},
         {"style move 10,-20 fill1 1"}},
        {"every style field",
         {style(kMove | kFill0 | kFill1 | kLine, -1, 1, 2, 3, 1)},
         2,
         1,
         {0x3C, 0x5B, 0x70, 0x00},
         {"style move -1,1 fill0 2 fill1 3 line 1"}},
        {"a general line",
         {std::make_shared<StrightEdgeRecord>(StrightEdgeRecord::newLine(100, -50))},
         1,
         1,
         {0xDA, 0xC9, 0x9C, 0x00},
         {"line 100,-50"}},
        {"a horizontal and a vertical line",
         {std::make_shared<StrightEdgeRecord>(StrightEdgeRecord::newHLine(-300)),
          std::make_shared<StrightEdgeRecord>(StrightEdgeRecord::newVLine(7))},
         1,
         1,
         {0xE0, 0xB5, 0x32, 0x5C, 0x00},
         {"line -300,0", "line 0,7"}},
        {"a curve",
         {std::make_shared<CurvedEdgeRecord>(10, 20, -30, 40)},
         1,
         1,
         {0x94, 0x51, 0x4C, 0x4A, 0x00},
         {"curve 10,20 -30,40"}},
    };
    for (const Case& c : cases) {
        const Bytes bytes = written(c.records, c.fillBits, c.lineBits);
        EXPECT_EQ(bytes, c.bytes) << c.what;
        const FlashBuffer buffer(bytes);
        Recorder<false> recorder;
        BitReader in(buffer);
        walkShapeRecords(in, c.fillBits, c.lineBits, recorder);
        EXPECT_EQ(recorder.seen, c.read) << c.what;
        FlashBuffer decoded(bytes), skipped(bytes);
        in.leave(decoded);
        Skipper skipper;
        BitReader skipping(buffer);
        walkShapeRecords(skipping, c.fillBits, c.lineBits, skipper);
        skipping.leave(skipped);
        EXPECT_EQ(skipped.getPos(), decoded.getPos()) << c.what;
        EXPECT_EQ(decoded.getPos(), static_cast<int>(bytes.size())) << c.what;
    }
}

// New style lists come after the record's fields and bring new bit counts; a walk that takes
// none (a glyph's) ends there, and a record cut short fails.
TEST(ShapeRecordWalk, NewStylesAndCutRecords) {
    // fill bits 1, line bits 0: style change (new styles, fill 1 = 1), lists of count 5, new bit
    // counts 2 fill / 0 line, style change (fill 0 = 3), end.
    const Bytes bytes = {0x52, 0x05, 0x20, 0x0B, 0x00};
    FlashBuffer lists(bytes);
    Recorder<true> recorder;
    recorder.lists = &lists;
    BitReader in(lists);
    walkShapeRecords(in, 1, 0, recorder);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"style fill1 1 new", "lists 5", "style fill0 3"}));

    FlashBuffer again(bytes);
    Skipper skipper;
    skipper.lists = &again;
    BitReader skipping(again);
    walkShapeRecords(skipping, 1, 0, skipper);
    EXPECT_EQ(skipper.newLists, 1);

    const FlashBuffer glyph(bytes);
    Recorder<false> text;
    BitReader stops(glyph);
    walkShapeRecords(stops, 1, 0, text);
    EXPECT_TRUE(text.seen.empty());

    // A general line whose second delta is missing.
    const Bytes cut = {0xDA, 0xC9};
    const FlashBuffer shortBuffer(cut);
    Recorder<false> cutRecorder;
    BitReader cutIn(shortBuffer);
    EXPECT_THROW(walkShapeRecords(cutIn, 1, 1, cutRecorder), QEException);
    Skipper cutSkipper;
    BitReader cutSkipping(shortBuffer);
    EXPECT_THROW(walkShapeRecords(cutSkipping, 1, 1, cutSkipper), QEException);
}

}  // namespace
