#pragma once

// ActionScript 1 (the language of version 5 movies) to version 5 action records.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ascompiler {

// what() is "file:line:column: message"; line and column count from 1.
struct CompileError : std::runtime_error {
    CompileError(std::string file, int line, int column, const std::string& message);
    std::string file;
    int line;
    int column;
};

struct Options {
    // Searched for "#include" files after the including file's own folder.
    std::vector<std::filesystem::path> includeDirs;
    // The line of fileName on which the source starts, for code kept inside another file (error
    // positions count from it).
    int firstLine = 1;
    // When set, every #include file read is added here (a build writes them into a dependency
    // file, so that a template is made again only when a file it really reads changes).
    std::vector<std::filesystem::path>* included = nullptr;
};

// One action block: a ConstantPool when strings are used, the records, and the End action (0).
// String literals are kept byte for byte, so "{name}" template variables reach the template
// processor whole.
std::vector<uint8_t> compile(std::string_view source, const std::string& fileName, const Options& options = {});
std::vector<uint8_t> compileFile(const std::filesystem::path& file, const Options& options = {});

}  // namespace ascompiler
