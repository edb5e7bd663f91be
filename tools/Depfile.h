#pragma once
// The dependency files the build tools write for ninja: which files an output was made from, so
// that it is made again when one of them changes, and only then.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace buildtools {

// The option "--depfile <file> <target>" at the front of a tool's arguments: taken off them, its
// file and target returned (both empty when the option is not there).
struct DepfileOption {
    std::string file, target;
};
inline DepfileOption takeDepfileOption(int& argc, char**& argv) {
    if (argc <= 3 || std::string(argv[1]) != "--depfile") return {};
    DepfileOption option{argv[2], argv[3]};
    argv += 3;
    argc -= 3;
    return option;
}

// A path as make and ninja read it in a rule: blanks, '\' and '#' escaped, '$' doubled.
inline std::string makeEscaped(const std::string& path) {
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '\\' || c == '#') out += '\\';
        if (c == '$') out += '$';
        out += c;
    }
    return out;
}

// Writes the rule "<target>: <file> ..." (each file once); false when it could not be written.
inline bool writeDepfile(const std::string& file, const std::string& target, std::vector<std::filesystem::path> deps) {
    std::sort(deps.begin(), deps.end());
    deps.erase(std::unique(deps.begin(), deps.end()), deps.end());
    std::ofstream o(file, std::ios::binary | std::ios::trunc);
    o << makeEscaped(target) << ':';
    for (const auto& d : deps) o << " \\\n  " << makeEscaped(d.string());
    o << '\n';
    o.close();
    return static_cast<bool>(o);
}

}  // namespace buildtools
