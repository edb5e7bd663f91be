#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flash/api/FlashDef.h"
#include "flash/api/TagCode.h"
#include "flash/util/QEVector.h"

namespace flash {

class Parser;

// Exports characters under names: `defs` and `names` are parallel lists that callers fill.
class ExportAssets : public FlashObject {
public:
    ExportAssets() = default;  // both lists absent

    int getTag() const override { return TAG_EXPORT_ASSETS; }
    void collectDeps(DepsCollector& dc) override;
    void collectFonts(FontsCollector& fc) override;
    void apply(Context& c) override;
    bool _isConstant() override;
    void write(FlashOutput& fob) override;
    static std::shared_ptr<ExportAssets> parse(Parser& p);

    std::optional<QEVector<std::shared_ptr<FlashDef>>> defs;
    std::optional<QEVector<std::string>> names;
};

}  // namespace flash
