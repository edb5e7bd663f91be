#include "flash/parser/KeptFrames.h"

#include <cstring>
#include <exception>
#include <typeinfo>

#include "flash/api/FlashDef.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

namespace {

// The index of `def` in `defs`, appended when new.
int indexOf(std::vector<KeptFrames::Def>& defs, const std::shared_ptr<FlashDef>& def, bool dep) {
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].def == def) return static_cast<int>(i);
    }
    defs.push_back({def->getID(), def, dep});
    return static_cast<int>(defs.size()) - 1;
}

}  // namespace

KeepScratch& Parser::keepScratch() {
    if (!scratch) scratch = std::make_shared<KeepScratch>();
    return *scratch;
}

void Script::keepFrames(Parser& p, std::span<const uint8_t> source, const MovieArena::Mark& mark) {
    KeepScratch& scratch = p.keepScratch();
    // The definitions in the order collectDeps adds them: the frames' placements, then the zero
    // frame's. Only placements name dependencies among the objects such frames hold.
    std::vector<KeptFrames::Def>& defs = scratch.defs;
    defs.clear();
    auto collect = [&](const auto& objects) {
        for (const auto& o : objects) {
            if (o && typeid(*o) == typeid(Instance)) {
                if (const auto& def = static_cast<const Instance&>(*o).def) indexOf(defs, def, true);
            }
        }
    };
    for (const auto& f : timeline)
        if (f) collect(*f);
    collect(zero_frame);

    // The bytes as the writer writes them, and where they name definitions.
    KeepScratch::Output& out = scratch.out;
    FlashOutput::IdLog& log = scratch.log;
    out.restart();
    log.clear();
    out.setIdLog(&log);
    try {
        zero_frame.write(out);
        timeline.write(out);
    } catch (const std::exception&) {
        return;  // what cannot be written now stays objects, for the writer to report
    }
    std::vector<KeptFrames::Id>& ids = scratch.ids;
    ids.clear();
    for (const auto& [pos, named] : log) {
        std::shared_ptr<FlashDef> def;
        for (const auto& d : defs) {
            if (d.def.get() == named) def = d.def;
        }
        // A removal names its character without collecting it.
        if (!def) def = std::const_pointer_cast<FlashDef>(named->weak_from_this().lock());
        if (!def) return;  // not held by anyone: the frames stay objects
        const int index = indexOf(defs, def, false);
        ids.push_back({pos, index});
        out.writeWordAt(defs[static_cast<size_t>(index)].id, pos);
    }
    const auto written = out.written();
    const bool same = source.size() == written.size() + 2 && std::memcmp(source.data(), written.data(), written.size()) == 0 &&
                      source[written.size()] == 0 && source[written.size() + 1] == 0;
    const int frames = timeline.size();

    // The objects go, and with them the memory they took.
    timeline.reset();
    zero_frame.reset();
    p.rewindArena(mark);

    auto k = p.make<KeptFrames>();
    k->source = p.keepInArena(source);
    k->written = same ? std::span<const uint8_t>(k->source.first(written.size())) : p.keepInArena(written);
    k->defs = decltype(k->defs)(defs.begin(), defs.end(), p.listAllocator<KeptFrames::Def>());
    k->ids = decltype(k->ids)(ids.begin(), ids.end(), p.listAllocator<KeptFrames::Id>());
    k->frames = frames;
    kept = std::move(k);
}

bool Script::isKept() const { return kept && !kept->opened.load(std::memory_order_acquire); }

int Script::getFrameCount() const { return isKept() ? kept->frames : timeline.size(); }

// Reads the frames from the bytes kept, as the movie's reader read them: each id names the
// definition it named then.
void Script::openKept() const {
    if (kept->opened.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> guard(kept->lock);
    if (kept->opened.load(std::memory_order_relaxed)) return;
    Parser p(std::vector<uint8_t>(kept->source.begin(), kept->source.end()));
    for (const auto& d : kept->defs) p.getDefs().put(d.id, d.def);
    // Script objects are never made const; a const accessor reads the frames it shows.
    auto& self = const_cast<Script&>(*this);
    bool keepable = false;
    self.readFrames(p, false, keepable);
    kept->opened.store(true, std::memory_order_release);
}

void Script::writeKept(FlashOutput& fob) {
    const int start = fob.getPos();
    fob.setPos(start + 6);
    fob.writeDefID(*this);
    fob.writeWord(kept->frames);
    if (bkgColor) bkgColor->write(fob);
    const int body = fob.getPos();
    fob.writeArray(kept->written);
    for (const auto& id : kept->ids) {
        const int to = body + id.pos;
        fob.setPos(to);
        fob.writeDefID(*kept->defs[static_cast<size_t>(id.def)].def);
    }
    fob.setPos(body + static_cast<int>(kept->written.size()));
    fob.writeTag(TAG_END, 0);
    fob.writeLongTagAt(TAG_DEFINE_SPRITE, fob.getPos() - start - 6, start);
}

}  // namespace flash
