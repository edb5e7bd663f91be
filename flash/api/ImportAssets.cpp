/*
 * Reads, substitutes and writes ImportAssets: a URL, then a count of entries, each an id and a
 * name. Parsing fills defs and names in step, so each entry is matched by its position.
 */
#include "flash/api/ImportAssets.h"

#include "flash/api/AssetEntries.h"
#include "flash/parser/Parser.h"
#include "flash/util/Context.h"

namespace flash {

void ImportAssets::apply(Context& c) {
    url = c.apply(url);
    applyToAssetNames(names, c);
}

bool ImportAssets::_isConstant() { return !hasVar(url) && assetNamesConstant(names); }

void ImportAssets::write(FlashOutput& fob) {
    // Six header bytes are skipped and filled in last, once the body length is known, always in
    // the long form.
    int start = fob.getPos();
    fob.setPos(start + 6);
    fob.writeStringZ(url);
    writeAssetEntries(fob, defs, names, "ImportAssets");
    fob.writeLongTagAt(TAG_IMPORT_ASSETS, fob.getPos() - start - 6, start);
}

std::shared_ptr<ImportAssets> ImportAssets::parse(Parser& p) {
    auto ia = std::make_shared<ImportAssets>();
    ia->url = p.getString();
    int count = p.getUWord();
    ia->defs.emplace();
    ia->names.emplace();
    for (int i = 0; i < count; ++i) {
        auto def = std::make_shared<ImportedDef>(p.getUWord());
        p.addDef(def);
        ia->defs->addElement(def);
        ia->names->addElement(p.getString());
    }
    return ia;
}

}  // namespace flash
