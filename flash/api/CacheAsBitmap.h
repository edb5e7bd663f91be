#pragma once

#include <memory>

#include "flash/api/FlashObject.h"
#include "flash/api/TagCode.h"

namespace flash {

class Parser;

// Asks players that cache a clip as a picture to do so for the object at a depth: a PlaceObject3
// (tag 70) that modifies that depth with only its cache flag. Version 5 players skip the tag and
// draw the object as before; later ones draw it once and reuse the picture while it only moves.
class CacheAsBitmap : public FlashObject {
public:
    explicit CacheAsBitmap(int depth, int cache = 1) : depth(depth), cache(cache) {}

    int getTag() const override { return TAG_PLACE_OBJECT3; }
    bool _isConstant() override { return true; }
    void write(FlashOutput& fob) override;

    // Tag 70 of this form alone (short header, five bytes); null for any other, with the
    // parser's cursor where it was.
    static std::shared_ptr<CacheAsBitmap> parse(Parser& p);

    int depth;
    int cache;  // the flag's byte: 1 caches
};

}  // namespace flash
