#include "flash/api/image/JPEGImageLoader.h"

#include <csetjmp>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

#include "flash/util/IOException.h"

namespace flash {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
// decode, whose frame holds nothing that needs destroying.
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

enum class Step { ok, failed, tooLarge };

// The whole decode between one setjmp and its longjmps. `image` is only filled once the header
// has been read and the size accepted; it outlives the jumps.
Step decode(jpeg_decompress_struct& cinfo, ErrorManager& err, std::span<const uint8_t> jpeg, ImageData& image) {
    if (setjmp(err.jump)) return Step::failed;
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    if (static_cast<long long>(cinfo.image_width) * cinfo.image_height > JPEGImageLoader::MAX_PIXELS) {
        return Step::tooLarge;
    }
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) return Step::failed;
    image = ImageData::rgb(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row =
            image.data.data() + static_cast<size_t>(cinfo.output_scanline) * static_cast<size_t>(image.bytesPerLine);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return Step::ok;
}

}  // namespace

ImageData JPEGImageLoader::load(std::span<const uint8_t> jpeg) {
    if (jpeg.empty()) throw IOException("JPEG data is empty");
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = warn;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = checkProgress;
    ImageData image;
    // jpeg_create_decompress may itself fail (out of memory) and jump.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        throw IOException(std::string("Cannot decode JPEG: ") + err.message);
    }
    jpeg_create_decompress(&cinfo);
    // Progressive images keep all their coefficients; past this libjpeg fails instead of growing.
    cinfo.mem->max_memory_to_use = 1L << 29;
    cinfo.progress = &progress;
    Step step = Step::failed;
    try {
        step = decode(cinfo, err, jpeg, image);
    } catch (...) {
        jpeg_destroy_decompress(&cinfo);
        throw;
    }
    jpeg_destroy_decompress(&cinfo);
    if (step == Step::tooLarge) throw IOException("JPEG image too large");
    if (step == Step::failed) {
        throw IOException(std::string("Cannot decode JPEG: ") + (err.message[0] ? err.message : "no RGB image"));
    }
    return image;
}

}  // namespace flash
