#pragma once

#include <string>
#include <string_view>

namespace flash {

class Context;
class FlashFile;
class Script;

// A template command attached to a placement or to a whole timeline. Template processing runs it
// once, frame by frame: `parent` is the script whose frame holds the placement (or whose global
// command list holds the command), frameIndex the 0-based frame (0 for global commands).
class GenericCommand {
public:
    virtual ~GenericCommand() = default;
    virtual void doCommand(FlashFile& file, Context& context, Script& parent, int frameIndex) = 0;

    // The full class name the command was created under ("com.qe.flash.commands.X").
    const std::string& getClassName() const { return className; }
    void setClassName(std::string name) { className = std::move(name); }
    // The class name after its last "." (for messages).
    std::string getCommandName() const {
        std::string_view n = className;
        std::size_t dot = n.rfind('.');
        return std::string(dot == std::string_view::npos ? n : n.substr(dot + 1));
    }

private:
    std::string className;
};

}  // namespace flash
