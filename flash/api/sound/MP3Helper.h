#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace flash {

class FlashBuffer;

// Walks the MPEG audio frames of an MP3 file. Only Layer III at the sampling rates that SWF
// sounds take (44100 Hz MPEG-1, 22050 Hz MPEG-2, 11025 Hz MPEG-2.5) is accepted. Bytes before
// the first frame are skipped; after it frames must follow each other directly, and the first
// four bytes that start no frame end the walk (so a trailing tag block is left out).
// Failures raise QEException "invlMP3", "invlMP3Layer" or "invlMP3frequency".
class MP3Helper {
public:
    static constexpr int SAMPLES_PER_FRAME_V1 = 1152;
    static constexpr int SAMPLES_PER_FRAME_V2 = 576;
    // Layer III bit rates in kbit/s: MPEG-1, then MPEG-2 and 2.5; -1 for free format and 15.
    static constexpr std::array<std::array<int, 16>, 2> bitrates{{
        {-1, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, -1},
        {-1, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, -1},
    }};
    // By version bits (0 MPEG-2.5, 1 reserved, 2 MPEG-2, 3 MPEG-1), then the rate index.
    static constexpr std::array<std::array<int, 4>, 4> frequencies{{
        {11025, -1, -1, -1},
        {-1, -1, -1, -1},
        {22050, -1, -1, -1},
        {44100, -1, -1, -1},
    }};

    // The used bytes of the buffer, from its start; the buffer must outlive the helper.
    explicit MP3Helper(const FlashBuffer& mp3);
    explicit MP3Helper(std::span<const uint8_t> mp3) : in(mp3) {}

    // The next whole frame, header included; none at the end. A frame cut short by the end of
    // the data keeps zeros in its missing tail.
    std::optional<std::vector<uint8_t>> nextFrame();

    int mode = 0;  // version bits: 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5, 1 reserved
    int layer = 0;
    int bitrate = 0;    // kbit/s
    int frequency = 0;  // Hz
    int pad = 0;
    int frameSize = 0;  // bytes, header included
    int samplesPerFrame = 0;
    uint32_t samples = 0;  // running total (wraps as the 32-bit sample count of the tag does)
    bool isSynched = false;
    bool stereo = false;

private:
    // Finds the first frame start and takes its four header bytes.
    void sync(std::array<uint8_t, 4>& header);
    bool readHeader(std::array<uint8_t, 4>& header);
    int read();

    std::span<const uint8_t> in;
    size_t at = 0;
};

}  // namespace flash
