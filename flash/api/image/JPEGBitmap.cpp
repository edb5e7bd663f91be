/*
 * Reads, re-encodes and writes JPEG bitmap tags. parse keeps the read bytes and marks them ready
 * to write, while newJPEGBitmap wraps a whole file and leaves it not ready. parseData reads the
 * header once through JPEGHelper::getInfo and leaves the bitmap ready only for type 1 with three
 * components. Otherwise write, or prepareToWrite ahead of it, calls processImage, which streams
 * the decoded rows into JPEGFileFormat2 at the last quality. DefineBits bitmaps look up the shared
 * tables under jpegTablesName, so tables registered after the bitmap is read are not found.
 */
#include "flash/api/image/JPEGBitmap.h"

#include <vector>

#include "flash/api/image/JPEGFileFormat2.h"
#include "flash/api/image/JPEGImageLoader.h"
#include "flash/parser/Parser.h"
#include "flash/util/DepsCollector.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/IOException.h"
#include "flash/util/QEException.h"

namespace flash {

namespace {

// (int)(quality * 50) + 25 in single precision, truncated; the encoder clamps it to 1..100, so
// qualities that no int holds only need to stay out of the conversion.
int qualityFactor(float quality) {
    float f = quality * 50.0f;
    // This check also catches NaN. For example, quality 0.75 gives 37.5, which truncates to 37,
    // and adding 25 gives 62.
    if (!(f > -1.0e6f)) return 1;
    if (f > 1.0e6f) return 100;
    return static_cast<int>(f) + 25;
}

}  // namespace

void JPEGBitmap::JPEGTables::write(FlashOutput& out) {
    out.writeTag(TAG_JPEG_TABLES, data.size());
    data.write(out);
}

std::shared_ptr<JPEGBitmap> JPEGBitmap::newJPEGBitmap(const FlashBuffer& fob) {
    auto bitmap = std::make_shared<JPEGBitmap>();
    bitmap->tagCode = TAG_DEFINE_BITS_JPEG2;
    bitmap->data = DataMarker(fob.getBuf(), 0, fob.getSize());
    return bitmap;
}

std::shared_ptr<JPEGBitmap> JPEGBitmap::parse(Parser& p) {
    auto bitmap = std::make_shared<JPEGBitmap>();
    bitmap->tagCode = p.getTagCode();
    bitmap->setID(p.getUWord());
    bitmap->data = DataMarker(p.share(p.takeRest()));
    bitmap->readyToGen = true;
    if (bitmap->tagCode == TAG_DEFINE_BITS) {
        bitmap->jpegTables = std::dynamic_pointer_cast<JPEGTables>(p.getDefFromLibrary(jpegTablesName));
        if (bitmap->jpegTables) p.setHeight(bitmap.get(), 1);
    }
    return bitmap;
}

void JPEGBitmap::parseJPegTables(Parser& p) {
    auto tables = std::make_shared<JPEGTables>();
    tables->setData(DataMarker(p.share(p.takeRest())));
    tables->setName(jpegTablesName);
    p.addDefToLibrary(jpegTablesName, tables);
}

void JPEGBitmap::parseData() {
    const auto bytes = data.span();
    info = JPEGHelper::getInfo(bytes.data(), 0, data.size());
    if (!info) throw QEException("invlBitmap", std::to_string(getID()));
    bounds = Rect(0, 0, info->width, info->height);
    // This replaces the true that parse set. So a read bitmap whose header is not type 1 with
    // three components is re-encoded when it is written.
    readyToGen = info->type == 1 && info->num_comps == 3;
}

std::optional<Rect> JPEGBitmap::getBounds() {
    if (!bounds) parseData();
    return bounds;
}

void JPEGBitmap::prepareToWrite() {
    getBounds();
    if (!readyToGen) processImage(previousquality);
}

void JPEGBitmap::collectDeps(DepsCollector& dc) {
    if (jpegTables) dc.addDep(jpegTables);
}

void JPEGBitmap::write(FlashOutput& out) {
    if (!readyToGen) processImage(previousquality);
    // The tag length adds the 2-byte ID, so the data length plus 2 must still fit an int.
    if (data.size() > INT32_MAX - 2) throwBadValue("bitmap length", data.size());
    out.writeTag(tagCode, data.size() + 2);
    out.writeDefID(*this);
    data.write(out);
}

void JPEGBitmap::processImage(float quality) {
    std::vector<uint8_t> encoded;
    try {
        // Each decoded row goes straight into the encoder: the picture is never held whole.
        JPEGImageLoader::Rows rows(data.span());
        JPEGFileFormat2 encoder;
        encoder.encoderQFactor = qualityFactor(quality);
        encoded = encoder.unloadIntoBytes(rows);
    } catch (const IOException& e) {
        // The assignments below are reached only on success, so a failure leaves the data and
        // quality unchanged.
        throw QEException(std::current_exception(), "invlJPEG", e.what());
    }
    if (encoded.size() > static_cast<size_t>(INT32_MAX - 2))
        throwBadValue("bitmap length", static_cast<long long>(encoded.size()));
    data = DataMarker(std::move(encoded));
    // Stored so that a later re-encoding from prepareToWrite or write uses the same quality.
    previousquality = quality;
    readyToGen = true;
}

}  // namespace flash
