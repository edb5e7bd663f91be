#pragma once

#include <memory>
#include <optional>
#include <string>

#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"
#include "flash/util/QEVector.h"

namespace flash {

// The entry list shared by ExportAssets and ImportAssets: count, then character id and name
// per entry. The two lists are parallel; a missing or uneven pair cannot be written.
template <class Def>
void writeAssetEntries(FlashOutput& fob, const std::optional<QEVector<std::shared_ptr<Def>>>& defs,
                       const std::optional<QEVector<std::string>>& names, const char* what) {
    if (!defs || !names || defs->size() != names->size() || defs->size() > 0xFFFF)
        throw QEException("invalidAssets", what);
    fob.writeWord(defs->size());
    for (int i = 0; i < defs->size(); ++i) {
        fob.writeDefID(defs->elementAt(i));
        fob.writeStringZ(names->elementAt(i));
    }
}

inline bool assetNamesConstant(const std::optional<QEVector<std::string>>& names) {
    if (names) {
        for (const auto& n : *names) {
            if (n.find('{') != std::string::npos) return false;
        }
    }
    return true;
}

template <class Context>
void applyToAssetNames(std::optional<QEVector<std::string>>& names, Context& c) {
    if (names) {
        for (auto& n : *names) n = c.apply(n);
    }
}

}  // namespace flash
