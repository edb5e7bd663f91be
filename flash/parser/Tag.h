#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "flash/util/QEVector.h"

namespace flash {

class FixedTag;
class FlashDef;
class FlashObject;
class Parser;
class Script;
class Timeline;

// The state of one timeline being read: the objects since the last ShowFrame (which stay the
// script's zero_frame when no ShowFrame follows) and the pending frame label.
struct TimelineReader {
    TimelineReader(Parser& p, Script& script);

    Parser& p;
    Script& script;
    Timeline& frames;  // the script's
    std::optional<std::string> label;
    bool ended = false;

    QEVector<std::shared_ptr<FlashObject>>& objects() { return pending; }
    // Once per tag of a large movie: inline.
    void addObject(std::shared_ptr<FlashObject>&& o) { pending.addElement(std::move(o)); }
    void addDef(const std::shared_ptr<FlashDef>& d);
    // After a placement tag: the nesting height of what it placed (0 for nothing).
    int placedHeight() const;

private:
    QEVector<std::shared_ptr<FlashObject>>& pending;  // the script's zero_frame
};

// Reads one tag whose header the parser has just read. It runs inside Parser::readTag, so the
// parser's data ends with the tag; what it leaves is logged, and the parser moves to the tag's end.
using TagReader = void (*)(TimelineReader&);

// The tag table: code, name and reader of every code up to the last the library knows (0..70), one row per code
// at its index (the build checks it). Codes above it, and the codes named "Unknown", are kept as
// their bytes and logged.
class Tag {
public:
    static constexpr int kCount = 71;

    static std::string_view tagName(int code);
    static TagReader reader(int code);
    // Reads an unknown tag: logged ("unknownTag") and kept unchanged among the frame's objects.
    static void readUnknown(TimelineReader& r);

    static const std::shared_ptr<FixedTag> END_TAG;
    static const std::shared_ptr<FixedTag> SHOWFRAME_TAG;
    static const std::shared_ptr<FixedTag> PROTECT_TAG;
};

}  // namespace flash
