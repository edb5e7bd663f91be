#include "flash/api/FlashObject.h"

#include "flash/api/FlashDef.h"
#include "flash/util/DepsCollector.h"

namespace flash {

bool FlashObject::isConstant() {
    if (constantState == 0) constantState = _isConstant() ? 1 : 2;
    return constantState == 1;
}

void FlashObject::generate(FlashOutput& fob, DepsCollector& dc) {
    dc.startCollect();
    collectDeps(dc);
    // Index loop: a definition's own generate uses the deeper levels, never this one.
    const auto& deps = dc.getCollected();
    for (int i = 0; i < deps.size(); ++i) {
        const auto& def = deps.elementAt(i);
        if (dc.startWriting(def)) def->generate(fob, dc);
    }
    dc.endCollect();
    write(fob);
}

}  // namespace flash
