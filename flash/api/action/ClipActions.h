#pragma once

#include <cstdint>
#include <memory>

#include "flash/api/FlashItem.h"
#include "flash/api/action/ClipAction.h"
#include "flash/util/QEVector.h"

namespace flash {

class Context;
class FlashBuffer;

// The clip-actions field of a PlaceObject2 tag: UI16 prefix, the mask, the records, then 0 in
// the width of the event flags (UI16 in version 5 and earlier movies, UI32 in later ones; see
// ClipAction).
class ClipActions : public FlashItem {
public:
    ClipActions() = default;

    void write(FlashOutput& out) override;
    void addAction(std::shared_ptr<ClipAction> action) { clip_actions.addElement(std::move(action)); }
    // False at the first record whose program holds a template variable.
    bool isConstant();
    void apply(Context& ctx);

    // The cursor stands at the prefix word; it ends after the closing 0. `version` is the
    // movie's, which decides the form.
    static std::shared_ptr<ClipActions> parse(FlashBuffer& p, int version);

    int getMask() const { return mask; }
    void setMask(int m) { mask = m; }
    const QEVector<std::shared_ptr<ClipAction>>& getActions() const { return clip_actions; }

private:
    int32_t prefix = 0;  // the reserved word, kept as read
    int32_t mask = 0;    // union of the records' event flags, kept as read
    QEVector<std::shared_ptr<ClipAction>> clip_actions;
};

}  // namespace flash
