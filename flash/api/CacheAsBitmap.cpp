/*
 * Writes and recognizes the one PlaceObject3 layout that sets only the cache flag at a depth: a
 * move flag byte, a flag byte with only the cache bit, the depth word, and the cache byte.
 */
#include "flash/api/CacheAsBitmap.h"

#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"

namespace flash {

namespace {

constexpr int kMove = 0x01;          // first flag byte: modifies the object at the depth
constexpr int kHasCacheFlag = 0x04;  // second flag byte
// 1 + 1 flag bytes, 2 depth bytes, 1 cache byte.
constexpr int kLength = 5;

}  // namespace

void CacheAsBitmap::write(FlashOutput& fob) {
    fob.writeTag(TAG_PLACE_OBJECT3, kLength);
    fob.writeByte(kMove);
    fob.writeByte(kHasCacheFlag);
    fob.writeWord(depth);
    fob.writeByte(cache);
}

std::shared_ptr<CacheAsBitmap> CacheAsBitmap::parse(Parser& p) {
    // Any other length, or a long header, means the tag carries more than the cache flag.
    if (p.isLongTag() || p.bytesLeft() != kLength) return nullptr;
    const int at = p.getPos();
    // The flag bytes are peeked with getByteAt, so a rejected tag leaves the cursor untouched.
    // Only after both flags match does setPos step past them.
    if ((p.getByteAt(at) & 0xFF) != kMove || (p.getByteAt(at + 1) & 0xFF) != kHasCacheFlag) return nullptr;
    p.setPos(at + 2);
    const int depth = p.getUWord();
    const int cache = p.getUByte();
    return std::make_shared<CacheAsBitmap>(depth, cache);
}

}  // namespace flash
