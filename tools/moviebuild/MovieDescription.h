#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace flash {
class FlashFile;
}

// The movie description: a YAML text that says what an effect's template movie holds (stage,
// fonts, library symbols, timelines, scripts). compile() builds it through the SWF library into a
// version 5 movie. effects/README.md describes the format.
namespace moviedesc {

// "file:line:column: message", line and column counted from 1.
struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns ActionScript source into one action block ending with End; raises an exception whose
// what() reads "file:line:column: message" for source it refuses.
using ScriptCompiler = std::function<std::vector<std::uint8_t>(std::string_view source, const std::string& fileName)>;

struct Options {
    // Folder of the description: bitmaps and script files are named relative to it.
    std::string baseDir;
    // Folder of the converted fonts (.fft) that "file" fonts name.
    std::string fontDir;
    // Compiles frame scripts, clip events and button actions; without one a script is an error.
    ScriptCompiler compileScript;
};

// The movie of a description; raises Error for anything it cannot build.
std::shared_ptr<flash::FlashFile> build(std::string_view text, const std::string& fileName, const Options& options);

// The movie's bytes, as an uncompressed SWF file.
std::vector<std::uint8_t> compile(std::string_view text, const std::string& fileName, const Options& options);

}  // namespace moviedesc
