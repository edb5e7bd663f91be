#pragma once

#include <memory>

#include "flash/api/FlashObject.h"
#include "flash/api/TagCode.h"
#include "flash/parser/UnparsedTag.h"

namespace flash {

class Parser;

// SoundStreamHead (18) and SoundStreamHead2 (45): the format of the stream blocks that follow.
class SoundStreamHead : public FlashObject {
public:
    // Tags 18 and 45. The bytes after the sample count (an MP3 stream's latency seek) are kept:
    // without them an MP3 stream head is no valid tag.
    static std::shared_ptr<SoundStreamHead> parse(Parser& p);
    // 18 for 5.5 kHz 16-bit ADPCM, the one form the first version of the tag describes; else 45.
    int getTag() const override;
    bool _isConstant() override { return true; }
    void write(FlashOutput& out) override;

    bool isPlayback16bit = false;
    bool isPlaybackStereo = false;
    bool isStream16bit = false;
    int playbackRate = 0;       // 2-bit code
    int streamCompression = 0;  // 4-bit code
    int streamRate = 0;         // 2-bit code
    int streamSampleCount = 0;  // 16-bit, average samples per frame
    bool isStreamStereo = false;
    DataMarker rest;
};

}  // namespace flash
