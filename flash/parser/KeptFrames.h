#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "flash/util/FlashOutput.h"
#include "flash/util/MovieArena.h"

namespace flash {

class FlashDef;

// A sprite's frames held as bytes instead of objects. A large movie is mostly sprites whose
// frames only place, move and remove characters and run action blocks; read into objects they
// take ten times the memory of their bytes, and a movie that is read and written back never
// looks at them. So the reader reads each tag of such a sprite as usual (the same checks, the
// same errors), writes each frame as the writer would as soon as it is complete, and keeps those
// bytes; the objects go, and their memory serves the next sprite. Writing the sprite then copies
// the bytes and sets the ids of the definitions they name. The first call that looks at the
// frames (or changes them) reads them from the bytes as read, with the definitions they named
// when the movie was read, and from then on the sprite is an ordinary one.
//
// Only frames whose reading has no effect beyond the objects it makes are held: no definitions,
// library names, template commands, clip actions or unknown tags, nothing logged. Frames that
// turn out otherwise are read again from their start as objects, before anything was logged.
struct KeptFrames {
    // Sprites whose tags take fewer bytes are read as objects: for them holding costs more time
    // and memory than it saves.
    static constexpr int kMinBytes = 256;

    struct Def {
        int id;  // as read
        std::shared_ptr<FlashDef> def;
    };
    struct Id {
        int pos;  // of the 16-bit id in `written`
        int def;  // index into defs
    };

    // The tags as read, through End.
    std::span<const uint8_t> source;
    // The zero frame's objects and the frames as the writer writes them (End not included), with
    // the ids as read; the start of `source` when the two agree.
    std::span<const uint8_t> written;
    std::vector<Def, ArenaOrHeapAllocator<Def>> defs;
    std::vector<Id, ArenaOrHeapAllocator<Id>> ids;
    // The definition of each placement that names one, in frame order (index into defs): what
    // the placements would offer to collectDeps and collectFonts.
    std::vector<int, ArenaOrHeapAllocator<int>> placed;
    int frames = 0;

    std::mutex lock;
    std::atomic<bool> opened{false};
};

// What the reader needs while it keeps a sprite's frames, reused for each sprite.
struct KeepScratch {
    // The frames as written, from its start; restart() empties it.
    class Output : public FlashOutput {
    public:
        Output() : FlashOutput(0) {}
        void restart() {
            pos = 0;
            size = 0;
            bitBuf = 0;
            bitPos = 0;
        }
        std::span<const uint8_t> written() const { return {getBuf(), static_cast<size_t>(size)}; }
    };
    Output frames;  // the frames
    Output zero;    // the zero frame, written first
    FlashOutput::IdLog log;
    FlashOutput::IdLog zeroLog;
    std::vector<KeptFrames::Def> defs;
    std::vector<KeptFrames::Id> ids;
    std::vector<int> placed;
};

}  // namespace flash
