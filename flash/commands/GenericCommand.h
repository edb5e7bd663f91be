#pragma once

namespace flash {

class Context;
class FlashFile;
class Script;

// A template command attached to a placement or to a whole timeline. Minimal form.
class GenericCommand {
public:
    virtual ~GenericCommand() = default;
    virtual void doCommand(FlashFile& file, Context& context, Script& parent, int frameIndex) = 0;
};

}  // namespace flash
