#pragma once

#include "flash/api/FlashDef.h"
#include "flash/api/TagCode.h"

namespace flash {

// A character that another movie supplies (through ImportAssets): it has an id and no tag.
class ImportedDef : public FlashDef {
public:
    explicit ImportedDef(int id = 0) { this->id = id; }

    bool isConstant() override { return true; }
    int getTag() const override { return TAG_IMPORT_ASSETS; }
    void write(FlashOutput&) override {}
};

}  // namespace flash
