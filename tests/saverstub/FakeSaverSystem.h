/*
 * Implements saverstub::SaverSystem in memory for the form tests. Folder queries build paths from
 * root on each call, so a test can set root after construction and still get its folders.
 * Uninstall entries live in a map, and shortcuts, installs, hidden scripts and opened links are
 * only appended to public vectors for the test to read afterwards. A test sets the answers in
 * advance through public fields (usePassword, passwordAnswers, shortcutFails, previewHandle with
 * previewHost) and then checks what was recorded, such as passwordChecks.
 */
#pragma once
// A scripted stand-in for the system services of the saver: folders under a test folder,
// the uninstall entries in memory, and a record of every shortcut, verb and link.

#include <deque>
#include <map>

#include "saverstub/SaverSystem.h"

class FakeSaverSystem : public saverstub::SaverSystem {
public:
    explicit FakeSaverSystem(std::string root) : root(std::move(root)) {}

    std::string systemFolder() override { return root + "/SYSTEM32"; }
    std::string desktopFolder() override { return root + "/Desktop"; }
    // Unlike the two folders above, this path ends in a slash, so a file name can be appended
    // directly.
    std::string tempFolder() override { return root + "/tmp/"; }
    // Always reports success; writing a name again replaces all of its values.
    bool writeUninstallEntry(const std::string& name, const Values& values) override {
        entries[name] = values;
        return true;
    }
    void deleteUninstallEntry(const std::string& name) override { entries.erase(name); }
    std::optional<Values> uninstallEntry(const std::string& name) override {
        auto it = entries.find(name);
        return it == entries.end() ? std::nullopt : std::optional<Values>(it->second);
    }
    std::optional<std::uint32_t> screenSaveUsePassword() override { return usePassword; }
    // Each call counts in passwordChecks, then takes the front of passwordAnswers. Once the queue
    // is empty it returns nullopt, which the tests treat as no checker on the system.
    std::optional<bool> verifyScreenSavePassword(QWidget*) override {
        ++passwordChecks;
        if (passwordAnswers.empty()) return std::nullopt;
        const bool ok = passwordAnswers.front();
        passwordAnswers.pop_front();
        return ok;
    }
    // The attempt is recorded even when shortcutFails makes it report failure.
    bool createShortcut(const std::string& target, const std::string& link) override {
        shortcuts.emplace_back(target, link);
        return !shortcutFails;
    }
    void installScreenSaver(const std::string& target) override { installed.push_back(target); }
    void runHidden(const std::string& script) override { scriptsRun.push_back(script); }
    void openLink(const std::string& address) override { links.push_back(address); }
    // Only the handle stored in previewHandle maps to previewHost; any other handle gives nullptr.
    QWindow* previewWindow(std::uint64_t handle) override { return handle == previewHandle ? previewHost : nullptr; }
    bool guardWindowExists() override { return false; }
    std::string uninstallScriptName(const std::string& saverName) override { return saverName + ".bat"; }
    std::string uninstallScript(const std::string& program, const std::string& desktop,
                                const std::string& saverName) override {
        return saverstub::windowsUninstallScript(program, desktop, saverName);
    }

    std::string root;
    std::map<std::string, Values> entries;
    std::optional<std::uint32_t> usePassword;
    std::deque<bool> passwordAnswers;
    int passwordChecks = 0;
    std::vector<std::pair<std::string, std::string>> shortcuts;
    bool shortcutFails = false;
    std::vector<std::string> installed, scriptsRun, links;
    std::uint64_t previewHandle = 0;
    QWindow* previewHost = nullptr;
};
