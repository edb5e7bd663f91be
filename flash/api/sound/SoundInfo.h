#pragma once

#include <cstdint>
#include <memory>

#include "flash/api/FlashItem.h"
#include "flash/util/QEVector.h"

namespace flash {

class FlashBuffer;

// SWF SOUNDINFO: how a sound is started (in and out points, loops, envelope).
class SoundInfo : public FlashItem {
public:
    static constexpr int HAS_IN_POINT = 0x01;
    static constexpr int HAS_OUT_POINT = 0x02;
    static constexpr int HAS_LOOPS = 0x04;
    static constexpr int HAS_ENVELOPE = 0x08;

    class SoundEnvelope : public FlashItem {
    public:
        SoundEnvelope(int mark44, int level0, int level1) : mark44(mark44), level0(level0), level1(level1) {}
        void write(FlashOutput& out) override;

        int mark44;  // 32-bit position
        int level0;  // left, 16-bit
        int level1;  // right, 16-bit
    };

    static SoundInfo parse(FlashBuffer& p);
    void write(FlashOutput& out) override;
    // Bytes of the written form.
    int length() const;

    int flags = 0;  // the flag byte as read (no multiple 0x10 and stop 0x20 included)
    int inPoint = 0;
    int outPoint = 0;
    int loopCount = 0;
    QEVector<std::shared_ptr<SoundEnvelope>> envelopes;
};

}  // namespace flash
