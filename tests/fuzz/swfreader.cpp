// Template movies and external font files come from anywhere: any bytes given to the SWF reader
// must give a movie or the library's error, never a crash, a hang or memory out of proportion,
// and whatever was read must write back into a movie the reader accepts again. Sprites whose
// frames the reader holds as bytes must write what their frames read into objects write.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "flash/api/FlashFile.h"
#include "flash/api/Script.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    // Relative names in the data (external fonts) resolve inside a folder that does not exist.
    const std::string name = "/nonexistent-velumo-fuzz/movie.swf";
    std::shared_ptr<flash::FlashFile> file;
    try {
        // The stream entry checks the header; the buffer entry takes any bytes as a movie, which
        // lets the fuzzer reach the tags without first finding a valid header.
        if (size > 0 && (data[0] == 'F')) {
            file = flash::FlashFile::parse(name, std::make_unique<std::istringstream>(bytes));
        } else {
            flash::FlashBuffer fob(std::vector<std::uint8_t>(data, data + size));
            file = flash::FlashFile::parse(name, fob);
        }
    } catch (const flash::QEException&) {
        return 0;
    }
    std::unique_ptr<flash::FlashOutput> out;
    try {
        out = file->generate();
    } catch (const flash::QEException&) {
        return 0;  // a model the writer refuses (definitions nested too deep)
    }
    // Every sprite's frames read into objects: the movie must write the same bytes again.
    for (const auto& def : file->getDefsByID().values()) {
        if (auto sprite = std::dynamic_pointer_cast<flash::Script>(def)) sprite->getTimeline();
    }
    const auto reference = file->generate();
    if (!std::ranges::equal(reference->bytes(), out->bytes())) std::abort();
    // Our own output must read again (through the buffer entry: a movie with an empty frame
    // rectangle and no tags is shorter than the stream entry's minimum length).
    auto again = flash::FlashFile::parse(name, *out);
    again->generate();
    return 0;
}
