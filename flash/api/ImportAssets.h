#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flash/api/FlashObject.h"
#include "flash/api/ImportedDef.h"
#include "flash/api/TagCode.h"
#include "flash/util/QEVector.h"

namespace flash {

class Parser;

// Imports characters by name from the movie at `url`; each becomes an ImportedDef.
class ImportAssets : public FlashObject {
public:
    ImportAssets() = default;

    int getTag() const override { return TAG_IMPORT_ASSETS; }
    void apply(Context& c) override;
    bool _isConstant() override;
    void write(FlashOutput& fob) override;
    // Enters every imported character in the parser's definitions under its id.
    static std::shared_ptr<ImportAssets> parse(Parser& p);

    std::string url;
    std::optional<QEVector<std::shared_ptr<ImportedDef>>> defs;
    std::optional<QEVector<std::string>> names;
};

}  // namespace flash
