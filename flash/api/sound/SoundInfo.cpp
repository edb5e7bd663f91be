/*
 * Reads and writes a SOUNDINFO record: a flag byte, then in-point, out-point, loop count and
 * envelope, each present only when its flag bit is set. parse, write and length all follow this
 * order.
 */
#include "flash/api/sound/SoundInfo.h"

#include "flash/util/FlashOutput.h"

namespace flash {

SoundInfo SoundInfo::parse(FlashBuffer& p) {
    SoundInfo info;
    // Bits with no constant here stay in flags and are written back unchanged.
    info.flags = p.getUByte();
    if (info.flags & HAS_IN_POINT) info.inPoint = p.getUDWord();
    if (info.flags & HAS_OUT_POINT) info.outPoint = p.getUDWord();
    if (info.flags & HAS_LOOPS) info.loopCount = p.getUWord();
    if (info.flags & HAS_ENVELOPE) {
        // At most 255 points of 8 bytes: the count cannot make the reader allocate much.
        for (int n = p.getUByte(); n > 0; --n) {
            int mark = p.getUDWord();
            int left = p.getUWord();
            int right = p.getUWord();
            info.envelopes.addElement(std::make_shared<SoundEnvelope>(mark, left, right));
        }
    }
    return info;
}

void SoundInfo::write(FlashOutput& out) {
    out.writeByte(flags);
    if (flags & HAS_IN_POINT) out.writeDWord(inPoint);
    if (flags & HAS_OUT_POINT) out.writeDWord(outPoint);
    if (flags & HAS_LOOPS) out.writeWord(loopCount);
    if (flags & HAS_ENVELOPE) {
        out.writeByte(envelopes.size());
        for (const auto& e : envelopes) e->write(out);
    }
}

void SoundInfo::SoundEnvelope::write(FlashOutput& out) {
    out.writeDWord(mark44);
    out.writeWord(level0);
    out.writeWord(level1);
}

int SoundInfo::length() const {
    int len = 1;
    if (flags & HAS_IN_POINT) len += 4;
    if (flags & HAS_OUT_POINT) len += 4;
    if (flags & HAS_LOOPS) len += 2;
    // Example: flags 0x0C with two envelope points give 1 + 2 + 1 + 16 = 20 bytes.
    if (flags & HAS_ENVELOPE) len += 1 + 8 * envelopes.size();
    return len;
}

}  // namespace flash
