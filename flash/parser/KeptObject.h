#pragma once

#include "flash/api/FlashObject.h"
#include "flash/parser/KeptBody.h"

namespace flash {

// A frame object kept as its tag bytes (actions, sound stream data, sound starts).
class KeptObject : public FlashObject {
public:
    KeptObject(Parser& p, KeptBody::IdFinder finder) : body(p, finder) {}

    const KeptBody& getBody() const { return body; }
    int getTag() const override { return body.getCode(); }
    bool _isConstant() override { return true; }
    void collectDeps(DepsCollector& dc) override { body.collectDeps(dc); }
    void collectFonts(FontsCollector& fc) override { body.collectFonts(fc); }
    void write(FlashOutput& fob) override { body.write(fob, -1); }

private:
    KeptBody body;
};

}  // namespace flash
