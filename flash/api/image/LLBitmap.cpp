/*
 * Builds lossless bitmap tags in three ways and writes them back out. `parse` reads a tag body's
 * fields and keeps the rest of the body as zlib data. The GIF and PNG routes run their helper,
 * take the compressed colour table and pixels it made, and pass them, with size, format and alpha,
 * to `decoded`. `write` always emits the long tag header, then the same fields in the order
 * `parse` reads them.
 */
#include "flash/api/image/LLBitmap.h"

#include "flash/api/image/GIFHelper.h"
#include "flash/api/image/PNGHelper.h"
#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/IOException.h"
#include "flash/util/QEException.h"

namespace flash {

// The bounds always start at the origin. A missing Rect is made first, so width and height can be
// set in either order.
void LLBitmap::setWidth(int width) {
    if (!bounds) bounds = Rect();
    bounds->setXMin(0);
    bounds->setXMax(width);
}

void LLBitmap::setHeight(int height) {
    if (!bounds) bounds = Rect();
    bounds->setYMin(0);
    bounds->setYMax(height);
}

// The fields are read in tag order: id, format, width, height, then the colour-table byte only for
// format 3.
std::shared_ptr<LLBitmap> LLBitmap::parse(Parser& p) {
    auto bitmap = std::make_shared<LLBitmap>();
    bitmap->setID(p.getUWord());
    bitmap->tagCode = p.getTagCode();
    bitmap->format = p.getUByte();
    int width = p.getUWord();
    int height = p.getUWord();
    bitmap->bounds = Rect(0, 0, width, height);
    if (bitmap->format == FORMAT_COLORMAP8) bitmap->colorTableSize = p.getUByte();
    // Everything after the header fields is kept unread as the zlib data, colour table and pixels
    // together.
    bitmap->zlibData = DataMarker(p.share(p.takeRest()));
    return bitmap;
}

// The tag code comes from `alpha` through setAlpha: 36 with alpha, 20 without.
std::shared_ptr<LLBitmap> LLBitmap::decoded(DataMarker zlib, int width, int height, int format, bool alpha,
                                            int colorTableSize) {
    auto bitmap = std::make_shared<LLBitmap>();
    bitmap->setZLibData(std::move(zlib));
    bitmap->setWidth(width);
    bitmap->setHeight(height);
    bitmap->setFormat(format);
    bitmap->setAlpha(alpha);
    bitmap->setColorTableSize(colorTableSize);
    return bitmap;
}

std::shared_ptr<LLBitmap> LLBitmap::newGIFBitmap(FlashBuffer& fob) {
    GIFHelper gif;
    DataMarker zlib;
    try {
        gif.doRead(fob);
        zlib = gif.getZlibData();
    } catch (const IOException&) {
        // Only I/O failures are rewrapped; the original stays nested inside the QEException.
        throw QEException(std::current_exception(), "errReadingGif");
    }
    return decoded(std::move(zlib), gif.getWidth(), gif.getHeight(), FORMAT_COLORMAP8, gif.isAlpha(),
                   gif.getColorTableSize());
}

std::shared_ptr<LLBitmap> LLBitmap::newPNGBitmap(FlashBuffer& fob) {
    PNGHelper png;
    DataMarker zlib;
    try {
        png.setInputBuffer(fob);
        zlib = png.takeZlibData();
    } catch (const IOException&) {
        throw QEException(std::current_exception(), "errReadingPng");
    }
    // The colour-table byte holds the entry count less one, so a 256-entry palette gives 255.
    return decoded(std::move(zlib), png.getWidth(), png.getHeight(), png.getFormat(), png.hasTransparency(),
                   png.colorsUsed - 1);
}

void LLBitmap::write(FlashOutput& out) {
    // Id (2), format (1), width (2) and height (2) make 7 bytes, plus one for the colour-table
    // byte. The check keeps the header plus data within a signed 32-bit tag length.
    const int head = 7 + (hasColorTableByte() ? 1 : 0);
    if (zlibData.size() > INT32_MAX - head) throwBadValue("bitmap length", zlibData.size());
    out.writeLongTag(tagCode, head + zlibData.size());
    out.writeDefID(*this);
    out.writeByte(format);
    out.writeWord(getWidth());
    out.writeWord(getHeight());
    if (hasColorTableByte()) out.writeByte(colorTableSize);
    zlibData.write(out);
}

}  // namespace flash
