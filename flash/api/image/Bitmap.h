#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

#include "flash/api/FlashDef.h"
#include "flash/api/TagCode.h"

namespace flash {

class FlashBuffer;
class Instance;
class QEUrl;
class SpillFile;

// A bitmap character: a JPEG (JPEGBitmap) or lossless (LLBitmap) bitmap. Its bounds are its
// size in pixels from (0, 0).
class Bitmap : public FlashDef {
public:
    // The media file a name gives as a data source.
    static std::shared_ptr<Bitmap> newBitmap(std::string_view name);
    // The whole content; "unsupMedia" with the source's name when it is of no known kind.
    static std::shared_ptr<Bitmap> newBitmap(QEUrl& url);
    // By the first bytes: JPEG (FF D8), GIF ("GIF") or PNG (89 "PNG"); null for anything else
    // and for data shorter than four bytes.
    static std::shared_ptr<Bitmap> newBitmap(FlashBuffer& fob);

    int getTag() const override { return tagCode; }
    bool _isConstant() override { return true; }
    // Width and height in pixels; a bitmap without bounds raises QEException.
    int getWidth();
    int getHeight();

    // A placement of a new shape that shows the bitmap at one twip per 1/20 pixel. With scale,
    // the shape is stretched to width x height twips; with center, the bitmap's centre lands on
    // the placement point. Depth and name are left to the caller.
    std::shared_ptr<Instance> newInstance(int width, int height, bool scale, bool center);
    std::shared_ptr<Instance> newInstance() { return newInstance(0, 0, false, false); }

    // Moves the bitmap's data, when it is large and final, into the spill file (see SpillFile);
    // it is read back on demand. False when nothing moved.
    virtual bool spill(SpillFile&) { return false; }

    // Below this, a bitmap's data stays in memory: its file operations would cost more than it.
    static constexpr size_t SPILL_LEAST = 16 * 1024;

    int tagCode = 0;
};

}  // namespace flash
