/*
 * Parses a stream head's two bit-packed format bytes and its sample count into fields, and keeps
 * the bytes after them. write puts everything back in the same layout under the tag that getTag
 * picks.
 */
#include "flash/api/sound/SoundStreamHead.h"

#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

std::shared_ptr<SoundStreamHead> SoundStreamHead::parse(Parser& p) {
    auto head = std::make_shared<SoundStreamHead>();
    p.initBits();
    // Four reserved bits; write puts zeros there.
    p.skipBits(4);
    head->playbackRate = p.getBits(2);
    head->isPlayback16bit = p.getBits(1) == 1;
    head->isPlaybackStereo = p.getBits(1) == 1;
    head->streamCompression = p.getBits(4);
    head->streamRate = p.getBits(2);
    head->isStream16bit = p.getBits(1) == 1;
    head->isStreamStereo = p.getBits(1) == 1;
    head->streamSampleCount = p.getUWord();
    head->rest = DataMarker(p.share(p.takeRest()));
    return head;
}

int SoundStreamHead::getTag() const {
    // Any other combination is written as tag 45, whatever tag it was read from.
    return streamCompression == 1 && streamRate == 0 && isStream16bit ? TAG_SOUND_STREAM_HEAD : TAG_SOUND_STREAM_HEAD2;
}

void SoundStreamHead::write(FlashOutput& out) {
    // 4 is the two format bytes plus the 16-bit sample count.
    out.writeTag(getTag(), 4 + rest.size());
    out.initBits();
    out.writeBits(0, 4);
    out.writeBits(playbackRate, 2);
    out.writeBool(isPlayback16bit);
    out.writeBool(isPlaybackStereo);
    out.writeBits(streamCompression, 4);
    out.writeBits(streamRate, 2);
    out.writeBool(isStream16bit);
    out.writeBool(isStreamStereo);
    out.flushBits();
    out.writeWord(streamSampleCount);
    rest.write(out);
}

}  // namespace flash
