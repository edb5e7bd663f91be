#include "flash/api/sound/Sound.h"

#include "flash/util/FlashOutput.h"

namespace flash {

void Sound::writeHead(FlashOutput& out, int rest) {
    // The id, the format byte and the sample count take 7 bytes.
    if (rest > INT32_MAX - 7) throwBadValue("sound length", rest);
    out.writeTag(TAG_DEFINE_SOUND, rest + 7);
    out.writeDefID(*this);
    out.initBits();
    out.writeBits(compressFormat, 4);
    out.writeBits(rate, 2);
    out.writeBool(isSample16bit);
    out.writeBool(isStereo);
    out.flushBits();
    out.writeDWord(sampleCount);
}

}  // namespace flash
