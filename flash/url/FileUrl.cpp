/*
 * Resolves a local path to an absolute file, splitting off a '#' reference, and checks at
 * construction that it is a regular file. The static helpers give the modification time in
 * milliseconds and open a binary stream. lastModified and getInputStream apply them to the
 * resolved path.
 */
#include "flash/url/FileUrl.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "flash/util/IOException.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

namespace flash {

FileUrl::FileUrl(std::string_view path, std::optional<std::string_view> movieFolder) {
    // Only the first '#' splits, so "a.swf#x#y" keeps "x#y" as the reference.
    if (std::size_t hash = path.find('#'); hash != std::string_view::npos) {
        ref_ = std::string(path.substr(hash + 1));
        path = path.substr(0, hash);
    }
    std::string file = Util::translatePath(path);
    if (!Util::isAbsolutePath(file)) {
        std::string folder = movieFolder ? Util::translatePath(*movieFolder) : std::string();
        if (folder.empty()) {
            std::error_code ec;
            // If this also fails, the folder stays empty and the path stays relative.
            folder = std::filesystem::current_path(ec).string();
        }
        // The separator is added only when it is missing, so a folder that already ends in one
        // does not get a doubled one.
        if (!folder.empty() && folder.back() != Util::fileSeparator()) folder.push_back(Util::fileSeparator());
        file = folder + file;
    }
    file_ = std::move(file);
    check();
}

void FileUrl::check() const {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file_, ec)) throw QEException("fileNotFound", file_);
}

std::int64_t FileUrl::lastModified() { return modificationTime(file_); }

std::unique_ptr<std::istream> FileUrl::getInputStream() { return openFile(file_); }

std::int64_t FileUrl::modificationTime(const std::string& path) {
    std::error_code ec;
    auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return 0;
    using namespace std::chrono;
    // file_clock times are converted to the system clock before counting milliseconds since its
    // epoch.
    return duration_cast<milliseconds>(file_clock::to_sys(time).time_since_epoch()).count();
}

std::unique_ptr<std::istream> FileUrl::openFile(const std::string& path) {
    auto in = std::make_unique<std::ifstream>(path, std::ios::binary);
    // errno may be unset after a failed open, so ENOENT is reported then.
    if (!*in) throw IOException(path + " (" + std::strerror(errno ? errno : ENOENT) + ")");
    return in;
}

}  // namespace flash
