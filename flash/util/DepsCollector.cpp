#include "flash/util/DepsCollector.h"

#include <utility>

#include "flash/api/text/FontDef.h"
#include "flash/api/text/FontsCollector.h"

namespace flash {

DepsCollector::DepsCollector(const FontsCollector& fc) : fonts(fc.getFonts()) {}

void DepsCollector::startCollect() {
    if (current + 1 >= kLevels) throw QEException("nestingTooDeep", std::to_string(kLevels));
    ++current;
    collected[static_cast<size_t>(current)].reset();
}

const QEVector<std::shared_ptr<FlashDef>>& DepsCollector::getCollected() const {
    if (current < 0) throw QEException("indexOutOfRange", "-1 < 0");
    return collected[static_cast<size_t>(current)];
}

const QEVector<std::shared_ptr<FontDef>>& DepsCollector::fontDefs() {
    if (gather) {
        FontsCollector fc;
        std::exchange(gather, nullptr)(fc);
        fonts = fc.getFonts();
    }
    return fonts;
}

void DepsCollector::addDep(const std::shared_ptr<FlashDef>& def) {
    if (!def) return;
    if (current < 0) throw QEException("indexOutOfRange", "-1 < 0");
    // Written already: a read font among them had no collector entry to stand for it then, and
    // the entries do not change afterwards.
    if (written.contains(def.get())) return;
    // A font read from the movie and named directly (a button showing the font itself) shares
    // its Font (and so its character id) with the fonts collector's entry, if any: only one of
    // them may be written, and what names it may need every glyph.
    if (auto* read = FontDef::of(def.get())) {
        for (const auto& fd : fontDefs()) {
            if (fd && fd != def && fd->getFont() == read->getFont()) {
                fd->setWriteLayout(true);
                addDep(std::static_pointer_cast<FlashDef>(fd));
                return;
            }
        }
    }
    auto [at, added] = levelOf.tryEmplace(def.get(), current);
    if (!added) {
        if (*at == current) return;
        *at = current;
    }
    collected[static_cast<size_t>(current)].addElement(def);
}

void DepsCollector::addDep(const Font& font) {
    for (const auto& fd : fontDefs()) {
        if (fd && fd->getFont().get() == &font) {
            addDep(std::static_pointer_cast<FlashDef>(fd));
            return;
        }
    }
}

}  // namespace flash
