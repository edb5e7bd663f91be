#pragma once

#include <memory>

#include "flash/api/sound/Sound.h"
#include "flash/parser/UnparsedTag.h"

namespace flash {

class FlashBuffer;
class QEUrl;

// An event sound made from an MP3 file: its Layer III frames, written as a DefineSound of
// format 2.
class MP3Sound : public Sound {
public:
    // The whole resource, read through Util::readUrl (its errors reach the caller).
    static std::shared_ptr<MP3Sound> newMP3Sound(QEUrl& url);
    // Every frame of the data, in order; rate, channels and sample count from the frames.
    // MP3Helper's failures reach the caller.
    static std::shared_ptr<MP3Sound> newMP3Sound(const FlashBuffer& mp3);

    void write(FlashOutput& out) override;

    int delaySeek = 0;  // SWF MP3 seek samples
    DataMarker data;    // the frames
};

}  // namespace flash
