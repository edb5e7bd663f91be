// PNG decoding of 1920x1080 photo-like and flat-colour images, paletted, RGB, RGBA and Adam7
// interlaced RGB, beside libpng and stb_image on the same files in the same run. The files are
// written with libpng here. "x_<peer>" is our speed over the peer's; before timing, our pixels
// are checked against libpng's (colour folded with alpha as the bitmap wants it).
#include <png.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "BenchImages.h"
#include "flash/api/image/PNGHelper.h"

using namespace bench_images;

namespace {

// The first benchmark argument; INTERLACED is RGB data written with Adam7.
enum Kind { PALETTE, RGB, RGBA, INTERLACED };
// Valid only for 0 to 3, the four Kind values.
const char* kindName(int k) {
    static const char* names[] = {"palette", "rgb", "rgba", "interlaced"};
    return names[k];
}
// For example kind 1 and picture 0 give "rgb/photo"; with a prefix it forms the Timer keys that
// peers are looked up by.
std::string caseName(int kind, int picture) {
    return std::string(kindName(kind)) + (picture == 0 ? "/photo" : "/flat");
}

struct File {
    std::vector<uint8_t> bytes;
    int channels = 0;  // of libpng's decoded rows
};

// libpng's write callback appends to the vector given to png_set_write_fn.
void appendData(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// INTERLACED takes the RGB colour type and the plain RGB branch below; only its interlace method
// differs.
File makeFile(int kind, int picture) {
    const Rgb img = picture == 0 ? photo() : flat();
    File f;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &f.bytes, appendData, nullptr);
    const int type = kind == PALETTE ? PNG_COLOR_TYPE_PALETTE : kind == RGBA ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, img.width, img.height, 8, type,
                 kind == INTERLACED ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<uint8_t> pixels;
    if (kind == PALETTE) {
        // Red 3 bits, green 3 bits, blue 2 bits: 256 different colours.
        std::vector<png_color> colours(256);
        for (int i = 0; i < 256; ++i)
            colours[static_cast<size_t>(i)] = {static_cast<png_byte>((i >> 5) * 255 / 7),
                                               static_cast<png_byte>(((i >> 2) & 7) * 255 / 7),
                                               static_cast<png_byte>((i & 3) * 255 / 3)};
        png_set_PLTE(png, info, colours.data(), 256);
        // The same 3-3-2 index as the palette, one byte per pixel.
        for (size_t i = 0; i < img.bytes.size(); i += 3)
            pixels.push_back(
                static_cast<uint8_t>((img.bytes[i] >> 5) << 5 | (img.bytes[i + 1] >> 5) << 2 | img.bytes[i + 2] >> 6));
        f.channels = 1;
    } else if (kind == RGBA) {
        // p counts pixels, so p % 1920 is the column. In the photo, alpha rises from 128 at x 0 to
        // 128+119 = 247 at x 1919; the flat image is opaque in its top 540 rows and fully
        // transparent below.
        for (size_t i = 0, p = 0; i < img.bytes.size(); i += 3, ++p) {
            pixels.insert(pixels.end(), img.bytes.begin() + static_cast<long>(i),
                          img.bytes.begin() + static_cast<long>(i + 3));
            pixels.push_back(static_cast<uint8_t>(picture == 0 ? 128 + (p % 1920) / 16 : ((p / 1920) < 540 ? 255 : 0)));
        }
        f.channels = 4;
    } else {
        pixels = img.bytes;
        f.channels = 3;
    }
    // Rows point into pixels at width*channels bytes apart, for example 5760 for RGB.
    std::vector<png_bytep> rows(static_cast<size_t>(img.height));
    for (int y = 0; y < img.height; ++y)
        rows[static_cast<size_t>(y)] = pixels.data() + static_cast<size_t>(y) * img.width * f.channels;
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return f;
}

// Eight files, one per kind and picture, each built once on first use.
const File& file(int kind, int picture) {
    static File files[4][2];
    File& f = files[kind][picture];
    if (f.bytes.empty()) f = makeFile(kind, picture);
    return f;
}

// at starts at 8 because png_set_sig_bytes(png, 8) below tells libpng the signature was already
// read; the two must agree.
struct Reader {
    const std::vector<uint8_t>* bytes;
    size_t at = 8;
};

// Copies n bytes from the cursor and moves it on.
void readData(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    std::memcpy(out, r->bytes->data() + r->at, n);
    r->at += n;
}

// libpng's rows in the file's own format (palette indices, RGB or RGBA).
std::vector<uint8_t> decodeWithLibpng(const File& f) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Reader r{&f.bytes};
    png_set_read_fn(png, &r, readData);
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    // Makes png_read_image run all seven Adam7 passes and hand back full rows; for a
    // non-interlaced file it changes nothing.
    png_set_interlace_handling(png);
    // Must come before png_get_rowbytes so the stride reflects the settings above.
    png_read_update_info(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    std::vector<uint8_t> pixels(stride * png_get_image_height(png, info));
    std::vector<png_bytep> rows(png_get_image_height(png, info));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

// Reserves 4 bytes per pixel, the widest row our decoder gives. The row index is ignored, so rows
// are stored in the order the callback delivers them.
std::vector<uint8_t> decodeWithVelumo(const File& f) {
    flash::PNGHelper png;
    png.setInputBuffer(std::span<const uint8_t>(f.bytes));
    std::vector<uint8_t> out;
    out.reserve(4 * static_cast<size_t>(kWidth) * kHeight);
    png.forEachRow([&](int, std::span<const uint8_t> row) { out.insert(out.end(), row.begin(), row.end()); });
    return out;
}

// Our pixels are indices (paletted) or alpha, red, green, blue with colour folded as c + a - 255.
bool sameAsLibpng(const File& f, const std::vector<uint8_t>& ours, const std::vector<uint8_t>& theirs) {
    const size_t n = static_cast<size_t>(kWidth) * kHeight;
    // Paletted files are compared index for index.
    if (f.channels == 1) return ours == theirs;
    if (ours.size() != 4 * n || theirs.size() != static_cast<size_t>(f.channels) * n) return false;
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* o = &ours[4 * i];
        const uint8_t* t = &theirs[static_cast<size_t>(f.channels) * i];
        // Files without alpha count as opaque, so folding leaves their colour unchanged. For
        // example a = 128 turns 200 into 200+128-255 = 73 and 100 into 0, not -27.
        const int a = f.channels == 4 ? t[3] : 255;
        if (o[0] != a) return false;
        for (int c = 0; c < 3; ++c)
            if (o[1 + c] != std::max(0, t[c] + a - 255)) return false;
    }
    return true;
}

void Libpng(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0)), picture = static_cast<int>(state.range(1));
    const File& f = file(kind, picture);
    Timer t("libpng/" + caseName(kind, picture));
    for (auto _ : state) benchmark::DoNotOptimize(decodeWithLibpng(f).data());
    t.finish(state);
    state.SetLabel(caseName(kind, picture));
}

// Asking for 0 components keeps the file's own channel count; each image is freed inside the loop.
void StbImage(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0)), picture = static_cast<int>(state.range(1));
    const File& f = file(kind, picture);
    Timer t("stb/" + caseName(kind, picture));
    for (auto _ : state) {
        int w, h, n;
        stbi_uc* p = stbi_load_from_memory(f.bytes.data(), static_cast<int>(f.bytes.size()), &w, &h, &n, 0);
        benchmark::DoNotOptimize(p);
        stbi_image_free(p);
    }
    t.finish(state);
    state.SetLabel(caseName(kind, picture));
}

void Velumo(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0)), picture = static_cast<int>(state.range(1));
    const File& f = file(kind, picture);
    // Both decodes run before the Timer starts, so the check is never timed.
    if (!sameAsLibpng(f, decodeWithVelumo(f), decodeWithLibpng(f))) {
        state.SkipWithError("the pixels differ from libpng's");
        return;
    }
    Timer t("velumo/" + caseName(kind, picture));
    for (auto _ : state) benchmark::DoNotOptimize(decodeWithVelumo(f).data());
    // Libpng and StbImage are registered above Velumo at the end of the file, so both peers' times
    // already exist.
    t.finish(state, {"libpng/" + caseName(kind, picture), "stb/" + caseName(kind, picture)});
    state.SetLabel(caseName(kind, picture));
}

// Eight argument pairs, kind in the outer loop and picture in the inner one.
void cases(benchmark::internal::Benchmark* b) {
    for (int kind = 0; kind < 4; ++kind)
        for (int picture = 0; picture < 2; ++picture) b->Args({kind, picture});
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(Libpng)->Apply(cases);
BENCHMARK(StbImage)->Apply(cases);
BENCHMARK(Velumo)->Apply(cases);
