// MP3 files are named in effect data and come from anywhere: any bytes must give an MP3 sound
// or the library's error, never a crash, a hang or memory out of proportion, and a sound made
// must write as a DefineSound of the length its header states.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "flash/api/sound/MP3Sound.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    flash::FlashBuffer fob(std::vector<std::uint8_t>(data, data + size));
    std::shared_ptr<flash::MP3Sound> sound;
    try {
        sound = flash::MP3Sound::newMP3Sound(fob);
    } catch (const flash::QEException&) {
        return 0;
    }
    // Every frame is at most 1045 bytes, and only the last may be padded.
    if (sound->data.size() > static_cast<int>(size) + 1045) __builtin_trap();
    flash::FlashOutput out(64);
    sound->write(out);
    const auto bytes = out.toBytes();
    const std::size_t header = (bytes[0] & 0x3F) == 0x3F ? 6 : 2;
    if (bytes.size() != header + 9 + static_cast<std::size_t>(sound->data.size())) __builtin_trap();
    return 0;
}
