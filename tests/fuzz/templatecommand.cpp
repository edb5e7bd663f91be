// Template commands come with template movies: any command tag body must give a command, a
// logged refusal or the library's error, and running it while the template is processed must
// never crash, hang or take memory out of proportion. The input is the body of one
// TemplateCommand tag, attached to a placement (or, by its flags, to the whole timeline) of a
// small template movie that is then processed and written.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flash/api/FlashFile.h"
#include "flash/log/Log.h"
#include "flash/util/Context.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

namespace {

void tag(std::vector<std::uint8_t>& out, int code, const std::vector<std::uint8_t>& body) {
    const std::uint32_t n = static_cast<std::uint32_t>(body.size());
    const auto u16 = [&](int v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    u16(code << 6 | 0x3F);  // always the long form: any body length
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        flash::Log::setLogger(nullptr);
        return true;
    }();
    (void)quiet;

    // Frame count, then: template marker, a shape, its placement, the command, ShowFrame, End.
    std::vector<std::uint8_t> body = {1, 0};
    tag(body, 51, {});
    tag(body, 2, {1, 0, 0x30, 0x0A, 0x00, 0xA0, 0x01, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x10, 0x00});
    tag(body, 4, {1, 0, 1, 0, 0x00});
    tag(body, 49, std::vector<std::uint8_t>(data, data + size));
    tag(body, 1, {});
    tag(body, 0, {});
    // Header: signature, version, file length, an empty frame rectangle, 12 frames per second.
    std::vector<std::uint8_t> movie = {'F', 'W', 'S', 6, 0, 0, 0, 0, 0x00, 0x00, 12};
    movie.insert(movie.end(), body.begin(), body.end());
    const std::uint32_t length = static_cast<std::uint32_t>(movie.size());
    for (int i = 0; i < 4; ++i) movie[4 + i] = static_cast<std::uint8_t>(length >> (8 * i));

    try {
        auto file =
            flash::FlashFile::parse("/nonexistent-velumo-fuzz/command.swt",
                                    std::make_unique<std::istringstream>(std::string(movie.begin(), movie.end())));
        flash::StandardContext context;
        context.setValue("rate", "24");
        context.setValue("open", "{");
        context.setValue("self", "{self}");
        file->processFile(&context);
        (void)file->generate();
    } catch (const flash::QEException&) {
    }
    return 0;
}
