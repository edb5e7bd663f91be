#include "editor/model/kvplayerfolder.h"

#include "generator/kvutil.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

#include <cerrno>
#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::vector<long> numbers(const std::string& version) {
    std::vector<long> out;
    const char* p = version.data();
    const char* end = p + version.size();
    while (p < end) {
        long n = 0;
        const auto r = std::from_chars(p, end, n);
        out.push_back(r.ec == std::errc() ? n : 0);
        p = r.ptr;
        while (p < end && *p != '.') ++p;
        if (p < end) ++p;
    }
    return out;
}

}  // namespace

std::optional<std::string> kvplayerfolder::version(const std::string& folder) {
    // Read quietly: a folder without a player is the usual case, not an error to log.
    std::ifstream in(folder + "package.json", std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex field("\"version\"\\s*:\\s*\"([^\"]*)\"");
    std::smatch m;
    if (!std::regex_search(text, m, field)) return std::nullopt;
    return m[1].str();
}

bool kvplayerfolder::older(const std::string& a, const std::string& b) {
    std::vector<long> x = numbers(a), y = numbers(b);
    x.resize(std::max(x.size(), y.size()));
    y.resize(x.size());
    return x < y;
}

namespace {

// Every shipped file stands beside the pages with its size: a copy cut short by a full disk, or
// a file deleted since, shows here, and the player would not start from such a folder.
bool complete(const std::vector<fs::path>& shipped, const fs::path& target) {
    for (const fs::path& file : shipped) {
        // The stamp says the version; its own text may differ between equal versions.
        if (file.filename() == "package.json") continue;
        std::error_code e;
        const fs::path there = target / file.filename();
        if (!fs::is_regular_file(there, e) || fs::file_size(there, e) != fs::file_size(file, e) || e) return false;
    }
    return true;
}

void failed(std::string* why, const std::string& text) {
    if (why) *why = text;
}

constexpr std::string_view kFreshPrefix = ".player-new-", kOldPrefix = ".player-old-";

// The process that made a copy of the player (".player-new-<pid>-<serial>") or put an old one
// aside (".player-old-<pid>-<serial>"), or 0 for any other name.
pid_t copyOwner(std::string_view name) {
    if (name.starts_with(kFreshPrefix))
        name.remove_prefix(kFreshPrefix.size());
    else if (name.starts_with(kOldPrefix))
        name.remove_prefix(kOldPrefix.size());
    else
        return 0;
    const auto dash = name.find('-');
    if (dash == std::string_view::npos) return 0;
    const std::string_view pid = name.substr(0, dash), serial = name.substr(dash + 1);
    const auto digits = [](std::string_view text) {
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    };
    if (!digits(pid) || !digits(serial)) return 0;
    int value = 0;
    const auto r = std::from_chars(pid.data(), pid.data() + pid.size(), value);
    return r.ec == std::errc() ? static_cast<pid_t>(value) : 0;
}

// Removes the player copies that generations of processes no longer running left beside the
// pages (killed half way, they never renamed or removed theirs). Only a folder of ours goes: a
// folder, not a link, of this user, holding nothing but files named as the shipped player's
// files are (or as the file a copy writes until it is whole), made by a process that is gone
// (one still running, or someone else's, keeps it).
void removeStaleCopies(const fs::path& pagefolder, const std::vector<fs::path>& shipped) {
    std::error_code e;
    for (const fs::directory_entry& entry : fs::directory_iterator(pagefolder, e)) {
        const std::string name = entry.path().filename().string();
        const pid_t owner = copyOwner(name);
        if (owner <= 0 || owner == ::getpid() || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
        struct stat info {};
        if (::lstat(entry.path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) continue;
        std::vector<fs::path> inside;
        bool ours = true;
        std::error_code listing;
        for (const fs::directory_entry& file : fs::directory_iterator(entry.path(), listing)) {
            const bool shippedName = std::any_of(shipped.begin(), shipped.end(), [&](const fs::path& p) {
                return p.filename() == file.path().filename();
            });
            ours = ours && (shippedName || kvutil::isSaveTemporary(file.path().filename().string())) &&
                   file.is_regular_file(listing) && !file.is_symlink(listing);
            inside.push_back(file.path());
        }
        if (!ours || listing) continue;
        std::error_code ignored;
        for (const fs::path& file : inside) fs::remove(file, ignored);
        fs::remove(entry.path(), ignored);
    }
}

}  // namespace

bool kvplayerfolder::provide(const std::string& player, const std::string& pagefolder, std::string* why) {
    const std::optional<std::string> shipped = version(player);
    if (!shipped) return false;
    const fs::path target = fs::path(pagefolder) / foldername;
    std::error_code e;
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(player, e))
        if (entry.is_regular_file(e)) files.push_back(entry.path());
    if (e) {
        failed(why, player + ": " + e.message());
        return false;
    }
    removeStaleCopies(pagefolder, files);
    const std::optional<std::string> present = version(target.string() + "/");
    // A newer player than ours is not ours to judge; the same one is kept when it is whole.
    if (present && older(*shipped, *present)) return true;
    if (present && !older(*present, *shipped) && complete(files, target)) return true;

    // The copy is made beside the folder and takes its place only when whole, so the pages
    // never see half a player, and an old one stays until the new one is ready.
    static unsigned serial = 0;
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const fs::path fresh = fs::path(pagefolder) / (std::string(kFreshPrefix) + tag);
    const fs::path old = fs::path(pagefolder) / (std::string(kOldPrefix) + tag);
    const auto give_up = [&](const std::string& text) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        failed(why, text);
        return false;
    };
    fs::create_directories(fresh, e);
    if (e) return give_up(pagefolder + ": " + e.message());
    for (const fs::path& file : files)
        if (!kvutil::copyFile(file.string(), (fresh / file.filename()).string()))
            return give_up((target / file.filename()).string() + ": " + kvutil::lastFileError());
    if (!complete(files, fresh)) return give_up(target.string() + ": the copy is incomplete");
    const bool hadone = fs::exists(fs::symlink_status(target, e));
    if (hadone) {
        fs::rename(target, old, e);
        if (e) return give_up(target.string() + ": " + e.message());
    }
    fs::rename(fresh, target, e);
    if (e) {
        std::error_code ignored;
        if (hadone) fs::rename(old, target, ignored);
        return give_up(target.string() + ": " + e.message());
    }
    if (hadone) fs::remove_all(old, e);
    return true;
}
