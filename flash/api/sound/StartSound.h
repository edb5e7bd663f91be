#pragma once

#include <memory>

#include "flash/api/FlashObject.h"
#include "flash/api/TagCode.h"
#include "flash/api/sound/SoundInfo.h"

namespace flash {

class FlashDef;
class Parser;

// StartSound (15): starts an event sound in the frame.
class StartSound : public FlashObject {
public:
    // The sound is looked up among the movie's definitions; an id that names nothing is logged
    // ("undefinedCharacter") and the start is left out of its frame (the reader drops it, and
    // one without a sound writes nothing).
    static std::shared_ptr<StartSound> parse(Parser& p);
    int getTag() const override { return TAG_START_SOUND; }
    bool _isConstant() override { return true; }
    void collectDeps(DepsCollector& dc) override;
    // What it names is written before it, so whatever that uses must be written too: hostile
    // movies name a text here.
    void collectFonts(FontsCollector& fc) override;
    void write(FlashOutput& out) override;

    std::shared_ptr<FlashDef> def;
    SoundInfo soundInfo;
};

}  // namespace flash
