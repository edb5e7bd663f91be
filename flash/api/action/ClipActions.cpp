/*
 * Reads and writes the clip-actions field of a placed sprite. Parse reads records until a flags
 * value of 0 and makes one ClipAction per record, each over a Program spanning that record's
 * action bytes. Write emits the prefix, the mask, each record and the closing 0, in the widths
 * that the movie version picks. isConstant and apply pass through to the programs of the records.
 */
#include "flash/api/action/ClipActions.h"

#include "flash/api/action/Program.h"
#include "flash/util/FlashOutput.h"

namespace flash {

void ClipActions::write(FlashOutput& out) {
    const bool longFlags = ClipAction::hasLongFlags(out.getVersion());
    out.writeWord(prefix);
    longFlags ? out.writeDWord(mask) : out.writeWord(mask);
    for (auto& action : clip_actions) action->write(out);
    longFlags ? out.writeDWord(0) : out.writeWord(0);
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

std::shared_ptr<ClipActions> ClipActions::parse(FlashBuffer& p, int version) {
    const bool longFlags = ClipAction::hasLongFlags(version);
    auto readFlags = [&] { return longFlags ? p.getUDWord() : p.getUWord(); };
    auto block = std::make_shared<ClipActions>();
    block->prefix = p.getUWord();
    block->mask = readFlags();
    // A flags value of 0 ends the list, matching the terminator that write emits.
    for (int flags = readFlags(); flags != 0; flags = readFlags()) {
        int len = p.getUDWord();
        int keyCode = 0;
        if (longFlags && (flags & ClipAction::KEY_PRESS)) {
            // The key code counts in the record's length.
            if (len < 1) throwBadValue("clip action length", len);
            keyCode = p.getUByte();
            // From here on, len covers only the action bytes, so the program spans exactly them.
            --len;
        }
        int start = p.getPos();
        p.skipData(len);  // a length beyond the data fails here, before anything is copied
        block->addAction(
            std::make_shared<ClipAction>(flags, std::make_shared<Program>(p.getBuf(), start, start + len), keyCode));
    }
    return block;
}

}  // namespace flash
