#include "flash/api/sound/StartSound.h"

#include "flash/api/FlashDef.h"
#include "flash/parser/Parser.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"

namespace flash {

std::shared_ptr<StartSound> StartSound::parse(Parser& p) {
    auto start = std::make_shared<StartSound>();
    start->def = p.getDef(p.getUWord());
    start->soundInfo = SoundInfo::parse(p);
    return start;
}

void StartSound::collectDeps(DepsCollector& dc) {
    if (def) dc.addDep(def);
}

void StartSound::collectFonts(FontsCollector& fc) {
    if (def) def->collectFonts(fc);
}

void StartSound::write(FlashOutput& out) {
    // Ids are renumbered on writing: an id that named nothing would name another character.
    if (!def) return;
    out.writeTag(TAG_START_SOUND, soundInfo.length() + 2);
    out.writeWord(out.getObjID(def));
    soundInfo.write(out);
}

}  // namespace flash
