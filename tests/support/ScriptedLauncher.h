#pragma once
// A stand-in for the program launcher: records every argument vector it is asked to start and
// which of its processes were ended, and starts nothing. Include only from Qt test suites (it
// needs the editor library).

#include <memory>
#include <string>
#include <vector>

#include "editor/kvutiloffline.h"

class ScriptedLauncher : public kvlauncher {
public:
    using Argv = std::vector<std::string>;

    // Installs itself as the launcher for its lifetime.
    ScriptedLauncher() { kvutiloffline::setLauncher(this); }
    ~ScriptedLauncher() override { kvutiloffline::setLauncher(nullptr); }
    ScriptedLauncher(const ScriptedLauncher&) = delete;
    ScriptedLauncher& operator=(const ScriptedLauncher&) = delete;

    std::unique_ptr<kvprocess> start(const Argv& argv, std::string& error) override {
        started.push_back(argv);
        if (fail) {
            error = "scripted failure";
            return nullptr;
        }
        return std::make_unique<Process>(*this, static_cast<long long>(started.size()));
    }

    std::vector<Argv> started;
    // Process ids (1 for the first start, 2 for the second, ...) in the order they were ended.
    std::vector<long long> killed;
    bool fail = false;

private:
    struct Process : kvprocess {
        Process(ScriptedLauncher& owner, long long id) : owner(owner), id(id) {}
        void kill() override { owner.killed.push_back(id); }
        long long processId() const override { return id; }
        ScriptedLauncher& owner;
        long long id;
    };
};
