/*
 * Creates bitmap characters from a name, a URL or raw bytes by checking the file signature. It
 * also builds placements that show a bitmap as a rectangle shape. Width and height come from the
 * bitmap's bounds, which must exist.
 */
#include "flash/api/image/Bitmap.h"

#include "flash/api/Instance.h"
#include "flash/api/image/JPEGBitmap.h"
#include "flash/api/image/LLBitmap.h"
#include "flash/api/shape/FillStyle.h"
#include "flash/api/shape/Shape.h"
#include "flash/url/QEUrl.h"
#include "flash/util/FlashBuffer.h"
#include "flash/util/Int32.h"
#include "flash/util/QEException.h"
#include "flash/util/Util.h"

namespace flash {

std::shared_ptr<Bitmap> Bitmap::newBitmap(std::string_view name) {
    auto url = QEUrl::newUrl(name);
    if (!url) throw QEException("unsupMedia", std::string(name));
    return newBitmap(*url);
}

std::shared_ptr<Bitmap> Bitmap::newBitmap(QEUrl& url) {
    FlashBuffer fob = Util::readUrl(url);
    auto bitmap = newBitmap(fob);
    if (!bitmap) throw QEException("unsupMedia", url.getName());
    return bitmap;
}

std::shared_ptr<Bitmap> Bitmap::newBitmap(FlashBuffer& fob) {
    // Resetting the position lets the chosen decoder read from the start. The length check comes
    // first because the signature test looks at up to four bytes.
    fob.setPos(0);
    if (fob.getSize() < 4) return nullptr;
    const uint8_t* b = fob.getBuf();
    if (b[0] == 0xFF && b[1] == 0xD8) return JPEGBitmap::newJPEGBitmap(fob);
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return LLBitmap::newGIFBitmap(fob);
    if (b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return LLBitmap::newPNGBitmap(fob);
    return nullptr;
}

namespace {

Rect boundsOf(Bitmap& bitmap) {
    auto bounds = bitmap.getBounds();
    if (!bounds) throw QEException("invlBitmap", std::to_string(bitmap.getID()));
    return *bounds;
}

}  // namespace

int Bitmap::getWidth() { return boundsOf(*this).getWidth(); }

int Bitmap::getHeight() { return boundsOf(*this).getHeight(); }

std::shared_ptr<Instance> Bitmap::newInstance(int width, int height, bool scale, bool center) {
    // Pixels to twips with the format's 32-bit wrap: SWF coordinates cannot hold more anyway.
    const int32_t w = toTwips(getWidth());
    const int32_t h = toTwips(getHeight());
    auto shape = std::make_shared<Shape>();
    // One side of the outline has no fill (style 0) and the other takes the clipped bitmap fill.
    shape->setFillStyle0(0);
    shape->setFillStyle1(FillStyle::newClippedBitmap(shared_from_this()));
    shape->rectangle(0, 0, w, h);
    shape->setBounds(Rect(0, 0, w, h));

    Matrix m;
    // For example, a 100-pixel-wide bitmap gives w = 2000 twips, and a width of 4000 then scales
    // by 2.0.
    if (scale) m.scale(static_cast<double>(width) / w, static_cast<double>(height) / h);
    // Centring shifts by half the scaled size: with w = 2000 and scale 2.0 the shift is -2000.
    // Without scale the factor is 1, so the shift is -w/2.
    if (center) m.translate(-(w * m.getScaleX()) / 2, -(h * m.getScaleY()) / 2);
    auto instance = std::make_shared<Instance>();
    instance->def = shape;
    instance->matrix = m;
    return instance;
}

}  // namespace flash
