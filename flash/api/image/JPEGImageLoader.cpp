#include "flash/api/image/JPEGImageLoader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "flash/util/IOException.h"

namespace flash {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the
// one step of the decode that called libjpeg (the functions below with setjmp), whose frames
// hold nothing that needs destroying.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Data that ends early, or runs into a marker, would have libjpeg fill the rest of the image
// with grey: a few hostile bytes could then declare, and make us decode, a huge image. Those
// warnings fail the decode; others (stray bytes between segments) are passed over.
void warn(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    int code = cinfo->err->msg_code;
    if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        (*cinfo->err->format_message)(cinfo, err->message);
        std::longjmp(err->jump, 1);
    }
}

// Progressive streams of very many scans make libjpeg pass over the whole image once per scan.
void checkProgress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > JPEGImageLoader::MAX_SCANS) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans");
        std::longjmp(err->jump, 1);
    }
}

}  // namespace

// Rows decoded ahead of the caller: libjpeg gives a few rows per call, and a strip of them
// spares a call per row while staying in the cache.
struct JPEGImageLoader::Rows::Decoder {
    static constexpr int STRIP = 16;

    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    bool created = false;
    std::unique_ptr<uint8_t[]> strip;
    int stripFirst = 0;  // the image row of the strip's first row
    int stripRows = 0;

    Decoder() {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = errorExit;
        err.pub.emit_message = warn;
        progress.progress_monitor = checkProgress;
    }
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    [[noreturn]] void fail(const char* otherwise) const {
        throw IOException(std::string("Cannot decode JPEG: ") + (err.message[0] ? err.message : otherwise));
    }
};

namespace {

using Decoder = JPEGImageLoader::Rows::Decoder;

enum class Step { ok, failed, tooLarge };

// Each step below is one call into libjpeg between a setjmp and its longjmps.

Step start(Decoder& d, std::span<const uint8_t> jpeg) {
    if (setjmp(d.err.jump)) return Step::failed;
    jpeg_create_decompress(&d.cinfo);
    d.created = true;
    // Progressive images keep all their coefficients; past this libjpeg fails instead of growing.
    d.cinfo.mem->max_memory_to_use = 1L << 29;
    d.cinfo.progress = &d.progress;
    jpeg_mem_src(&d.cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&d.cinfo, TRUE);
    d.cinfo.out_color_space = JCS_RGB;
    if (static_cast<long long>(d.cinfo.image_width) * d.cinfo.image_height > JPEGImageLoader::MAX_PIXELS) {
        return Step::tooLarge;
    }
    jpeg_start_decompress(&d.cinfo);
    return d.cinfo.output_components == 3 ? Step::ok : Step::failed;
}

// Up to `count` rows into `rows`; `got` says how many came.
bool read(Decoder& d, JSAMPROW* rows, int count, int& got) {
    if (setjmp(d.err.jump)) return false;
    got = static_cast<int>(jpeg_read_scanlines(&d.cinfo, rows, static_cast<JDIMENSION>(count)));
    return true;
}

bool finish(Decoder& d) {
    if (setjmp(d.err.jump)) return false;
    jpeg_finish_decompress(&d.cinfo);
    return true;
}

void startOrThrow(Decoder& d, std::span<const uint8_t> jpeg) {
    if (jpeg.empty()) throw IOException("JPEG data is empty");
    const Step step = start(d, jpeg);
    if (step == Step::tooLarge) throw IOException("JPEG image too large");
    if (step == Step::failed) d.fail("no RGB image");
}

}  // namespace

ImageData JPEGImageLoader::load(std::span<const uint8_t> jpeg) {
    Decoder d;
    startOrThrow(d, jpeg);
    ImageData image = ImageData::rgb(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height));
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        JSAMPROW row =
            image.data.data() + static_cast<size_t>(d.cinfo.output_scanline) * static_cast<size_t>(image.bytesPerLine);
        int got = 0;
        if (!read(d, &row, 1, got)) d.fail("no RGB image");
    }
    if (!finish(d)) d.fail("no RGB image");
    return image;
}

JPEGImageLoader::Rows::Rows(std::span<const uint8_t> jpeg) : d(std::make_unique<Decoder>()) {
    startOrThrow(*d, jpeg);
    d->strip.reset(new uint8_t[static_cast<size_t>(Decoder::STRIP) * d->cinfo.output_width * 3]);
}

JPEGImageLoader::Rows::~Rows() = default;

int JPEGImageLoader::Rows::width() const { return static_cast<int>(d->cinfo.output_width); }
int JPEGImageLoader::Rows::height() const { return static_cast<int>(d->cinfo.output_height); }

const uint8_t* JPEGImageLoader::Rows::row(int y) {
    const size_t rowBytes = static_cast<size_t>(d->cinfo.output_width) * 3;
    if (y < d->stripFirst || y >= d->stripFirst + d->stripRows) {
        if (y != static_cast<int>(d->cinfo.output_scanline)) throw IOException("JPEG rows asked for out of order");
        d->stripFirst = y;
        d->stripRows = 0;
        const int want = std::min<int>(Decoder::STRIP, static_cast<int>(d->cinfo.output_height) - y);
        JSAMPROW rows[Decoder::STRIP];
        for (int i = 0; i < want; ++i) rows[i] = d->strip.get() + static_cast<size_t>(i) * rowBytes;
        while (d->stripRows < want) {
            int got = 0;
            if (!read(*d, rows + d->stripRows, want - d->stripRows, got) || got <= 0) d->fail("no RGB image");
            d->stripRows += got;
        }
        if (d->cinfo.output_scanline == d->cinfo.output_height && !finish(*d)) d->fail("no RGB image");
    }
    return d->strip.get() + static_cast<size_t>(y - d->stripFirst) * rowBytes;
}

}  // namespace flash
