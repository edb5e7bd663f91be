// GIF decoding of 1920x1080 photo-like and flat-colour images with 256-colour tables, beside
// giflib on the same files in the same run; the files are written with giflib here.
// "x_giflib" is our speed over giflib's; before timing, our indices are checked against giflib's.
#include <gif_lib.h>

#include <cstring>
#include <string>
#include <vector>

#include "BenchImages.h"
#include "flash/api/image/GIFHelper.h"

using namespace bench_images;

namespace {

// Picture 0 is the photo and any other value is the flat image; the same name goes into both the
// label and the Timer key, so Velumo's peer name matches the one Giflib recorded.
const char* pictureName(int picture) { return picture == 0 ? "photo" : "flat"; }

// giflib's output callback: UserData is the byte vector handed to EGifOpen, and returning n tells
// giflib every byte was taken.
int appendData(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// Each pixel is cut to a 3-3-2 index that the table below turns back into a colour. For example
// (200, 100, 50) gives 6<<5 | 3<<2 | 0 = 204, and entry 204 is (6*255/7, 3*255/7, 0) = (218, 109,
// 0).
std::vector<uint8_t> makeFile(int picture) {
    const Rgb img = picture == 0 ? photo() : flat();
    std::vector<uint8_t> bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, appendData, &error);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {static_cast<GifByteType>((i >> 5) * 255 / 7), static_cast<GifByteType>(((i >> 2) & 7) * 255 / 7),
                      static_cast<GifByteType>((i & 3) * 255 / 3)};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    EGifSetGifVersion(gif, true);
    // Colour resolution 8 and background index 0, with the 256-entry table as the global map.
    EGifPutScreenDesc(gif, img.width, img.height, 8, 0, map);
    // One image covering the whole screen, not interlaced and without a local map, so the global
    // table applies.
    EGifPutImageDesc(gif, 0, 0, img.width, img.height, false, nullptr);
    std::vector<GifPixelType> row(static_cast<size_t>(img.width));
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const uint8_t* p = img.bytes.data() + (static_cast<size_t>(y) * img.width + x) * 3;
            row[static_cast<size_t>(x)] = static_cast<GifPixelType>((p[0] >> 5) << 5 | (p[1] >> 5) << 2 | p[2] >> 6);
        }
        EGifPutLine(gif, row.data(), img.width);
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return bytes;
}

// Each file is built on first use and kept for the rest of the run, so both benchmarks decode the
// same bytes and the encoding time stays outside every timer.
const std::vector<uint8_t>& file(int picture) {
    static std::vector<uint8_t> files[2];
    if (files[picture].empty()) files[picture] = makeFile(picture);
    return files[picture];
}

// The read cursor for giflib's input callback; it starts at byte 0, because giflib reads the
// header itself.
struct Source {
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

// Clamps the request to the bytes left, so a read near the end returns fewer than asked and never
// copies past the vector.
int readData(GifFileType* gif, GifByteType* out, int n) {
    auto* s = static_cast<Source*>(gif->UserData);
    n = static_cast<int>(std::min<size_t>(static_cast<size_t>(n), s->bytes->size() - s->at));
    std::memcpy(out, s->bytes->data() + s->at, static_cast<size_t>(n));
    s->at += static_cast<size_t>(n);
    return n;
}

// DGifSlurp reads the whole file, and the result is the first image's Width*Height indices. On a
// failed open or decode it stays empty, which can never equal our pixels, so Velumo skips.
std::vector<uint8_t> decodeWithGiflib(const std::vector<uint8_t>& bytes) {
    Source s{&bytes};
    int error = 0;
    GifFileType* gif = DGifOpen(&s, readData, &error);
    std::vector<uint8_t> pixels;
    if (gif && DGifSlurp(gif) == GIF_OK && gif->ImageCount > 0) {
        const SavedImage& image = gif->SavedImages[0];
        pixels.assign(image.RasterBits, image.RasterBits + image.ImageDesc.Width * image.ImageDesc.Height);
    }
    DGifCloseFile(gif, &error);
    return pixels;
}

// Registered before Velumo below, so this time per iteration is already in the map when Velumo's
// Timer asks for its peer.
void Giflib(benchmark::State& state) {
    const int picture = static_cast<int>(state.range(0));
    const auto& bytes = file(picture);
    Timer t(std::string("giflib/") + pictureName(picture));
    for (auto _ : state) benchmark::DoNotOptimize(decodeWithGiflib(bytes).data());
    t.finish(state);
    state.SetLabel(pictureName(picture));
}

void Velumo(benchmark::State& state) {
    const int picture = static_cast<int>(state.range(0));
    const auto& bytes = file(picture);
    {
        flash::GIFHelper gif;
        gif.doRead(std::span<const uint8_t>(bytes));
        // The check runs before the Timer starts, so neither decode counts in the timing.
        if (gif.getPixels() != decodeWithGiflib(bytes)) {
            state.SkipWithError("the indices differ from giflib's");
            return;
        }
    }
    Timer t(std::string("velumo/") + pictureName(picture));
    for (auto _ : state) {
        flash::GIFHelper gif;
        gif.doRead(std::span<const uint8_t>(bytes));
        benchmark::DoNotOptimize(gif.getPixels().data());
    }
    // The peer name must be spelt exactly as Giflib built it, or finish skips the ratio.
    t.finish(state, {std::string("giflib/") + pictureName(picture)});
    state.SetLabel(pictureName(picture));
}

}  // namespace

// Argument 0 is the photo and 1 the flat image.
BENCHMARK(Giflib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Velumo)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
