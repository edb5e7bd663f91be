// Texts with variable references come from template movies that users open and e-mail. Any text
// must substitute to a result or to one of substitution's own errors, never a crash or a hang,
// and escaped text must always come back exactly as it was.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "flash/util/Context.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    flash::StandardContext ctx;
    ctx.setValue("a", "{a}");
    ctx.setValue("b", "value of b");
    ctx.setValue("", "empty");
    try {
        (void)ctx.apply(text);
    } catch (const std::out_of_range&) {  // a text ending in an unpaired "{"
    } catch (const std::length_error&) {  // names nested beyond the limit
    }
    if (ctx.apply(flash::Context::escape(text)) != text) __builtin_trap();
    return 0;
}
