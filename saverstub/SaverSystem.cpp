#include "saverstub/SaverSystem.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

#include "platform/FileNameBytes.h"
#include "saverstub/Common.h"
#include "platform/Latin1.h"

namespace saverstub {

namespace {

const char* uninstallKey = "HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/Uninstall/";
const char* desktopKey = "HKEY_CURRENT_USER/Control Panel/Desktop/";

// One word for the POSIX shell whatever the text holds: names come from a file that may have
// been sent by anyone, so none of their characters may reach the shell unquoted.
std::string shellWord(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::string windowsUninstallScript(const std::string& program, const std::string& desktop, const std::string& saverName) {
    const std::string q = "\"";
    const std::string link = desktop + "\\" + saverName + ".lnk";
    std::string s;
    for (const std::string& line : {std::string("@echo off"), std::string(":L1"), "del " + q + program + q + " > nul",
                                    "if exist " + q + program + q + " goto L1", std::string(":L2"),
                                    "del " + q + link + q + " > nul", "if exist " + q + link + q + " goto L2",
                                    std::string("del %0 > nul")})
        s += line + "\r\n";
    return s;
}

DesktopSaverSystem::DesktopSaverSystem(std::string dataFolder) : data(std::move(dataFolder)) {
    if (data.empty())
        data = localpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + "/velumo/saverstub";
}

std::string DesktopSaverSystem::systemFolder() {
    const QString folder = qpath(data) + "/SYSTEM32";
    QDir().mkpath(folder);
    return localpath(folder);
}

std::string DesktopSaverSystem::desktopFolder() {
    return localpath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

// The temporary movie goes to a folder of this user's only: the session's runtime folder where
// there is one, else the temporary folder.
std::string DesktopSaverSystem::tempFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/'))
        if (std::string folder = privateTempFolder(runtime.toStdString()); !folder.empty()) return folder;
    return privateTempFolder(localpath(QDir::tempPath()));
}

std::string DesktopSaverSystem::registryFile() const { return data + "/registry.ini"; }

bool DesktopSaverSystem::writeUninstallEntry(const std::string& name, const Values& values) {
    QDir().mkpath(qpath(data));
    QSettings registry(qpath(registryFile()), QSettings::IniFormat);
    registry.beginGroup(qtext(uninstallKey + name));
    for (const auto& [key, value] : values) registry.setValue(qtext(key), qtext(value));
    registry.endGroup();
    registry.sync();
    return registry.status() == QSettings::NoError;
}

void DesktopSaverSystem::deleteUninstallEntry(const std::string& name) {
    QSettings registry(qpath(registryFile()), QSettings::IniFormat);
    registry.remove(qtext(uninstallKey + name));
}

std::optional<SaverSystem::Values> DesktopSaverSystem::uninstallEntry(const std::string& name) {
    QSettings registry(qpath(registryFile()), QSettings::IniFormat);
    registry.beginGroup(qtext(uninstallKey + name));
    const QStringList keys = registry.childKeys();
    if (keys.isEmpty()) return std::nullopt;
    Values values;
    for (const QString& key : keys) values.emplace_back(latin1(key), latin1(registry.value(key).toString()));
    return values;
}

std::optional<std::uint32_t> DesktopSaverSystem::screenSaveUsePassword() {
    QSettings registry(qpath(registryFile()), QSettings::IniFormat);
    const QVariant v = registry.value(QString(desktopKey) + "ScreenSaveUsePassword");
    bool ok = false;
    const uint n = v.toUInt(&ok);
    if (!v.isValid() || !ok) return std::nullopt;
    return n;
}

// This platform has no system password for screen savers, and so no checker of one.
std::optional<bool> DesktopSaverSystem::verifyScreenSavePassword(QWidget*) { return std::nullopt; }

bool DesktopSaverSystem::createShortcut(const std::string& target, const std::string& link) {
    QFile::remove(qpath(link));
    return QFile::link(qpath(target), qpath(link));
}

// Windows' verb makes the saver the current one and opens the settings; here the stand-in
// records it as the current one and opens its configuration.
void DesktopSaverSystem::installScreenSaver(const std::string& target) {
    QSettings registry(qpath(registryFile()), QSettings::IniFormat);
    registry.setValue(QString(desktopKey) + "SCRNSAVE.EXE", qtext(target));
    registry.sync();
    QProcess::startDetached(qpath(target), {"/C"}, QFileInfo(qpath(target)).absolutePath());
}

void DesktopSaverSystem::runHidden(const std::string& script) {
    QProcess::startDetached("/bin/sh", {qpath(script)}, QFileInfo(qpath(script)).absolutePath());
}

void DesktopSaverSystem::openLink(const std::string& address) { QDesktopServices::openUrl(QUrl(qtext(address))); }

QWindow* DesktopSaverSystem::previewWindow(std::uint64_t handle) {
    if (handle == 0) return nullptr;
    return QWindow::fromWinId(static_cast<WId>(handle));
}

// The guard looks for a window class that no window of this program registers, and this
// platform gives no look at other programs' window classes: there is never such a window.
bool DesktopSaverSystem::guardWindowExists() { return false; }

std::string DesktopSaverSystem::uninstallScriptName(const std::string& saverName) { return saverName + ".sh"; }

// The same steps as the Windows script; the loops give up after a minute instead of running on
// for a file that can never be deleted.
std::string DesktopSaverSystem::uninstallScript(const std::string& program, const std::string& desktop,
                                                const std::string& saverName) {
    const std::string p = shellWord(program);
    const std::string l = shellWord(desktop + "/" + saverName + ".lnk");
    std::string s = "#!/bin/sh\n";
    s += "n=0; while [ -e " + p + " ] && [ $n -lt 600 ]; do rm -f " + p + "; [ -e " + p +
         " ] && sleep 0.1; n=$((n+1)); done\n";
    s += "n=0; while { [ -e " + l + " ] || [ -L " + l + " ]; } && [ $n -lt 600 ]; do rm -f " + l + "; [ -L " + l +
         " ] && sleep 0.1; n=$((n+1)); done\n";
    s += "rm -f \"$0\"\n";
    return s;
}

}  // namespace saverstub
