/*
 * Builds an MP3Sound by joining every frame MP3Helper yields and taking the format values from the
 * helper. It writes the sound as a DefineSound with the seek word before the frames.
 */
#include "flash/api/sound/MP3Sound.h"

#include "flash/api/sound/MP3Helper.h"
#include "flash/url/QEUrl.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/Util.h"

namespace flash {

std::shared_ptr<MP3Sound> MP3Sound::newMP3Sound(QEUrl& url) { return newMP3Sound(Util::readUrl(url)); }

std::shared_ptr<MP3Sound> MP3Sound::newMP3Sound(const FlashBuffer& mp3) {
    MP3Helper helper(mp3);
    std::vector<uint8_t> frames;
    frames.reserve(static_cast<size_t>(mp3.getSize()));
    while (auto frame = helper.nextFrame()) {
        // A cut last frame is padded, so the frames may pass the input's size by one frame.
        if (frames.size() + frame->size() > static_cast<size_t>(INT32_MAX - 16))
            throwBadValue("sound length", INT32_MAX);
        frames.insert(frames.end(), frame->begin(), frame->end());
    }

    auto sound = std::make_shared<MP3Sound>();
    sound->compressFormat = 2;
    // The helper's fields describe the last frame read. readHeader lets only these three
    // frequencies through, and an input with no frame has already thrown.
    switch (helper.frequency) {
        case 11025: sound->rate = 1; break;
        case 22050: sound->rate = 2; break;
        case 44100: sound->rate = 3; break;
        default: break;
    }
    sound->isSample16bit = true;
    sound->isStereo = helper.stereo;
    sound->sampleCount = static_cast<int>(helper.samples);
    sound->delaySeek = 0;
    sound->data = DataMarker(std::move(frames));
    return sound;
}

void MP3Sound::write(FlashOutput& out) {
    if (data.size() > INT32_MAX - 2) throwBadValue("sound length", data.size());
    // The body after the sample count is the 2-byte seek word plus the frames; writeHead adds 7
    // bytes to that.
    writeHead(out, data.size() + 2);
    out.writeWord(delaySeek);
    data.write(out);
}

}  // namespace flash
