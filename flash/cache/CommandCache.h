#pragma once

#include <functional>
#include <memory>
#include <string>

namespace flash {

class GenericCommand;

// The table through which template commands are created by class name. Templates may name only
// the command classes the program knows; nothing is ever loaded by name.
class CommandCache {
public:
    // Creates a new command object; may throw when the command cannot be created.
    using CommandClass = std::function<std::shared_ptr<GenericCommand>()>;

    // The class of that full name, or an empty function when the program knows none. Answers,
    // hits and misses alike, are kept for the whole process: a name is looked up once.
    static CommandClass getCommandClass(const std::string& name);

    // Adds a class the program knows, under its full name ("com.qe.flash.commands.X"). Names
    // already answered keep their answer.
    static void registerClass(std::string name, CommandClass commandClass);

    // Forgets every answer and every class added with registerClass (tests only).
    static void resetForTests();
};

}  // namespace flash
