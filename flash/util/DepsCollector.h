#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "flash/util/PointerMap.h"
#include "flash/util/QEVector.h"

namespace flash {

class FlashDef;
class Font;
class FontDef;
class FontsCollector;

// Puts every definition into the output before the first tag that names it, nested definitions
// before the ones that use them, each once. One level per nesting step of FlashObject::generate.
class DepsCollector {
public:
    static constexpr int kLevels = 20;

    DepsCollector() = default;
    explicit DepsCollector(const FontsCollector& fc);
    // Fonts gathered by `gather` (a walk of the whole movie) the first time a font is needed, so
    // a movie without texts is never walked for them. The walk comes before any font is
    // written, so every font still sees every text that uses it.
    using FontGatherer = std::function<void(FontsCollector&)>;
    explicit DepsCollector(FontGatherer gather) : gather(std::move(gather)) {}

    // Room for about n definitions (see FlashOutput::expectDefinitions).
    void expectDefinitions(std::size_t n) {
        written.reserve(n);
        keep.reserve(n);
        levelOf.reserve(n);
    }

    // Opens the next level (emptied); a chain nested deeper than the levels cannot be written.
    void startCollect();
    void endCollect() { --current; }
    const QEVector<std::shared_ptr<FlashDef>>& getCollected() const;

    // Collected at the current level unless it is written already or this level has it. One
    // collected at an outer level and not written yet is collected here too, so that it comes
    // before what needs it; its outer turn then finds it written.
    void addDep(const std::shared_ptr<FlashDef>& def);
    // The FontDef that wraps this very font, if the fonts collector made one.
    void addDep(const Font& font);
    // True the first time: the caller writes the definition now.
    bool startWrite(const std::shared_ptr<FlashDef>& def) {
        if (!written.insert(def.get())) return false;
        keep.push_back(def);
        return true;
    }

private:
    const QEVector<std::shared_ptr<FontDef>>& fontDefs();

    PointerMap written;
    std::vector<std::shared_ptr<FlashDef>> keep;  // what is written stays: no address reuse mid-write
    // The level each definition not written yet was last collected at. A level is written out
    // before it closes, so a definition that is not written sits at an open level.
    PointerMap levelOf;
    std::array<QEVector<std::shared_ptr<FlashDef>>, kLevels> collected;
    int current = -1;
    QEVector<std::shared_ptr<FontDef>> fonts;
    FontGatherer gather;
};

}  // namespace flash
