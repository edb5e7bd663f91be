#include "flash/api/image/LLBitmap.h"

#include "flash/api/image/GIFHelper.h"
#include "flash/api/image/PNGHelper.h"
#include "flash/parser/Parser.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/IOException.h"
#include "flash/util/QEException.h"

namespace flash {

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

std::shared_ptr<LLBitmap> LLBitmap::parse(Parser& p) {
    auto bitmap = std::make_shared<LLBitmap>();
    bitmap->setID(p.getUWord());
    bitmap->tagCode = p.getTagCode();
    bitmap->format = p.getUByte();
    int width = p.getUWord();
    int height = p.getUWord();
    bitmap->bounds = Rect(0, 0, width, height);
    if (bitmap->format == FORMAT_COLORMAP8) bitmap->colorTableSize = p.getUByte();
    int end = p.getTagEndPos();
    if (p.getPos() > end) throwReadPastEnd(p.getTagDataPos(), p.getPos() - p.getTagDataPos(), end - p.getTagDataPos());
    bitmap->zlibData = DataMarker(p.getBuf(), p.getPos(), end);
    return bitmap;
}

std::shared_ptr<LLBitmap> LLBitmap::newGIFBitmap(FlashBuffer& fob) {
    GIFHelper gif;
    auto bitmap = std::make_shared<LLBitmap>();
    try {
        gif.doRead(fob);
        bitmap->setZLibData(gif.getZlibData());
    } catch (const IOException&) {
        throw QEException(std::current_exception(), "errReadingGif");
    }
    bitmap->setWidth(gif.getWidth());
    bitmap->setHeight(gif.getHeight());
    bitmap->setFormat(FORMAT_COLORMAP8);
    bitmap->setAlpha(gif.isAlpha());
    bitmap->setColorTableSize(gif.getColorTableSize());
    return bitmap;
}

std::shared_ptr<LLBitmap> LLBitmap::newPNGBitmap(FlashBuffer& fob) {
    PNGHelper png;
    auto bitmap = std::make_shared<LLBitmap>();
    try {
        png.setInputBuffer(fob);
        bitmap->setZLibData(png.getZlibData());
    } catch (const IOException&) {
        throw QEException(std::current_exception(), "errReadingPng");
    }
    bitmap->setWidth(png.getWidth());
    bitmap->setHeight(png.getHeight());
    bitmap->setFormat(png.getFormat());
    bitmap->setAlpha(png.hasTransparency());
    bitmap->setColorTableSize(png.colorsUsed - 1);
    return bitmap;
}

void LLBitmap::write(FlashOutput& out) {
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
