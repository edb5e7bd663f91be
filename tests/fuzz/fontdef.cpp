// Font tags come from template movies and font files that users exchange: any bytes read as
// DefineFont, DefineFontInfo and DefineFont2 must give a font or the library's error, and every
// font read must write back, whole and cut to a text's characters, with every glyph index of the
// text inside the written glyph table.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "flash/api/text/FontDef.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/api/text/TextBlock.h"
#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

namespace {

class Block : public flash::TextBlock {
public:
    flash::QEVector<std::shared_ptr<flash::TextRecord>> records;
    void layout() override {}
    flash::QEVector<std::shared_ptr<flash::TextRecord>> getTextRecords(const flash::Font&) override { return records; }
};

void writeBoth(const std::shared_ptr<flash::FontDef>& def, const std::uint8_t* data, std::size_t size) {
    try {
        flash::FlashOutput whole(256);
        def->write(whole);
    } catch (const flash::QEException&) {
    }
    Block block;
    auto rec = std::make_shared<flash::TextRecord>(flash::TextRecord::MAX_GLYPHS);
    for (std::size_t i = 0; i < size && i < 64; ++i) rec->add(data[i], -1, 0);
    block.records.addElement(rec);
    flash::FontsCollector fc;
    auto entry = fc.addFont(def->getFont(), &block);
    flash::FlashOutput cut(256);
    try {
        entry->write(cut);
    } catch (const flash::QEException&) {
        return;
    }
    // The glyph count sits after the header, id, flags and name.
    const auto bytes = cut.toBytes();
    std::size_t at = 6 + 2 + 2;
    int count = bytes[at + 1 + bytes[at]] | bytes[at + 2 + bytes[at]] << 8;
    for (int i = 0; i < rec->getSize(); ++i) {
        if (rec->getIndex(i) < 0 || rec->getIndex(i) >= count) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    bytes.push_back(0);  // End
    bytes.push_back(0);
    flash::Parser p(bytes);
    std::vector<std::shared_ptr<flash::FontDef>> defs;
    try {
        for (int code = p.getTag(); code != 0 && defs.size() < 8; code = p.getTag()) {
            p.readTag([&] {
                if (code == 10) defs.push_back(flash::FontDef::parse(p));
                if (code == 48) defs.push_back(flash::FontDef::parse2(p));
                if (code == 10 || code == 48) p.addDef(defs.back());
                if (code == 13) flash::FontDef::parseInfo(p);
                p.skipRest();
            });
        }
    } catch (const flash::QEException&) {
    }
    for (const auto& def : defs) writeBoth(def, data, size);
    return 0;
}
