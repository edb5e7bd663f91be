// The ActionScript compiler takes effect sources: any text must give action records or a
// CompileError, in bounded time and stack (deep nesting is an error), and what it gives must be
// a well-formed action list for the library's template processing.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "flash/api/action/Program.h"
#include "flash/util/Context.h"
#include "flash/util/QEException.h"
#include "tools/ascompiler/AsCompiler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view source(reinterpret_cast<const char*>(data), size);
    // Include files would let the input read any file of the machine.
    if (source.find("#include") != std::string_view::npos) return 0;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ascompiler::compile(source, "fuzz.as");
    } catch (const ascompiler::CompileError&) {
        return 0;
    }
    if (bytes.empty() || bytes.back() != 0) __builtin_trap();
    flash::Program program(bytes);
    try {
        (void)program._isConstant();
        flash::StandardContext ctx;
        ctx.setValue("v", "a longer value");
        program.apply(ctx);
    } catch (const flash::QEException& e) {
        // Only what substitution itself can cause: values that make a record or branch too long.
        if (e.getMessageKey() != "actionTooLong" && e.getMessageKey() != "branchTooLong") __builtin_trap();
    } catch (const std::out_of_range&) {  // substitution of a text ending in an unpaired "{"
    } catch (const std::length_error&) {  // names nested beyond the substitution's limit
    }
    return 0;
}
