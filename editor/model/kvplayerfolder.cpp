#include "editor/model/kvplayerfolder.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <vector>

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

bool kvplayerfolder::provide(const std::string& player, const std::string& pagefolder) {
    const std::optional<std::string> shipped = version(player);
    if (!shipped) return false;
    const std::string target = pagefolder + foldername + "/";
    const std::optional<std::string> present = version(target);
    if (present && !older(*present, *shipped)) return true;
    std::error_code e;
    fs::create_directories(target, e);
    if (e) return false;
    // The stamp goes last, so a copy cut short is made again next time.
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(player, e))
        if (entry.is_regular_file(e) && entry.path().filename() != "package.json") files.push_back(entry.path());
    if (e) return false;
    files.push_back(fs::path(player) / "package.json");
    for (const fs::path& file : files) {
        fs::copy_file(file, fs::path(target) / file.filename(), fs::copy_options::overwrite_existing, e);
        if (e) return false;
    }
    return true;
}
