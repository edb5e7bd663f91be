#include "flash/cache/CommandCache.h"

#include <map>
#include <mutex>

#include "flash/commands/MovieSetCommand.h"

namespace flash {

namespace {

using Table = std::map<std::string, CommandCache::CommandClass, std::less<>>;

// The template command classes built into the library join this list under their full names.
void addBuiltinClasses(Table& known) {
    known.emplace(MovieSetCommand::kClassName, [] { return std::make_shared<MovieSetCommand>(); });
}

struct State {
    State() { addBuiltinClasses(known); }
    std::recursive_mutex lock;
    Table known;  // the classes the program knows
    Table cache;  // answers given; an empty function marks a name that has no class
};

State& state() {
    static State s;
    return s;
}

}  // namespace

CommandCache::CommandClass CommandCache::getCommandClass(const std::string& name) {
    State& s = state();
    std::lock_guard g(s.lock);
    if (auto it = s.cache.find(name); it != s.cache.end()) return it->second;
    CommandClass found;
    if (auto it = s.known.find(name); it != s.known.end()) found = it->second;
    s.cache.emplace(name, found);
    return found;
}

void CommandCache::registerClass(std::string name, CommandClass commandClass) {
    State& s = state();
    std::lock_guard g(s.lock);
    s.known.insert_or_assign(std::move(name), std::move(commandClass));
}

void CommandCache::resetForTests() {
    State& s = state();
    std::lock_guard g(s.lock);
    s.cache.clear();
    s.known.clear();
    addBuiltinClasses(s.known);
}

}  // namespace flash
