#include "saverstub/SaverSystem.h"

#include <cstdlib>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QWindow>

#include <xcb/xcb.h>

#include "qtconvert/FileNameBytes.h"
#include "saverstub/model/Common.h"
#include "qtconvert/Latin1.h"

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

// The launcher file that stands for a Windows shortcut "name.lnk" on this desktop.
std::string launcherPath(const std::string& link) {
    const std::string lnk = ".lnk";
    const bool windowsName = link.size() >= lnk.size() && link.compare(link.size() - lnk.size(), lnk.size(), lnk) == 0;
    return (windowsName ? link.substr(0, link.size() - lnk.size()) : link) + ".desktop";
}

// A desktop entry's string value: backslash and the control characters escaped.
std::string entryString(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return out;
}

// One argument of a desktop entry's Exec line: quoted, with the characters the quotes leave
// special escaped, so no character of the name can split it or make it run anything else; "%"
// is doubled, as field codes begin with it.
std::string execArgument(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        if (c == '%') out += '%';
        out += c;
    }
    return out + "\"";
}

}  // namespace

std::string windowsUninstallScript(const std::string& program, const std::string& desktop,
                                   const std::string& saverName) {
    const std::string q = "\"";
    const std::string link = desktop + "\\" + saverName + ".lnk";
    std::string s;
    for (const std::string& line :
         {std::string("@echo off"), std::string(":L1"), "del " + q + program + q + " > nul",
          "if exist " + q + program + q + " goto L1", std::string(":L2"), "del " + q + link + q + " > nul",
          "if exist " + q + link + q + " goto L2", std::string("del %0 > nul")})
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

// The folder the desktop itself shows, as its own tool names it (it follows the user's
// configured, possibly translated, folder name); the usual place when the tool is missing.
std::string DesktopSaverSystem::desktopFolder() {
    QProcess tool;
    tool.start("xdg-user-dir", {"DESKTOP"});
    QString folder;
    if (tool.waitForFinished(3000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        folder = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    else
        tool.kill();
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    return localpath(folder);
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

// The shortcut is a desktop launcher: a ".desktop" entry that starts the saver in its folder,
// executable so that the desktop trusts it.
bool DesktopSaverSystem::createShortcut(const std::string& target, const std::string& link) {
    for (char c : target)
        if (c == '\n' || c == '\r') return false;  // no Exec line can hold it
    const QString file = qpath(launcherPath(link));
    const QFileInfo info(file);
    if (!QDir().mkpath(info.absolutePath())) return false;
    const std::string name = localpath(info.completeBaseName());
    const std::string folder = localpath(QFileInfo(qpath(target)).absolutePath());
    const std::string entry = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + entryString(name) +
                              "\nExec=" + entryString(execArgument(target)) + "\nPath=" + entryString(folder) +
                              "\nTerminal=false\n";
    QFile::remove(file);
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return false;
    const bool written =
        out.write(entry.data(), static_cast<qint64>(entry.size())) == static_cast<qint64>(entry.size());
    out.close();
    return written && out.setPermissions(out.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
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

bool SaverSystem::previewWindowShown(QWindow* host, std::uint64_t) { return host->isVisible(); }

// A foreign window tells Qt nothing about itself: the X server is asked whether it is still
// there and mapped.
bool DesktopSaverSystem::previewWindowShown(QWindow* host, std::uint64_t handle) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return SaverSystem::previewWindowShown(host, handle);
    xcb_connection_t* connection = x11->connection();
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(handle)), nullptr);
    if (!reply) return false;
    const bool shown = reply->map_state != XCB_MAP_STATE_UNMAPPED;
    std::free(reply);
    return shown;
}

QSize SaverSystem::previewWindowSize(QWindow* host, std::uint64_t) { return host->size(); }

QSize DesktopSaverSystem::previewWindowSize(QWindow* host, std::uint64_t handle) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return SaverSystem::previewWindowSize(host, handle);
    xcb_connection_t* connection = x11->connection();
    xcb_get_geometry_reply_t* reply =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, static_cast<xcb_drawable_t>(handle)), nullptr);
    if (!reply) return {};
    const QSize size(reply->width, reply->height);
    std::free(reply);
    return size;
}

std::string DesktopSaverSystem::playerFolder() {
    return localpath(QCoreApplication::applicationDirPath()) + "/player/";
}

// The guard looks for a window class that no window of this program registers, and this
// platform gives no look at other programs' window classes: there is never such a window.
bool DesktopSaverSystem::guardWindowExists() { return false; }

std::string DesktopSaverSystem::uninstallScriptName(const std::string& saverName) {
    return fileNameOf(saverName) + ".sh";
}

// The same steps as the Windows script; the loops give up after a minute instead of running on
// for a file that can never be deleted.
std::string DesktopSaverSystem::uninstallScript(const std::string& program, const std::string& desktop,
                                                const std::string& saverName) {
    const std::string p = shellWord(program);
    const std::string l = shellWord(launcherPath(desktop + "/" + fileNameOf(saverName) + ".lnk"));
    std::string s = "#!/bin/sh\n";
    s += "n=0; while [ -e " + p + " ] && [ $n -lt 600 ]; do rm -f " + p + "; [ -e " + p +
         " ] && sleep 0.1; n=$((n+1)); done\n";
    s += "n=0; while { [ -e " + l + " ] || [ -L " + l + " ]; } && [ $n -lt 600 ]; do rm -f " + l + "; [ -L " + l +
         " ] && sleep 0.1; n=$((n+1)); done\n";
    s += "rm -f \"$0\"\n";
    return s;
}

}  // namespace saverstub
