#include "editor/model/kvplayerfolder.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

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
    const std::optional<std::string> present = version(target.string() + "/");
    // A newer player than ours is not ours to judge; the same one is kept when it is whole.
    if (present && older(*shipped, *present)) return true;
    if (present && !older(*present, *shipped) && complete(files, target)) return true;

    // The copy is made beside the folder and takes its place only when whole, so the pages
    // never see half a player, and an old one stays until the new one is ready.
    static unsigned serial = 0;
    const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(serial++);
    const fs::path fresh = fs::path(pagefolder) / (".player-new-" + tag);
    const fs::path old = fs::path(pagefolder) / (".player-old-" + tag);
    const auto give_up = [&](const std::string& text) {
        std::error_code ignored;
        fs::remove_all(fresh, ignored);
        failed(why, text);
        return false;
    };
    fs::create_directories(fresh, e);
    if (e) return give_up(pagefolder + ": " + e.message());
    for (const fs::path& file : files) {
        fs::copy_file(file, fresh / file.filename(), fs::copy_options::overwrite_existing, e);
        if (e) return give_up((target / file.filename()).string() + ": " + e.message());
    }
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
