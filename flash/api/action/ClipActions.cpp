#include "flash/api/action/ClipActions.h"

#include "flash/api/action/Program.h"
#include "flash/util/FlashOutput.h"

namespace flash {

void ClipActions::write(FlashOutput& out) {
    out.writeWord(prefix);
    out.writeWord(mask);
    for (auto& action : clip_actions) action->write(out);
    out.writeWord(0);
}

bool ClipActions::isConstant() {
    for (auto& action : clip_actions) {
        if (!action->isConstant()) return false;
    }
    return true;
}

void ClipActions::apply(Context& ctx) {
    for (auto& action : clip_actions) action->getProgram()->apply(ctx);
}

std::shared_ptr<ClipActions> ClipActions::parse(FlashBuffer& p) {
    auto block = std::make_shared<ClipActions>();
    block->prefix = p.getUWord();
    block->mask = p.getUWord();
    for (int flags = p.getUWord(); flags != 0; flags = p.getUWord()) {
        int len = p.getUDWord();
        int start = p.getPos();
        p.skipData(len);  // a length beyond the data fails here, before anything is copied
        block->addAction(std::make_shared<ClipAction>(flags, std::make_shared<Program>(p.getBuf(), start, start + len)));
    }
    return block;
}

}  // namespace flash
