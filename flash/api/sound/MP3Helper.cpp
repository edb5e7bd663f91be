/*
 * Walks MP3 bytes frame by frame. nextFrame gets four header bytes through readHeader: from sync's
 * scan the first time, then from the bytes right after the previous frame. readHeader decodes
 * those bytes into the public fields and derives frameSize, and nextFrame copies that many bytes.
 * The position `at` and isSynched carry over between calls.
 */
#include "flash/api/sound/MP3Helper.h"

#include <algorithm>

#include "flash/util/FlashBuffer.h"
#include "flash/util/QEException.h"

namespace flash {

MP3Helper::MP3Helper(const FlashBuffer& mp3) : in(mp3.bytes()) {}

// -1 marks the end of the data, which sync turns into "invlMP3".
int MP3Helper::read() { return at < in.size() ? in[at++] : -1; }

void MP3Helper::sync(std::array<uint8_t, 4>& header) {
    for (;;) {
        int b = read();
        if (b < 0) throw QEException("invlMP3");
        if (b != 0xFF) continue;
        int b1 = read();
        if (b1 < 0) throw QEException("invlMP3");
        // The second byte is used up either way: the search goes on after it.
        if ((b1 & 0xE0) != 0xE0) continue;
        int b2 = read();
        int b3 = read();
        if (b2 < 0 || b3 < 0) throw QEException("invlMP3");
        header = {0xFF, static_cast<uint8_t>(b1), static_cast<uint8_t>(b2), static_cast<uint8_t>(b3)};
        isSynched = true;
        return;
    }
}

bool MP3Helper::readHeader(std::array<uint8_t, 4>& header) {
    if (!isSynched) {
        sync(header);
    } else {
        if (in.size() - at < 4) return false;
        std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), 4, header.begin());
        at += 4;
        if (header[0] != 0xFF) return false;
    }
    // Example: header FF FB 90 64 gives mode 3, layer 1 (Layer III), rate index 9 (128 kbit/s),
    // frequency index 0 (44100 Hz), no padding and stereo.
    mode = (header[1] >> 3) & 3;
    samplesPerFrame = mode == 3 ? SAMPLES_PER_FRAME_V1 : SAMPLES_PER_FRAME_V2;
    layer = (header[1] >> 1) & 3;
    if (layer != 1) throw QEException("invlMP3Layer");
    bitrate = bitrates[mode == 3 ? 0 : 1][header[2] >> 4];
    frequency = frequencies[static_cast<size_t>(mode)][(header[2] >> 2) & 3];
    if (frequency < 0) throw QEException("invlMP3frequency");
    // Free-format frames (and the forbidden index 15) have no size to step by.
    if (bitrate < 0) throw QEException("invlMP3");
    stereo = (header[3] >> 6) != 3;
    pad = (header[2] >> 1) & 1;
    samples += static_cast<uint32_t>(samplesPerFrame);
    // 144 and 72 are the samples per frame over 8. For the example, 144 x 128 x 1000 / 44100 = 417
    // bytes, plus pad.
    frameSize = (mode == 3 ? 144 : 72) * bitrate * 1000 / frequency + pad;
    return true;
}

std::optional<std::vector<uint8_t>> MP3Helper::nextFrame() {
    std::array<uint8_t, 4> header{};
    if (!readHeader(header)) return std::nullopt;
    std::vector<uint8_t> frame(static_cast<size_t>(frameSize), 0);
    std::copy(header.begin(), header.end(), frame.begin());
    // A header with no byte after it raises "invlMP3" and is not returned as a zero-padded frame.
    if (at >= in.size()) throw QEException("invlMP3");
    size_t n = std::min(frame.size() - 4, in.size() - at);
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), n, frame.begin() + 4);
    at += n;
    return frame;
}

}  // namespace flash
