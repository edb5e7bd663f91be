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
        data = latin1(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) + "/velumo/saverstub";
}

std::string DesktopSaverSystem::systemFolder() {
    const QString folder = qtext(data) + "/SYSTEM32";
    QDir().mkpath(folder);
    return latin1(folder);
}

std::string DesktopSaverSystem::desktopFolder() {
    return latin1(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

std::string DesktopSaverSystem::tempFolder() { return latin1(QDir::tempPath()) + "/"; }

std::string DesktopSaverSystem::registryFile() const { return data + "/registry.ini"; }

bool DesktopSaverSystem::writeUninstallEntry(const std::string& name, const Values& values) {
    QDir().mkpath(qtext(data));
    QSettings registry(qtext(registryFile()), QSettings::IniFormat);
    registry.beginGroup(qtext(uninstallKey + name));
    for (const auto& [key, value] : values) registry.setValue(qtext(key), qtext(value));
    registry.endGroup();
    registry.sync();
    return registry.status() == QSettings::NoError;
}

void DesktopSaverSystem::deleteUninstallEntry(const std::string& name) {
    QSettings registry(qtext(registryFile()), QSettings::IniFormat);
    registry.remove(qtext(uninstallKey + name));
}

std::optional<SaverSystem::Values> DesktopSaverSystem::uninstallEntry(const std::string& name) {
    QSettings registry(qtext(registryFile()), QSettings::IniFormat);
    registry.beginGroup(qtext(uninstallKey + name));
    const QStringList keys = registry.childKeys();
    if (keys.isEmpty()) return std::nullopt;
    Values values;
    for (const QString& key : keys) values.emplace_back(latin1(key), latin1(registry.value(key).toString()));
    return values;
}

std::optional<std::uint32_t> DesktopSaverSystem::screenSaveUsePassword() {
    QSettings registry(qtext(registryFile()), QSettings::IniFormat);
    const QVariant v = registry.value(QString(desktopKey) + "ScreenSaveUsePassword");
    bool ok = false;
    const uint n = v.toUInt(&ok);
    if (!v.isValid() || !ok) return std::nullopt;
    return n;
}

// This platform has no system password for screen savers, and so no checker of one.
std::optional<bool> DesktopSaverSystem::verifyScreenSavePassword(QWidget*) { return std::nullopt; }

bool DesktopSaverSystem::createShortcut(const std::string& target, const std::string& link) {
    QFile::remove(qtext(link));
    return QFile::link(qtext(target), qtext(link));
}

// Windows' verb makes the saver the current one and opens the settings; here the stand-in
// records it as the current one and opens its configuration.
void DesktopSaverSystem::installScreenSaver(const std::string& target) {
    QSettings registry(qtext(registryFile()), QSettings::IniFormat);
    registry.setValue(QString(desktopKey) + "SCRNSAVE.EXE", qtext(target));
    registry.sync();
    QProcess::startDetached(qtext(target), {"/C"}, QFileInfo(qtext(target)).absolutePath());
}

void DesktopSaverSystem::runHidden(const std::string& script) {
    QProcess::startDetached("/bin/sh", {qtext(script)}, QFileInfo(qtext(script)).absolutePath());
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

std::string DesktopSaverSystem::playerFolder() { return latin1(QCoreApplication::applicationDirPath()) + "/player/"; }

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
