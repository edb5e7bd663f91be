#pragma once
// Shared by the effect tests: the build's system folder, whole files, and default projects with
// some of their values changed.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "generator/kvutil.h"

namespace effecttest {

inline const std::filesystem::path kBuildSystem = std::filesystem::path(VELUMO_BUILD_DIR) / "system";

inline std::vector<uint8_t> readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The effect's default project (the build's templates/<effect>.prm) with each "name=" line of
// the sections changed: a colour's value is decimal in ACTIONSCRIPT and GENERATED, hexadecimal in
// HTML (as the editor writes them), so a key "name@html" gives the HTML section's value in place
// of "name". A line whose new value is `drop` (when given) is taken out.
inline std::string changedProject(const std::string& effect, const std::map<std::string, std::string>& values,
                                  const std::string& drop = {}) {
    const std::string data = *kvutil::readFileLocal((kBuildSystem / "templates" / (effect + ".prm")).string());
    std::string section, out;
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find("\r\n", pos);
        if (end == std::string::npos) end = data.size();
        std::string line = data.substr(pos, end - pos);
        pos = end + 2;
        if (line.starts_with("<")) section = line;
        const auto eq = line.find('=');
        if (eq != std::string::npos) {
            const std::string name = line.substr(0, eq);
            auto it = values.find(section == "<HTML>" ? name + "@html" : name);
            if (it == values.end()) it = values.find(name);
            if (it != values.end() && !drop.empty() && it->second == drop) continue;
            if (it != values.end()) line = name + "=" + it->second;
        }
        out += line + "\r\n";
    }
    return out;
}

}  // namespace effecttest
