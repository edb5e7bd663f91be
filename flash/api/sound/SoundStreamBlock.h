#pragma once

#include <memory>

#include "flash/api/FlashObject.h"
#include "flash/api/TagCode.h"
#include "flash/parser/UnparsedTag.h"

namespace flash {

class Parser;

// SoundStreamBlock (19): one frame's share of a streaming sound, kept as read.
class SoundStreamBlock : public FlashObject {
public:
    static std::shared_ptr<SoundStreamBlock> parse(Parser& p);
    int getTag() const override { return TAG_SOUND_STREAM_BLOCK; }
    bool _isConstant() override { return true; }
    void write(FlashOutput& out) override;

    DataMarker data;  // the tag body
};

}  // namespace flash
