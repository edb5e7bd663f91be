#pragma once

#include <memory>
#include <unordered_set>

#include "flash/api/text/FontDef.h"
#include "flash/util/PointerMap.h"
#include "flash/util/QEVector.h"

namespace flash {

class TextBlock;

// The fonts a written movie uses: one FontDef per distinct Font object, in the order of first
// registration, each with the text blocks that draw with it. The dependency collector writes
// each one before the first object that needs it.
class FontsCollector {
public:
    // The entry of this very font (a new one when it has none yet), with the block added.
    std::shared_ptr<FontDef> addFont(const std::shared_ptr<Font>& font, TextBlock* block);
    const QEVector<std::shared_ptr<FontDef>>& getFonts() const { return fonts; }
    // True the first time a definition is offered. A definition reached again (a sprite placed
    // many times, or nested sprites each placing the one below twice) has nothing new to give;
    // walking it once keeps such a movie from costing time exponential in its nesting.
    bool firstVisit(const FlashDef* def) { return visited.insert(def); }

private:
    QEVector<std::shared_ptr<FontDef>> fonts;
    PointerMap visited;
};

}  // namespace flash
