#pragma once
// The services of the operating system that a screen saver uses: the folder screen savers are
// installed to, the uninstall entry and the password setting (registry values on Windows),
// desktop shortcuts, the shell's "install" and "open" verbs, the system's password check and
// the window of the screen-saver settings' preview. One narrow interface, so that tests script
// it and the desktop stand-in below serves this platform.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QSize>

class QWidget;
class QWindow;

namespace saverstub {

class SaverSystem {
public:
    using Values = std::vector<std::pair<std::string, std::string>>;

    virtual ~SaverSystem() = default;

    // The folder installed screen savers go to, without a trailing separator.
    virtual std::string systemFolder() = 0;
    // The user's desktop folder without a trailing separator; empty when there is none. It need
    // not exist yet.
    virtual std::string desktopFolder() = 0;
    // The temporary folder, ending in a separator.
    virtual std::string tempFolder() = 0;

    // The uninstall entry named `name`: created or opened, then the values written; false
    // when it cannot be opened. Deleting a missing entry does nothing.
    virtual bool writeUninstallEntry(const std::string& name, const Values& values) = 0;
    virtual void deleteUninstallEntry(const std::string& name) = 0;
    virtual std::optional<Values> uninstallEntry(const std::string& name) = 0;

    // The user's "ScreenSaveUsePassword" setting; none when it is missing or unreadable.
    virtual std::optional<std::uint32_t> screenSaveUsePassword() = 0;
    // The system's password check for closing a saver; none when the system has no checker.
    virtual std::optional<bool> verifyScreenSavePassword(QWidget* saver) = 0;

    // A shortcut `link` (named as on Windows, "name.lnk") that starts `target` in the target's
    // folder; false on failure.
    virtual bool createShortcut(const std::string& target, const std::string& link) = 0;
    // The shell's "install" verb on an installed screen saver: makes it the current one.
    virtual void installScreenSaver(const std::string& target) = 0;
    // Runs an uninstall script without a window; the script outlives this program.
    virtual void runHidden(const std::string& script) = 0;
    // Opens a web or mail address with the user's program for it.
    virtual void openLink(const std::string& address) = 0;

    // The window with the given handle that the settings' preview plays in; null when the
    // platform cannot reach it.
    virtual QWindow* previewWindow(std::uint64_t handle) = 0;
    // Whether the preview's window (`host`, reached through `handle`) still exists and shows.
    virtual bool previewWindowShown(QWindow* host, std::uint64_t handle);
    // Its inner size.
    virtual QSize previewWindowSize(QWindow* host, std::uint64_t handle);
    // Whether a window of the start-up guard's class exists anywhere.
    virtual bool guardWindowExists() = 0;
    // The folder (ending in '/') that holds the movie player's files; empty for the stand-in
    // that shows only the movie's background colour.
    virtual std::string playerFolder() { return {}; }

    // The uninstall script's file name (in the program's folder) and text for the program file
    // `program`, the desktop folder and the saver's name.
    virtual std::string uninstallScriptName(const std::string& saverName) = 0;
    virtual std::string uninstallScript(const std::string& program, const std::string& desktop,
                                        const std::string& saverName) = 0;
};

// The Windows form of the uninstall script: CR LF lines that delete the program file until it
// is gone, then the desktop shortcut, then the script itself.
std::string windowsUninstallScript(const std::string& program, const std::string& desktop,
                                   const std::string& saverName);

// The stand-in for this platform: folders and an INI file of its own under the user's data
// folder in place of the Windows folder and the registry, desktop launchers as shortcuts, a
// POSIX shell script as the uninstall script, and no system password checker.
class DesktopSaverSystem : public SaverSystem {
public:
    // `dataFolder` empty: the user's data folder + "/velumo/saverstub".
    explicit DesktopSaverSystem(std::string dataFolder = {});

    std::string systemFolder() override;
    std::string desktopFolder() override;
    std::string tempFolder() override;
    bool writeUninstallEntry(const std::string& name, const Values& values) override;
    void deleteUninstallEntry(const std::string& name) override;
    std::optional<Values> uninstallEntry(const std::string& name) override;
    std::optional<std::uint32_t> screenSaveUsePassword() override;
    std::optional<bool> verifyScreenSavePassword(QWidget* saver) override;
    bool createShortcut(const std::string& target, const std::string& link) override;
    void installScreenSaver(const std::string& target) override;
    void runHidden(const std::string& script) override;
    void openLink(const std::string& address) override;
    QWindow* previewWindow(std::uint64_t handle) override;
    bool previewWindowShown(QWindow* host, std::uint64_t handle) override;
    QSize previewWindowSize(QWindow* host, std::uint64_t handle) override;
    bool guardWindowExists() override;
    // "player/" beside the program file.
    std::string playerFolder() override;
    std::string uninstallScriptName(const std::string& saverName) override;
    std::string uninstallScript(const std::string& program, const std::string& desktop,
                                const std::string& saverName) override;

    // Where the stand-in keeps its registry values.
    std::string registryFile() const;

private:
    std::string data;
};

}  // namespace saverstub
