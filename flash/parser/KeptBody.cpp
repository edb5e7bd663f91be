#include "flash/parser/KeptBody.h"

#include <algorithm>
#include <utility>

#include "flash/api/CXForm.h"
#include "flash/api/Matrix.h"
#include "flash/api/text/FontsCollector.h"
#include "flash/parser/Parser.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

namespace flash {

namespace {

void putWord(uint8_t* at, int w) {
    at[0] = static_cast<uint8_t>(w);
    at[1] = static_cast<uint8_t>(w >> 8);
}

}  // namespace

KeptBody::KeptBody(Parser& p, IdFinder finder, bool completes)
    : code(p.getTagCode()),
      longHeader(p.isLongTag()),
      body(p.share({p.getBuf() + p.getTagDataPos(), static_cast<size_t>(p.getTagEndPos() - p.getTagDataPos())})) {
    std::vector<std::pair<int, int>> ids;
    p.setPos(p.getTagDataPos());
    try {
        finder(p, ids);
    } catch (const QEException&) {
        // A body cut short names nothing further; its bytes are still written back as read.
    }
    p.skipRest();
    refs.reserve(ids.size());
    for (auto [offset, id] : ids) {
        Ref r{offset - p.getTagDataPos(), p.getDef(id), {}};
        if (completes) r.weak = std::exchange(r.def, nullptr);
        refs.push_back(std::move(r));
    }
}

int KeptBody::height(const Parser& p) const {
    int h = 0;
    for (const Ref& r : refs) h = std::max(h, p.heightOf(r.get().get()));
    return h + 1;
}

void KeptBody::write(FlashOutput& fob, int ownerId) const {
    int len = static_cast<int>(body.size());
    if (longHeader) {
        fob.writeLongTag(code, len);
    } else {
        fob.writeTag(code, len);
    }
    int start = fob.getPos();
    fob.writeArray(body.span());
    uint8_t* out = fob.getBuf() + start;
    if (ownerId >= 0 && len >= 2) putWord(out, ownerId);
    for (const Ref& r : refs) {
        if (auto def = r.get()) putWord(out + r.offset, fob.getObjID(def));
    }
}

void KeptBody::collectDeps(DepsCollector& dc) const {
    for (const Ref& r : refs) dc.addDep(r.get());
}

// A button kept as bytes still writes the characters it shows, texts among them.
void KeptBody::collectFonts(FontsCollector& fc) const {
    for (const Ref& r : refs) {
        if (r.def) r.def->collectFonts(fc);
    }
}

namespace keptids {

namespace {

void idAt(FlashBuffer& b, std::vector<std::pair<int, int>>& ids) {
    int offset = b.getPos();
    ids.emplace_back(offset, b.getUWord());
}

}  // namespace

void none(FlashBuffer&, std::vector<std::pair<int, int>>&) {}

void first(FlashBuffer& b, std::vector<std::pair<int, int>>& ids) { idAt(b, ids); }

// DefineButton2 records (flags, character, depth, matrix, colour transform) of a button kept
// because some record carries filters or a blend mode (flags 0x10, 0x20): those are not
// walked, so the search stops before them.
void button2(FlashBuffer& b, std::vector<std::pair<int, int>>& ids) {
    b.skipData(5);
    for (int flags = b.getUByte(); flags != 0; flags = b.getUByte()) {
        idAt(b, ids);
        b.skipData(2);
        Matrix::skip(b);
        CXForm::parse(b, true);
        if (flags & 0x30) return;
    }
}

// Four sounds (idle to over up, over up to over down, over down to over up, over up to idle),
// each 0 or a sound with its sound info.
void buttonSound(FlashBuffer& b, std::vector<std::pair<int, int>>& ids) {
    b.skipData(2);
    for (int i = 0; i < 4; ++i) {
        int offset = b.getPos();
        int sound = b.getUWord();
        if (sound == 0) continue;
        ids.emplace_back(offset, sound);
        int flags = b.getUByte();
        if (flags & 0x01) b.skipData(4);
        if (flags & 0x02) b.skipData(4);
        if (flags & 0x04) b.skipData(2);
        if (flags & 0x08) b.skipData(b.getUByte() * 8);
    }
}

}  // namespace keptids

}  // namespace flash
