#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "flash/api/FlashDef.h"
#include "flash/util/SharedBytes.h"

namespace flash {

class FlashBuffer;
class Parser;

// The body of a tag that the library keeps as its bytes: on writing only the character ids it
// holds are renewed (the output numbers definitions afresh). Used for the tags whose classes do
// not read their content; `refs` are the places where the body names other definitions.
class KeptBody {
public:
    struct Ref {
        int offset;                     // of the 16-bit id in the body
        std::shared_ptr<FlashDef> def;  // the definition it names
        std::weak_ptr<FlashDef> weak;   // the same, for tags that may name later definitions
        // Null keeps the bytes as read.
        std::shared_ptr<FlashDef> get() const { return def ? def : weak.lock(); }
    };
    // Finds the ids a body names: appends (offset, id) pairs. A body cut short ends the search
    // quietly; the ids found so far are kept.
    using IdFinder = void (*)(FlashBuffer& body, std::vector<std::pair<int, int>>& ids);

    // The parser's current tag, all of it (the cursor ends at its end); ids found by `finder`
    // are looked up among its definitions. A tag
    // that completes an earlier definition can name definitions read after it, even the one it
    // completes: it holds them weakly, so no two definitions keep each other alive.
    KeptBody(Parser& p, IdFinder finder, bool completes = false);

    int getCode() const { return code; }
    std::span<const uint8_t> getBody() const { return body.span(); }
    const std::vector<Ref>& getRefs() const { return refs; }
    // 1 + the highest nesting height among the definitions it names.
    int height(const Parser& p) const;

    // The tag, its first word replaced by ownerId when ownerId >= 0 (the definition's own id, or
    // the id of the definition an attached tag completes).
    void write(FlashOutput& fob, int ownerId) const;
    void collectDeps(DepsCollector& dc) const;
    // The fonts of the definitions held strongly: a weak reference names the definition being
    // completed (or a sound), and following it could lead straight back here.
    void collectFonts(FontsCollector& fc) const;

private:
    int code;
    bool longHeader;
    SharedBytes body;  // in the movie's bytes
    std::vector<Ref> refs;
};

// Where the kept tags name definitions. Each skips the tag's own id (the first word) unless it
// says otherwise.
namespace keptids {
void none(FlashBuffer&, std::vector<std::pair<int, int>>&);
// The first word names a definition (StartSound names its sound).
void first(FlashBuffer& b, std::vector<std::pair<int, int>>& ids);
void button2(FlashBuffer& b, std::vector<std::pair<int, int>>& ids);
void buttonSound(FlashBuffer& b, std::vector<std::pair<int, int>>& ids);
}  // namespace keptids

}  // namespace flash
