/*
 * Declares the FreeCharacter tag, which names one definition through def: parse looks up its id
 * among the parser's definitions, and write emits a two-byte body holding that definition's output
 * id.
 */
#pragma once

#include <memory>

#include "flash/api/FlashDef.h"
#include "flash/api/TagCode.h"

namespace flash {

class Parser;

class FreeCharacter : public FlashObject {
public:
    FreeCharacter() = default;
    explicit FreeCharacter(std::shared_ptr<FlashDef> def) : def(std::move(def)) {}

    int getTag() const override { return TAG_FREE_CHARACTER; }
    void collectDeps(DepsCollector& dc) override;
    void collectFonts(FontsCollector& fc) override;
    void write(FlashOutput& fob) override;
    static std::shared_ptr<FreeCharacter> parse(Parser& p);

    std::shared_ptr<FlashDef> def;
};

}  // namespace flash
