// Movie descriptions are the effect sources every effect is built from. Any text must build a
// movie that writes, or fail with the compiler's one error type; never crash, hang or allocate
// without bound. Scripts compile to a bare End here, so the run stays on the description.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "MovieDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    moviedesc::Options options;
    // No folder: a bitmap or script file is not found, a font file neither.
    options.baseDir = "/nonexistent-moviedesc-fuzz";
    options.fontDir = "/nonexistent-moviedesc-fuzz";
    options.compileScript = [](std::string_view source, const std::string&) {
        if (source.find('!') != std::string_view::npos) throw std::runtime_error("x.as:1:1: refused");
        return std::vector<std::uint8_t>{0};
    };
    try {
        (void)moviedesc::compile(text, "fuzz.yaml", options);
    } catch (const moviedesc::Error&) {
    }
    return 0;
}
