#pragma once

#include <vector>

#include "flash/api/FlashDef.h"
#include "flash/parser/KeptBody.h"

namespace flash {

// A definition kept as its tag bytes, with the tags that complete it (button sound and colour
// transform) written right after it.
class KeptDef : public FlashDef {
public:
    KeptDef(Parser& p, KeptBody::IdFinder finder);

    const KeptBody& getBody() const { return body; }
    const std::vector<KeptBody>& getAttached() const { return attached; }
    void attach(KeptBody b) { attached.push_back(std::move(b)); }

    int getTag() const override { return body.getCode(); }
    bool _isConstant() override { return true; }
    void collectDeps(DepsCollector& dc) override;
    void collectFonts(FontsCollector& fc) override;
    void write(FlashOutput& fob) override;

private:
    KeptBody body;
    std::vector<KeptBody> attached;
};

}  // namespace flash
