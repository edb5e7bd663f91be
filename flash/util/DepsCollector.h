#pragma once

#include <array>
#include <memory>
#include <unordered_set>

#include "flash/util/QEVector.h"

namespace flash {

class FlashDef;
class Font;
class FontDef;
class FontsCollector;

// Puts every definition into the output before the first tag that names it, nested definitions
// before the ones that use them, each once. One level per nesting step of FlashObject::generate.
// A definition collected at one level but not written yet, and needed by a definition written
// before it (a button showing a text field, then the field's font), is collected again at the
// deeper level, so it is written first there; the shallower level then passes it by.
class DepsCollector {
public:
    static constexpr int kLevels = 20;

    DepsCollector() = default;
    explicit DepsCollector(const FontsCollector& fc);

    // Opens the next level (emptied); a chain nested deeper than the levels cannot be written.
    void startCollect();
    void endCollect() { --current; }
    const QEVector<std::shared_ptr<FlashDef>>& getCollected() const;

    // Collected at the current level unless this output has written it (or is writing it).
    void addDep(const std::shared_ptr<FlashDef>& def);
    // True the first time: the definition is to be written now. Later calls (the same
    // definition collected at several levels, or reached again through a cycle) answer false.
    bool startWriting(const std::shared_ptr<FlashDef>& def) { return started.insert(def).second; }
    // The FontDef that wraps this very font, if the fonts collector made one.
    void addDep(const Font& font);

private:
    std::unordered_set<std::shared_ptr<FlashDef>> started;  // owning: no address reuse mid-write
    std::array<QEVector<std::shared_ptr<FlashDef>>, kLevels> collected;
    std::array<std::unordered_set<const FlashDef*>, kLevels> inLevel;  // each once per level
    int current = -1;
    QEVector<std::shared_ptr<FontDef>> fonts;
};

}  // namespace flash
