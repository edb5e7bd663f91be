#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

#include "flash/log/Log.h"
#include "flash/log/Logger.h"
#include "flash/url/JDBCUrl.h"
#include "flash/url/ProvUrl.h"
#include "flash/util/PropertyManager.h"
#include "flash/util/SystemProperties.h"
#include "flash/util/Util.h"

namespace velumo_test {

// Keeps every message the library logs, in order.
struct CollectingLogger : flash::Logger {
    std::vector<std::string> lines;
    void log(const std::string& text) override { lines.push_back(text); }
};

// A throw-away install directory for the SWF library with its own "bin/messages.txt" and
// "qe.properties". Every process-wide state of the library is reset when it is made and when it
// goes, so tests never see each other's properties, message table or logger. Call init() once
// the files are as the test wants them.
class InstallDir {
public:
    // The message file every test gets unless it writes its own.
    static constexpr const char* kMessages =
        "fileNotFound, 0, Cannot find &0\n"
        "invalUrl, 0, Invalid data source: &0\n"
        "connectingTo, 0, Connecting to &0\n"
        "retrievingContent, 0, Retrieving &0\n"
        "errDoCmd, 0, Command &3 failed in &0, &1, frame &2\n"
        "verbose1, 1, Shown from verbosity 1\n";

    explicit InstallDir(std::optional<std::string> messages = std::string(kMessages),
                        std::optional<std::string> properties = std::string()) {
        resetLibrary();
        std::string pattern = (std::filesystem::temp_directory_path() / "velumo-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        path_ = pattern;
        std::filesystem::create_directories(path_ / "bin");
        std::filesystem::create_directories(path_ / "logs");
        if (messages) write("bin/messages.txt", *messages);
        if (properties) write("qe.properties", *properties);
    }

    // A directory whose message file is the shipped one.
    static InstallDir withShippedMessages(std::optional<std::string> properties = std::string()) {
        std::ifstream in(std::string(VELUMO_SOURCE_DIR) + "/system/bin/messages.txt", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return InstallDir(text, std::move(properties));
    }

    InstallDir(InstallDir&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    InstallDir(const InstallDir&) = delete;
    InstallDir& operator=(const InstallDir&) = delete;

    ~InstallDir() {
        if (path_.empty()) return;
        resetLibrary();
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& relative) const { return (path_ / relative).string(); }

    void write(const std::string& relative, const std::string& bytes) const {
        auto target = path_ / relative;
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::string read(const std::string& relative) const {
        std::ifstream in(path_ / relative, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Points the library at this directory the way the generator does.
    void init() const {
        flash::SystemProperties::set("com.qe.flash.installDir", path_.string());
        flash::Util::init();
    }

    // Makes a collecting logger the library's current logger.
    std::shared_ptr<CollectingLogger> collectLog() const {
        auto logger = std::make_shared<CollectingLogger>();
        flash::Log::setLogger(logger);
        return logger;
    }

    static void resetLibrary() {
        flash::Log::resetForTests();
        flash::PropertyManager::resetForTests();
        flash::Util::resetForTests();
        flash::SystemProperties::resetForTests();
        flash::ProvUrl::providers().clear();
        flash::JDBCUrl::drivers().clear();
    }

private:
    std::filesystem::path path_;
};

}  // namespace velumo_test
