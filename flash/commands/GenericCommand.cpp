/*
 * Turns a template command tag into a command object and answers its parameter lookups. parse
 * reads the flags and the command string and maps the authoring prefix onto the library prefix. It
 * then finds the class through CommandCache and parses the parameters before creating the object,
 * so a malformed string never creates one. The new object gets the class name, the flags and every
 * parameter in string order.
 */
#include "flash/commands/GenericCommand.h"

#include "flash/cache/CommandCache.h"
#include "flash/log/Log.h"
#include "flash/parser/Parser.h"
#include "flash/util/Context.h"

namespace flash {

namespace {

constexpr std::string_view kAuthoringPrefix = "com.macromedia.generator.commands.";
constexpr std::string_view kLibraryPrefix = "com.qe.flash.commands.";

}  // namespace

std::optional<std::string> GenericCommand::getParameter(std::string_view name) const {
    for (const auto& [n, v] : parameters) {
        if (n == name) return v;
    }
    return std::nullopt;
}

std::optional<std::string> GenericCommand::getParameter(const Context& context, std::string_view name) const {
    // Substitution happens on every call; the stored value keeps its template variables.
    return context.apply(getParameter(name));
}

std::optional<std::vector<std::pair<std::string, std::string>>> GenericCommand::parseParameters(std::string_view s) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    // An empty string gives an empty list; each round reads one name=value pair.
    while (pos < s.size()) {
        size_t eq = s.find('=', pos);
        if (eq == std::string_view::npos) return std::nullopt;
        // The name runs from the cursor to the '=', so a second space between pairs ends up at the
        // start of the next name.
        std::string name(s.substr(pos, eq - pos));
        std::string value;
        bool quoted = false;
        size_t i = eq + 1;
        while (i < s.size()) {
            char c = s[i];
            // Quotes are dropped from the value. Example: a="x y" b=\"z gives a as x y and b as
            // "z.
            if (c == '"') {
                quoted = !quoted;
                ++i;
            } else if (c == ' ' && !quoted) {
                break;
            } else if (c == '\\') {
                // A backslash as the last character has nothing to take, so the whole string
                // counts as malformed.
                if (i + 1 >= s.size()) return std::nullopt;
                value += s[i + 1];
                i += 2;
            } else if (c == '/' && (s.substr(i, 4) == "/n/r" || s.substr(i, 4) == "/r/n")) {
                value += '\n';
                i += 4;
            } else {
                value += c;
                ++i;
            }
        }
        out.emplace_back(std::move(name), std::move(value));
        pos = i + 1;  // after the ending space; past the end when the value ended there
    }
    return out;
}

std::shared_ptr<GenericCommand> GenericCommand::parse(Parser& p) {
    int flags = p.getUByte();
    p.skipData(3);
    // Bit 0x04 of the flags marks four more bytes before the string; they are skipped unread.
    if (flags & 0x04) p.skipData(4);
    std::string s = p.getString();
    size_t space = s.find(' ');
    std::string className = s.substr(0, space);
    if (className.starts_with(kAuthoringPrefix)) {
        // Example: com.macromedia.generator.commands.MovieSetCommand rate=24 becomes
        // com.qe.flash.commands.MovieSetCommand with parameter text rate=24.
        className = std::string(kLibraryPrefix) + className.substr(kAuthoringPrefix.size());
    }
    CommandCache::CommandClass commandClass = CommandCache::getCommandClass(className);
    if (!commandClass) {
        Log::log("cmdNotFound", className);
        return nullptr;
    }
    auto parameters =
        parseParameters(space == std::string::npos ? std::string_view() : std::string_view(s).substr(space + 1));
    if (!parameters) {
        Log::log("cmdNotCreated", Log::Parameters{"malformed parameters: " + s, className});
        return nullptr;
    }
    std::shared_ptr<GenericCommand> cmd;
    try {
        cmd = commandClass();
    } catch (const std::exception& e) {
        Log::log("cmdNotCreated", Log::Parameters{e.what(), className});
        return nullptr;
    }
    if (!cmd) {
        Log::log("cmdNotCreated", Log::Parameters{"no object", className});
        return nullptr;
    }
    cmd->setClassName(className);
    // The whole flag byte is kept, so kGlobal can later be tested on getType.
    cmd->setType(flags);
    for (auto& [name, value] : *parameters) cmd->addParameter(std::move(name), std::move(value));
    return cmd;
}

}  // namespace flash
