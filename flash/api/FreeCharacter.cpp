#include "flash/api/FreeCharacter.h"

#include "flash/parser/Parser.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"

namespace flash {

void FreeCharacter::collectDeps(DepsCollector& dc) { dc.addDep(def); }

// The freed definition is written before this tag, so its texts need their fonts like a placed one.
void FreeCharacter::collectFonts(FontsCollector& fc) {
    if (def) def->collectFonts(fc);
}

void FreeCharacter::write(FlashOutput& fob) {
    fob.writeTag(TAG_FREE_CHARACTER, 2);
    fob.writeDefID(def);
}

std::shared_ptr<FreeCharacter> FreeCharacter::parse(Parser& p) {
    return std::make_shared<FreeCharacter>(p.getDef(p.getUWord()));
}

}  // namespace flash
