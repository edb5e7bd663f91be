#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace flash {

class Context;
class FlashFile;
class Instance;
class Parser;
class Script;

// A template command attached to a placement or to a whole timeline. Template processing runs it
// once, frame by frame: `parent` is the script whose frame holds the placement (or whose global
// command list holds the command), frameIndex the 0-based frame (0 for global commands).
class GenericCommand {
public:
    virtual ~GenericCommand() = default;
    virtual void doCommand(FlashFile& file, Context& context, Script& parent, int frameIndex) = 0;

    // The full class name the command was created under ("com.qe.flash.commands.X").
    void setClassName(std::string name) { className = std::move(name); }
    // The class name after its last "." (for messages).
    std::string getCommandName() const {
        std::string_view n = className;
        std::size_t dot = n.rfind('.');
        return std::string(dot == std::string_view::npos ? n : n.substr(dot + 1));
    }

    // --- reading (TemplateCommand tag)
    // The flags bit of a command that belongs to the whole timeline.
    static constexpr int kGlobal = 0x08;
    // Reads the tag body at the cursor: the command class named by the command string (created
    // through CommandCache) with the string's parameters; null when no such class exists
    // ("cmdNotFound" logged) or it cannot be created or the string is malformed ("cmdNotCreated").
    static std::shared_ptr<GenericCommand> parse(Parser& p);
    // The parameters of a command string after its class name: name=value pairs separated by
    // spaces; double quotes keep spaces, a backslash takes the next character as it is, and
    // "/n/r" or "/r/n" stand for a line feed. nullopt for a malformed string.
    static std::optional<std::vector<std::pair<std::string, std::string>>> parseParameters(std::string_view s);

    int getType() const { return type; }
    void setType(int t) { type = t; }
    void addParameter(std::string name, std::string value) {
        parameters.emplace_back(std::move(name), std::move(value));
    }
    // The value of the first parameter of exactly that name; nullopt when none.
    std::optional<std::string> getParameter(std::string_view name) const;
    // The same after substitution of its template variables with the context; the context's
    // errors (an unpaired "{", names nested too deep) reach the caller.
    std::optional<std::string> getParameter(const Context& context, std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& getParameters() const { return parameters; }
    // The placement the command belongs to (held weakly: the placement holds the command).
    std::shared_ptr<Instance> getInstance() const { return instance.lock(); }
    void setInstance(const std::shared_ptr<Instance>& i) { instance = i; }

private:
    std::string className;
    std::vector<std::pair<std::string, std::string>> parameters;
    int type = 0;
    std::weak_ptr<Instance> instance;
};

}  // namespace flash
