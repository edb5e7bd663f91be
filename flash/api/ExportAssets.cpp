#include "flash/api/ExportAssets.h"

#include "flash/api/AssetEntries.h"
#include "flash/parser/Parser.h"
#include "flash/util/Context.h"
#include "flash/util/DepsCollector.h"

namespace flash {

void ExportAssets::collectDeps(DepsCollector& dc) {
    if (defs) {
        for (auto& d : *defs) dc.addDep(d);
    }
}

// An exported character is written even when nothing places it, so the fonts its texts draw with
// are needed as well: without them its text records would name a font never defined.
void ExportAssets::collectFonts(FontsCollector& fc) {
    if (defs) {
        for (auto& d : *defs) {
            if (d) d->collectFonts(fc);
        }
    }
}

void ExportAssets::apply(Context& c) { applyToAssetNames(names, c); }

bool ExportAssets::_isConstant() { return assetNamesConstant(names); }

void ExportAssets::write(FlashOutput& fob) {
    int start = fob.getPos();
    fob.setPos(start + 6);
    writeAssetEntries(fob, defs, names, "ExportAssets");
    fob.writeLongTagAt(TAG_EXPORT_ASSETS, fob.getPos() - start - 6, start);
}

std::shared_ptr<ExportAssets> ExportAssets::parse(Parser& p) {
    auto ea = std::make_shared<ExportAssets>();
    int count = p.getUWord();
    ea->defs.emplace();
    ea->names.emplace();
    for (int i = 0; i < count; ++i) {
        ea->defs->addElement(p.getDef(p.getUWord()));
        ea->names->addElement(p.getString());
    }
    return ea;
}

}  // namespace flash
