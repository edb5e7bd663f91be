// Baseline JPEG encoding of a 1920x1080 photo-like and flat-colour image at quality 75 with 2x2
// chroma subsampling, beside libjpeg-turbo and stb_image_write on the same pixels in the same run.
// "x_<peer>" is our speed over the peer's.
#include <cstdio>
#include <jpeglib.h>
#include <stb/stb_image_write.h>

#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "BenchImages.h"
#include "flash/api/image/ImageData.h"
#include "flash/api/image/JPEGFileFormat2.h"

using namespace bench_images;

namespace {

const Rgb& image(int kind) {
    static const Rgb p = photo();
    static const Rgb f = flat();
    return kind == 0 ? p : f;
}
const char* kindName(int kind) { return kind == 0 ? "photo" : "flat"; }

// As a program that encodes many pictures calls the library: one compression object for all of
// them and an output buffer sized once for the largest (the bound TurboJPEG's tjBufSize gives for
// 2x2 subsampling). Left to grow from its 4 KB start, jpeg_mem_dest's buffer doubles and copies
// up to 256 KB for every photo, and glibc maps and returns those blocks each time: about 100 page
// faults per photo, which cost the library half its time on a busy machine and are not its codec.
void LibjpegTurbo(benchmark::State& state) {
    const Rgb& img = image(static_cast<int>(state.range(0)));
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    std::vector<unsigned char> buffer(
        static_cast<size_t>((img.width + 15) / 16 * 16) * static_cast<size_t>((img.height + 15) / 16 * 16) * 3 + 2048);
    Timer t(std::string("libjpeg/") + kindName(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        unsigned char* out = buffer.data();
        unsigned long size = buffer.size();
        jpeg_mem_dest(&c, &out, &size);
        c.image_width = static_cast<JDIMENSION>(img.width);
        c.image_height = static_cast<JDIMENSION>(img.height);
        c.input_components = 3;
        c.in_color_space = JCS_RGB;
        jpeg_set_defaults(&c);
        jpeg_set_quality(&c, 75, TRUE);
        jpeg_start_compress(&c, TRUE);
        while (c.next_scanline < c.image_height) {
            JSAMPROW row =
                const_cast<JSAMPROW>(img.bytes.data() + static_cast<size_t>(c.next_scanline) * img.width * 3);
            jpeg_write_scanlines(&c, &row, 1);
        }
        jpeg_finish_compress(&c);
        benchmark::DoNotOptimize(out);
        // Only if the bound were wrong: the library then wrote into a buffer of its own.
        if (out != buffer.data()) free(out);
    }
    t.finish(state);
    jpeg_destroy_compress(&c);
}

void countBytes(void* context, void*, int size) { *static_cast<size_t*>(context) += static_cast<size_t>(size); }

void StbImageWrite(benchmark::State& state) {
    const Rgb& img = image(static_cast<int>(state.range(0)));
    Timer t(std::string("stb/") + kindName(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        size_t bytes = 0;
        stbi_write_jpg_to_func(countBytes, &bytes, img.width, img.height, 3, img.bytes.data(), 75);
        benchmark::DoNotOptimize(bytes);
    }
    t.finish(state);
}

void Velumo(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const Rgb& img = image(kind);
    flash::ImageData data = flash::ImageData::rgb(img.width, img.height);
    data.data = img.bytes;
    flash::JPEGFileFormat2 encoder;
    encoder.encoderQFactor = 75;
    Timer t(std::string("velumo/") + kindName(kind));
    std::string bytes;
    for (auto _ : state) {
        std::ostringstream out;
        encoder.unloadIntoStream(data, out);
        bytes = out.str();
    }
    // The same figure from two builds shows they wrote the same bytes.
    char crc[32];
    std::snprintf(crc, sizeof crc, "crc32 %08lx",
                  crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    state.SetLabel(crc);
    t.finish(state, {std::string("libjpeg/") + kindName(kind), std::string("stb/") + kindName(kind)});
}

}  // namespace

BENCHMARK(LibjpegTurbo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(StbImageWrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Velumo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
