#pragma once

#include <array>
#include <string_view>

#include "flash/api/FlashDef.h"
#include "flash/api/TagCode.h"

namespace flash {

// A sound definition (DefineSound). Read sounds keep their sample data (LazySound); the
// generator makes MP3 sounds from files (MP3Sound).
class Sound : public FlashDef {
public:
    // Names and rates of the format and rate codes.
    static constexpr std::array<std::string_view, 3> compressions{"None", "ADPCM", "MP3"};
    static constexpr std::array<int, 4> rates{5500, 11025, 22050, 44100};

    int getTag() const override { return TAG_DEFINE_SOUND; }
    bool _isConstant() override { return true; }

    int compressFormat = 0;  // 0 uncompressed, 1 ADPCM, 2 MP3
    int rate = 0;            // 2-bit code: 0 5.5 kHz, 1 11 kHz, 2 22 kHz, 3 44 kHz
    int sampleCount = 0;     // written as its 32 bits
    bool isSample16bit = false;
    bool isStereo = false;

protected:
    // Header of a DefineSound whose body after the format byte and sample count is `rest`
    // bytes long, then id, format byte and sample count.
    void writeHead(FlashOutput& out, int rest);
};

}  // namespace flash
