/*
 * Writes and reads the two remove tags. The tag written depends on whether def is set, and parse
 * reads the character ID before the depth, matching write.
 */
#include "flash/api/RemoveObject.h"

#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

void RemoveObject::write(FlashOutput& fob) {
    if (def) {
        // Four bytes: the character ID, then the depth. The depth-only tag below carries just the
        // 2-byte depth, written by the shared writeWord after the branch.
        fob.writeTag(TAG_REMOVE_OBJECT, 4);
        fob.writeDefID(def);
    } else {
        fob.writeTag(TAG_REMOVE_OBJECT2, 2);
    }
    fob.writeWord(depth);
}

std::shared_ptr<RemoveObject> RemoveObject::parse(Parser& p) {
    auto def = p.getDef(p.getUWord());
    return p.make<RemoveObject>(std::move(def), p.getUWord());
}

std::shared_ptr<RemoveObject> RemoveObject::parse2(Parser& p) { return p.make<RemoveObject>(nullptr, p.getUWord()); }

}  // namespace flash
