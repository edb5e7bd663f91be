#pragma once

#include <memory>
#include <optional>

#include "flash/api/Rect.h"
#include "flash/api/image/Bitmap.h"
#include "flash/parser/UnparsedTag.h"

namespace flash {

class FlashBuffer;
class Parser;

// A lossless bitmap: DefineBitsLossless (20, colours without alpha) or DefineBitsLossless2 (36,
// with alpha). The colour table and pixels stay zlib-compressed exactly as in the tag or as the
// GIF and PNG decoders made them; nothing here inflates them.
class LLBitmap : public Bitmap {
public:
    static constexpr int FORMAT_COLORMAP8 = 3;
    static constexpr int FORMAT_RGB15 = 4;
    static constexpr int FORMAT_RGB32 = 5;

    // Tags 20 and 36, the tag header already read. A format-3 body is taken to hold its
    // colour-table byte.
    static std::shared_ptr<LLBitmap> parse(Parser& p);
    // Decoder failures become QEException "errReadingGif" / "errReadingPng" with the I/O error
    // nested.
    static std::shared_ptr<LLBitmap> newGIFBitmap(FlashBuffer& fob);
    static std::shared_ptr<LLBitmap> newPNGBitmap(FlashBuffer& fob);

    void setZLibData(DataMarker d) { zlibData = std::move(d); }
    void setFormat(int f) { format = f; }
    void setColorTableSize(int n) { colorTableSize = n; }
    void setAlpha(bool alpha) { tagCode = alpha ? TAG_DEFINE_BITS_LOSSLESS2 : TAG_DEFINE_BITS_LOSSLESS; }
    void setWidth(int width);
    void setHeight(int height);

    const DataMarker& getZLibData() const { return zlibData; }
    int getFormat() const { return format; }
    int getColorTableSize() const { return colorTableSize; }

    std::optional<Rect> getBounds() override { return bounds; }
    // Always with the long tag header.
    void write(FlashOutput& out) override;
    bool spill(SpillFile& file) override { return zlibData.spill(file, SPILL_LEAST); }

private:
    static std::shared_ptr<LLBitmap> decoded(DataMarker zlib, int width, int height, int format, bool alpha,
                                             int colorTableSize);
    bool hasColorTableByte() const { return format == FORMAT_COLORMAP8 && colorTableSize >= 0; }

    DataMarker zlibData;
    std::optional<Rect> bounds;
    int format = 0;
    int colorTableSize = 0;
};

}  // namespace flash
