// Definitions files (.peq) come with effects from anywhere: any text either parses or raises the
// parser's own error; nothing else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/model/kvvelumoparser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        kvvelumoparser p;
        (void)p.parsePEQScriptFile(text);
    } catch (const kvdefinitionerror&) {
    }
    return 0;
}
