#include "flash/parser/KeptFrames.h"

#include <cstring>
#include <exception>
#include <typeinfo>

#include "flash/api/FlashDef.h"
#include "flash/api/Instance.h"
#include "flash/api/Script.h"
#include "flash/api/SetBackgroundColor.h"
#include "flash/parser/Parser.h"
#include "flash/parser/Tag.h"
#include "flash/api/Frame.h"
#include "flash/api/TagCode.h"
#include "flash/util/FlashOutput.h"

namespace flash {

namespace {

// The index of `def` in `defs`, appended when new; -1 when it is new and nobody holds it. A
// placement gives its own pointer; for an id the writer names, it is shared from its holder.
int indexOf(std::vector<KeptFrames::Def>& defs, const FlashDef* def, std::shared_ptr<FlashDef> held = nullptr) {
    for (size_t i = 0; i < defs.size(); ++i) {
        if (defs[i].def.get() == def) return static_cast<int>(i);
    }
    if (!held) held = std::const_pointer_cast<FlashDef>(def->weak_from_this().lock());
    if (!held) return -1;
    defs.push_back({def->getID(), std::move(held)});
    return static_cast<int>(defs.size()) - 1;
}

// The tags that held frames may hold: their readers make frame objects and nothing else.
bool keepableTag(int code) {
    switch (code) {
        case TAG_END:
        case TAG_SHOW_FRAME:
        case TAG_PLACE_OBJECT:
        case TAG_PLACE_OBJECT2:
        case TAG_REMOVE_OBJECT:
        case TAG_REMOVE_OBJECT2:
        case TAG_DO_ACTION:
        case TAG_FRAME_LABEL: return true;
        default: return false;
    }
}

// Whether the tag whose header was just read will log nothing: a character it names must exist
// (a missing one is logged), and a placement must carry no clip actions (read by the movie's
// version). What its reader leaves unread is seen after it. When in doubt the answer is no: the
// frames are then read as objects, which log and fail as they always do.
bool quiet(const Parser& p, int code) {
    const int at = p.getTagDataPos();
    const int length = p.getTagEndPos() - at;
    auto idAt = [&](int pos) { return (p.getByteAt(pos) & 0xFF) | ((p.getByteAt(pos + 1) & 0xFF) << 8); };
    switch (code) {
        case TAG_PLACE_OBJECT:
        case TAG_REMOVE_OBJECT: return length >= 2 && p.getDefs().get(idAt(at)) != nullptr;
        case TAG_PLACE_OBJECT2: {
            if (length < 1) return false;  // the objects' reading fails as it should
            const int flags = p.getByteAt(at) & 0xFF;
            if (flags & 0x80) return false;
            return (flags & 0x02) == 0 || (length >= 5 && p.getDefs().get(idAt(at + 3)) != nullptr);
        }
        default: return true;
    }
}

}  // namespace

KeepScratch& Parser::keepScratch() {
    if (!scratch) scratch = std::make_shared<KeepScratch>();
    return *scratch;
}

bool Script::readKept(Parser& p, int& height) {
    const MovieArena::Mark mark = p.arenaMark();
    const int start = p.getPos();
    KeepScratch& s = p.keepScratch();
    s.frames.restart();
    s.zero.restart();
    s.log.clear();
    s.zeroLog.clear();
    s.defs.clear();
    s.placed.clear();
    s.frames.setIdLog(&s.log);
    s.zero.setIdLog(&s.zeroLog);

    // Each placement's definition, in the order collectDeps and collectFonts meet them: the
    // frames' placements, then the zero frame's. Only placements name dependencies or offer fonts
    // among the objects such frames hold.
    auto collect = [&](const QEVector<std::shared_ptr<FlashObject>>& objects) {
        for (const auto& o : objects) {
            const FlashObject* object = o.get();
            if (object && object->getTag() == TAG_PLACE_OBJECT2 && typeid(*object) == typeid(Instance)) {
                const auto& def = static_cast<const Instance*>(object)->def;
                if (def) s.placed.push_back(indexOf(s.defs, def.get(), def));
            }
        }
    };
    // Each frame is written as the writer writes it as soon as it is complete, and its objects go.
    int frames = 0;
    height = 0;
    bool keep = true;
    {
        TimelineReader r(p, *this);
        while (keep && !r.ended) {
            const int code = p.getTag();
            if (!keepableTag(code) || !quiet(p, code)) {
                keep = false;
                break;
            }
            p.readTag([&] {
                if (code == TAG_SHOW_FRAME) {
                    collect(r.objects());
                    try {
                        Frame::write(s.frames, r.label, r.objects());
                    } catch (const std::exception&) {
                        keep = false;  // read again as objects, for the writer to report
                    }
                    r.objects().reset();
                    r.label.reset();
                    ++frames;
                } else {
                    Tag::reader(code)(r);
                }
                // Left over, it would be logged: the objects' reading will log it.
                if (p.bytesLeft() != 0) {
                    keep = false;
                    p.skipRest();
                }
            });
            if (code == TAG_PLACE_OBJECT || code == TAG_PLACE_OBJECT2) height = std::max(height, r.placedHeight());
        }
        // What follows the last frame: the zero frame, which a sprite writes first.
        if (keep) {
            collect(zero_frame);
            try {
                zero_frame.write(s.zero);
            } catch (const std::exception&) {
                keep = false;
            }
        }
    }
    // Held frames need no lists: a large movie has many such sprites.
    zero_frame.release();
    timeline.release();
    if (!keep) {
        p.rewindArena(mark);
        p.setPos(start);
        return false;
    }

    // Where ids were written, as ids as read.
    const int zeroSize = static_cast<int>(s.zero.written().size());
    std::vector<KeptFrames::Id>& ids = s.ids;
    ids.clear();
    auto place = [&](FlashOutput& out, const FlashOutput::IdLog& log, int offset) {
        for (const auto& [pos, named] : log) {
            const int index = indexOf(s.defs, named);
            if (index < 0) return false;
            ids.push_back({offset + pos, index});
            out.writeWordAt(s.defs[static_cast<size_t>(index)].id, pos);
        }
        return true;
    };
    if (!place(s.zero, s.zeroLog, 0) || !place(s.frames, s.log, zeroSize)) {
        p.rewindArena(mark);
        p.setPos(start);
        return false;
    }
    const auto zero = s.zero.written();
    const auto body = s.frames.written();
    const std::span<const uint8_t> source(p.getBuf() + start, static_cast<size_t>(p.getPos() - start));
    const size_t size = zero.size() + body.size();
    auto equal = [](std::span<const uint8_t> a, std::span<const uint8_t> b) {
        return b.empty() || std::memcmp(a.data(), b.data(), b.size()) == 0;
    };
    const bool same = source.size() == size + 2 && equal(source, zero) && equal(source.subspan(zero.size()), body) &&
                      source[size] == 0 && source[size + 1] == 0;

    // The objects are gone: their memory serves what is kept. The bytes as read stay where they
    // are, in the movie's bytes.
    p.rewindArena(mark);
    auto k = p.make<KeptFrames>();
    k->source = p.keepInArena(source);
    if (same) {
        k->written = k->source.first(size);
    } else {
        std::span<uint8_t> joined = p.arenaBytes(size);
        if (!zero.empty()) std::memcpy(joined.data(), zero.data(), zero.size());
        if (!body.empty()) std::memcpy(joined.data() + zero.size(), body.data(), body.size());
        k->written = joined;
    }
    k->defs = decltype(k->defs)(s.defs.begin(), s.defs.end(), p.listAllocator<KeptFrames::Def>());
    k->ids = decltype(k->ids)(ids.begin(), ids.end(), p.listAllocator<KeptFrames::Id>());
    k->placed = decltype(k->placed)(s.placed.begin(), s.placed.end(), p.listAllocator<int>());
    k->frames = frames;
    kept = std::move(k);
    return true;
}

bool Script::isKept() const { return kept && !kept->opened.load(std::memory_order_acquire); }

int Script::getFrameCount() const { return isKept() ? kept->frames : timeline.size(); }

// Reads the frames from the bytes kept, as the movie's reader read them: each id names the
// definition it named then.
void Script::openKept() const {
    if (kept->opened.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> guard(kept->lock);
    if (kept->opened.load(std::memory_order_relaxed)) return;
    // The bytes stay in the movie's bytes, which the held frames keep.
    Parser p(kept, kept->source);
    for (const auto& d : kept->defs) p.getDefs().put(d.id, d.def);
    // Script objects are never made const; a const accessor reads the frames it shows.
    auto& self = const_cast<Script&>(*this);
    self.readFrames(p, false);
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
