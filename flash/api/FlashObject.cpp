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
    // Index loop: a definition's own generate uses the deeper levels, never this one. One that
    // a deeper level needed first is written already.
    const auto& deps = dc.getCollected();
    for (int i = 0; i < deps.size(); ++i) {
        const auto& dep = deps.elementAt(i);
        if (dc.startWrite(dep)) dep->generate(fob, dc);
    }
    dc.endCollect();
    write(fob);
}

}  // namespace flash
