#pragma once

#include <memory>
#include <vector>

#include "flash/api/text/Font.h"
#include "flash/api/text/TextBlock.h"
#include "flash/util/FlashBuffer.h"

namespace fonttest {

// A glyph outline that the checker accepts and that differs per code: a move to (code, 0) and
// one straight edge, filled with fill style 1.
inline std::vector<uint8_t> glyphShape(int code) {
    flash::FlashBuffer b;
    b.writeBits(1, 4);         // fill bits
    b.writeBits(0, 4);         // line bits
    b.writeBits(0b000101, 6);  // style change: fill style 1, move to
    b.writeBits(12, 5);
    b.writeBits(code, 12);
    b.writeBits(0, 12);
    b.writeBits(1, 1);     // fill style 1
    b.writeBits(0b11, 2);  // straight edge
    b.writeBits(10 - 2, 4);
    b.writeBits(1, 1);  // general line
    b.writeBits(100, 10);
    b.writeBits(-100, 10);
    b.writeBits(0, 6);  // end of shape
    b.flushBits();
    return b.toBytes();
}

// A font of the given codes, outlines from glyphShape, with layout tables when asked.
inline std::shared_ptr<flash::Font> makeFont(const std::vector<int>& codes, bool layout, const char* name = "Test") {
    auto f = std::make_shared<flash::Font>();
    f->fontName = name;
    f->flags = layout ? 0x90 : 0x10;
    flash::Font::Bytes buf;
    f->glyphOffsets.clear();
    for (int c : codes) {
        f->glyphOffsets.push_back(static_cast<int>(buf.size()));
        auto g = glyphShape(c);
        buf.insert(buf.end(), g.begin(), g.end());
    }
    f->glyphOffsets.push_back(static_cast<int>(buf.size()));
    f->fileBuffer = flash::SharedBytes::own(std::move(buf));
    f->codeTable = codes;
    f->updateBlankPos();
    if (layout) {
        f->advanceTable.clear();
        for (int c : codes) f->advanceTable.push_back(c * 10);
        f->ascent = 900;
        f->descent = 200;
        f->leading = 30;
        f->kernLeftCodes = {65};
        f->kernRightCodes = {86};
        f->kernAdjustment = {-70};
    } else {
        f->advanceTable = {0};
    }
    return f;
}

// A text block of glyph records over one font, each record a run of characters whose glyph
// indexes start as the font's own (or -1).
class FakeText : public flash::TextBlock {
public:
    FakeText(std::shared_ptr<flash::Font> font, const std::vector<std::string>& runs) : font(std::move(font)) {
        for (const auto& run : runs) {
            auto r = std::make_shared<flash::TextRecord>(static_cast<int>(run.size()));
            for (unsigned char c : run) r->add(c, this->font->getIndex(c), 100);
            records.addElement(r);
        }
    }
    void layout() override { ++layouts; }
    flash::QEVector<std::shared_ptr<flash::TextRecord>> getTextRecords(const flash::Font& f) override {
        return &f == font.get() ? records : flash::QEVector<std::shared_ptr<flash::TextRecord>>();
    }
    std::vector<int> indexes(int record) const {
        std::vector<int> out;
        const auto& r = records.elementAt(record);
        for (int i = 0; i < r->getSize(); ++i) out.push_back(r->getIndex(i));
        return out;
    }

    std::shared_ptr<flash::Font> font;
    flash::QEVector<std::shared_ptr<flash::TextRecord>> records;
    int layouts = 0;
};

}  // namespace fonttest
