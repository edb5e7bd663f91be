#pragma once

#include <memory>

#include "flash/util/FlashBuffer.h"
#include "flash/util/QEMap.h"

namespace flash {

class FlashDef;

// The SWF reader. Minimal form: tag headers, the current tag's bounds and the definitions read
// so far, which is what the tag classes' parse functions use.
class Parser : public FlashBuffer {
public:
    using FlashBuffer::FlashBuffer;

    // Reads the next tag header and returns its code; the body must lie inside the data.
    int getTag();
    // Moves the cursor to the end of the current tag.
    void skipLastTag() { setPos(tagEndPos); }

    int getTagCode() const { return tagCode; }
    int getTagStartPos() const { return tagStartPos; }
    int getTagDataPos() const { return tagDataPos; }
    int getTagEndPos() const { return tagEndPos; }
    int getTagLength() const { return tagEndPos - tagDataPos; }

    std::shared_ptr<FlashDef> getDef(int id) const { return defsByID.get(id); }
    void addDef(const std::shared_ptr<FlashDef>& def) { defsByID.add(def); }
    QEMap& getDefs() { return defsByID; }

    bool getBool() { return getBits(1) == 1; }

protected:
    int tagStartPos = 0;
    int tagDataPos = 0;
    int tagEndPos = 0;
    int tagCode = 0;
    QEMap defsByID;
};

}  // namespace flash
