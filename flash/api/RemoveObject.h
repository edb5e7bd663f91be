/*
 * Declares the object that removes a placement. A non-null def selects the tag carrying a
 * character and a null def selects the depth-only tag, consistently in both getTag and write.
 */
#pragma once

#include <memory>

#include "flash/api/FlashDef.h"
#include "flash/api/TagCode.h"

namespace flash {

class Parser;

// RemoveObject (with the character) or RemoveObject2 (depth only).
class RemoveObject : public FlashObject {
public:
    RemoveObject() = default;
    RemoveObject(std::shared_ptr<FlashDef> def, int depth) : def(std::move(def)), depth(depth) {}

    int getTag() const override { return def ? TAG_REMOVE_OBJECT : TAG_REMOVE_OBJECT2; }
    void write(FlashOutput& fob) override;

    static std::shared_ptr<RemoveObject> parse(Parser& p);   // tag 5
    static std::shared_ptr<RemoveObject> parse2(Parser& p);  // tag 28

    // Null for a depth-only removal; parse2 always leaves it null, so writing such an object gives
    // the depth-only tag.
    std::shared_ptr<FlashDef> def;
    int depth = 0;
};

}  // namespace flash
