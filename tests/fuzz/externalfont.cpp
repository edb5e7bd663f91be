// Template movies and font files name external font files by ExternalFont tags, and both travel
// between users. The input is such a name: whatever it holds, the font it gives must come from a
// plain name in the naming file's folder or from the fonts folder, never from a file elsewhere
// (here one holding the font "Outer", beside the project folder and behind a link in it).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "flash/api/FlashFile.h"
#include "flash/api/text/Font.h"
#include "flash/api/text/FontDef.h"
#include "flash/util/FlashBuffer.h"
#include "flash/util/QEException.h"
#include "flash/util/SystemProperties.h"
#include "flash/util/Util.h"

namespace {

void u16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A movie of one short tag (code, body) and End.
std::vector<std::uint8_t> movieWith(int code, const std::vector<std::uint8_t>& body) {
    std::vector<std::uint8_t> out = {'F', 'W', 'S', 5, 0, 0, 0, 0, 0x00};
    u16(out, 12 << 8);
    u16(out, 1);
    u16(out, code << 6 | 0x3F);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    u16(out, 0);
    const auto size = out.size();
    for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    return out;
}

// DefineFont2 with one glyph "A" under a five-letter name.
std::vector<std::uint8_t> fontFile(const std::string& name) {
    std::vector<std::uint8_t> body;
    u16(body, 1);
    body.insert(body.end(), {0x00, 0x00, 5});
    body.insert(body.end(), name.begin(), name.end());
    u16(body, 1);
    u16(body, 4);
    u16(body, 6);
    body.insert(body.end(), {0x10, 0x00, 'A'});
    return movieWith(48, body);
}

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool setUp() {
    namespace fs = std::filesystem;
    const fs::path here = fs::current_path();
    write(here / "fz/outside.fft", fontFile("Outer"));
    write(here / "fz/project/own.fft", fontFile("Owned"));
    write(here / "fz/project/sub/own.fft", fontFile("Outer"));
    write(here / "fonts/shipped.fft", fontFile("Owned"));
    std::error_code ignored;
    fs::create_symlink(here / "fz/outside.fft", here / "fz/project/link.fft", ignored);
    flash::SystemProperties::set("com.qe.flash.installDir", here.string());
    flash::Util::init();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = setUp();
    (void)ready;
    std::vector<std::uint8_t> body;
    u16(body, 7);
    for (std::size_t i = 0; i < size && data[i] != 0; ++i) body.push_back(data[i]);
    body.push_back(0);
    const std::vector<std::uint8_t> bytes = movieWith(52, body);
    std::shared_ptr<flash::FlashFile> file;
    try {
        flash::FlashBuffer fob(bytes);
        file = flash::FlashFile::parse("fz/project/t.fft", fob);
    } catch (const flash::QEException&) {
        return 0;
    }
    auto def = std::dynamic_pointer_cast<flash::FontDef>(file->getDefsByID().get(7));
    if (def && def->getFont()->fontName != "Owned") std::abort();
    return 0;
}
