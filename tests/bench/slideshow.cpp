// A slide show of 100 photos of 1920 x 1080 (one series of numbered images), generated from JPEG
// files and from PNG files, against the least a one-core program must do with the same files:
// libjpeg-turbo decoding and encoding each photo again, libpng decoding each photo and zlib
// compressing its pixels at the level lossless bitmaps use. "x_peer_cpu" and "x_peer_wall" are
// our speed over the peer's in processor time (all threads) and in elapsed time; "peak_MB" is the
// process's highest resident memory while the case ran (the photos' files made beforehand).
// A JPEG photo is encoded twice on its way into the movie (once when loaded, once more from that
// encoding when the placement reads its size), so the JPEG show is also measured against
// libjpeg-turbo doing both rounds, decode and encode each, at its fastest exact settings:
// "x_floor_cpu" and "x_floor_wall". Last, one photo's pixels at the compression levels worth
// weighing for lossless bitmaps. The heap is set up as velumo sets it up when it starts.
#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BuildDir.h"
#include "BenchImages.h"
#include "flash/api/image/PNGHelper.h"
#include "flash/api/image/Zlib.h"
#include "flash/util/ProcessHeap.h"
#include "generator/kvgenerate.h"
#include "support/InstallDir.h"
#include "support/JpegMaker.h"
#include "support/MovieBuilder.h"

using namespace velumo_test;

namespace {

constexpr int kPhotos = 100;

// Before the benchmark's own main allocates anything, as velumo's main does.
[[maybe_unused]] const bool heapSettled = (flash::keepHeapBetweenMovies(), true);

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Photo i: the benchmark photo turned by i * 37 columns, so that no two files are alike.
std::vector<uint8_t> photoPixels(const bench_images::Rgb& base, int i) {
    const size_t row = static_cast<size_t>(base.width) * 3;
    const size_t shift = static_cast<size_t>(i * 37 % base.width) * 3;
    std::vector<uint8_t> out(base.bytes.size());
    for (int y = 0; y < base.height; ++y) {
        const uint8_t* src = base.bytes.data() + static_cast<size_t>(y) * row;
        uint8_t* dst = out.data() + static_cast<size_t>(y) * row;
        std::copy(src + shift, src + row, dst);
        std::copy(src, src + shift, dst + row - shift);
    }
    return out;
}

// The same pixels our loader decodes: the accurate integer IDCT and smooth chroma upsampling are
// libjpeg's defaults, and its faster choices give other pixels. Into `rgb`, whose storage a
// careful one-core program keeps from picture to picture.
void decodeJpeg(const uint8_t* file, size_t size, std::vector<uint8_t>& rgb, int& width, int& height) {
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file, static_cast<unsigned long>(size));
    jpeg_read_header(&d, TRUE);
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    width = static_cast<int>(d.output_width);
    height = static_cast<int>(d.output_height);
    rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    while (d.output_scanline < d.output_height) {
        JSAMPROW r = rgb.data() + static_cast<size_t>(d.output_scanline) * static_cast<size_t>(width) * 3;
        jpeg_read_scanlines(&d, &r, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
}

std::vector<uint8_t> decodeJpeg(const std::string& file, int& width, int& height) {
    std::vector<uint8_t> rgb;
    decodeJpeg(reinterpret_cast<const uint8_t*>(file.data()), file.size(), rgb, width, height);
    return rgb;
}

void appendData(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

std::vector<uint8_t> encodePng(const uint8_t* rgb, int width, int height) {
    std::vector<uint8_t> bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &bytes, appendData, nullptr);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[static_cast<size_t>(y)] =
            const_cast<uint8_t*>(rgb) + static_cast<size_t>(y) * static_cast<size_t>(width) * 3;
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

struct PngReader {
    const std::string& file;
    size_t at = 0;
};

void readData(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
    if (r->at + n > r->file.size()) png_error(png, "short file");
    std::memcpy(out, r->file.data() + r->at, n);
    r->at += n;
}

// The pixels as lossless bitmaps hold them: four bytes each, alpha first.
std::vector<uint8_t> decodePng(const std::string& file) {
    PngReader r{file};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &r, readData);
    png_read_info(png, info);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_BEFORE);
    png_read_update_info(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    const size_t height = png_get_image_height(png, info);
    std::vector<uint8_t> pixels(stride * height);
    std::vector<png_bytep> rows(height);
    for (size_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * stride;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

// The photos as files in the project folder of a fresh install folder, made once.
struct Show {
    InstallDir system = InstallDir::withShippedMessages();
    std::vector<std::string> jpegs;
    std::vector<std::string> pngs;

    Show() {
        const std::string build = VELUMO_BUILD_DIR;
        system.write("templates/fontfile.swt", readFile(build + "/system/templates/fontfile.swt"));
        system.write("templates/demo.swt", templateMovie());
        const bench_images::Rgb base = bench_images::photo();
        for (int i = 0; i < kPhotos; ++i) {
            const std::vector<uint8_t> rgb = photoPixels(base, i);
            const std::string n = std::to_string(i);
            write("photo" + n + ".jpg", makeJpeg(rgb.data(), base.width, base.height, 90));
            write("photo" + n + ".png", encodePng(rgb.data(), base.width, base.height));
            jpegs.push_back("photo" + n + ".jpg");
            pngs.push_back("photo" + n + ".png");
        }
    }
    std::string folder() const { return system.file("projects") + "/"; }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) {
        system.write("projects/" + name, std::string(bytes.begin(), bytes.end()));
    }

    // "moviearea" and "variableholder" clips in frame 0; SWF 5.
    static std::string templateMovie() {
        TagList one;
        one.showFrame().end();
        TagList tags;
        tags.sprite(1, 1, one).sprite(2, 1, one).place2(1, 1, "moviearea").place2(2, 2, "variableholder");
        const Bytes movie = tags.showFrame().end().movie(1, 5);
        return std::string(movie.begin(), movie.end());
    }
};

Show& show() {
    static Show s;
    return s;
}

// The process's highest resident memory since the last reset, from the kernel's count.
double peakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return 0;
}

// Starts the count of the highest resident memory again from what the process holds now.
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Times {
    double cpu = 0;
    double wall = 0;
};

std::map<std::string, Times>& peers() {
    static std::map<std::string, Times> m;
    return m;
}

// Runs the body once per iteration and keeps the processor and elapsed time per iteration.
template <class Body>
Times measure(benchmark::State& state, Body body) {
    resetPeak();
    const std::clock_t c0 = std::clock();
    const auto w0 = std::chrono::steady_clock::now();
    for (auto _ : state) body();
    Times t;
    const double n = static_cast<double>(state.iterations());
    t.cpu = static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC / n;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count() / n;
    state.counters["cpu_s"] = t.cpu;
    state.counters["wall_s"] = t.wall;
    state.counters["peak_MB"] = peakMegabytes();
    return t;
}

void BM_PeerPngShow(benchmark::State& state) {
    Show& s = show();
    peers()["png"] = measure(state, [&] {
        for (const std::string& name : s.pngs) {
            const std::vector<uint8_t> pixels = decodePng(readFile(s.folder() + name));
            uLongf size = compressBound(static_cast<uLong>(pixels.size()));
            std::vector<uint8_t> out(size);
            compress2(out.data(), &size, pixels.data(), static_cast<uLong>(pixels.size()), flash::PNGHelper::LEVEL);
            benchmark::DoNotOptimize(size);
        }
    });
}

void BM_PeerJpegShow(benchmark::State& state) {
    Show& s = show();
    peers()["jpeg"] = measure(state, [&] {
        for (const std::string& name : s.jpegs) {
            int width = 0, height = 0;
            const std::vector<uint8_t> rgb = decodeJpeg(readFile(s.folder() + name), width, height);
            benchmark::DoNotOptimize(makeJpeg(rgb.data(), width, height, 65));
        }
    });
}

// Both rounds a photo takes: decoded and encoded at the show's quality factor (65, with 2 x 2
// chroma subsampling as ours), then that encoding decoded and encoded again.
void BM_PeerJpegShowTwice(benchmark::State& state) {
    Show& s = show();
    std::vector<uint8_t> rgb;
    peers()["jpeg twice"] = measure(state, [&] {
        for (const std::string& name : s.jpegs) {
            int width = 0, height = 0;
            const std::string file = readFile(s.folder() + name);
            decodeJpeg(reinterpret_cast<const uint8_t*>(file.data()), file.size(), rgb, width, height);
            const std::vector<uint8_t> first = makeJpeg(rgb.data(), width, height, 65);
            decodeJpeg(first.data(), first.size(), rgb, width, height);
            benchmark::DoNotOptimize(makeJpeg(rgb.data(), width, height, 65));
        }
    });
}

void generateShow(benchmark::State& state, const std::vector<std::string>& files, const std::string& peer,
                  const std::string& floor = "") {
    Show& s = show();
    std::string data =
        "<APPLETINFO>\r\nappletname=demo\r\napplettype=FLASH\r\nappletfilename=show\r\n</APPLETINFO>\r\n"
        "<GENERATED>\r\nwidth=1920\r\nheight=1080\r\nq=20\r\nq_GS=12\r\n";
    for (size_t i = 0; i < files.size(); ++i) data += "pic" + std::to_string(i) + "=" + files[i] + "\r\n";
    data += "pic_GS=1;q;moviearea;1\r\n</GENERATED>\r\n";
    const std::string work = s.folder();

    // The passes print one line per descriptor; keep them out of the report.
    std::ostringstream sink;
    std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
    bool failed = false;
    const Times t = measure(state, [&] {
        kvgenerate g;
        g.initGenerator(s.system.path().string(), s.system.file("templates"), work, work, work, data, "");
        benchmark::DoNotOptimize(g.generateFile());
        failed = failed || g.log.find("Error loading image") != std::string::npos;
        sink.str({});
    });
    std::cout.rdbuf(out);
    if (failed) state.SkipWithError("a photo did not load");
    state.counters["movie_MB"] = static_cast<double>(std::filesystem::file_size(work + "show.swf")) / 1e6;
    if (auto it = peers().find(peer); it != peers().end()) {
        state.counters["x_peer_cpu"] = it->second.cpu / t.cpu;
        state.counters["x_peer_wall"] = it->second.wall / t.wall;
    }
    if (auto it = peers().find(floor); it != peers().end()) {
        state.counters["x_floor_cpu"] = it->second.cpu / t.cpu;
        state.counters["x_floor_wall"] = it->second.wall / t.wall;
    }
}

void BM_PngShow(benchmark::State& state) { generateShow(state, show().pngs, "png"); }

// One photo's pixels as a lossless bitmap holds them, compressed at the level of the argument:
// "MB" its size, "x_level9_size" that size over level 9's, "cpu_s" the processor time per photo.
void BM_LosslessLevel(benchmark::State& state) {
    const bench_images::Rgb base = bench_images::photo();
    const std::vector<uint8_t> rgb = photoPixels(base, 1);
    std::vector<uint8_t> argb;
    argb.reserve(rgb.size() / 3 * 4);
    for (size_t i = 0; i < rgb.size(); i += 3) argb.insert(argb.end(), {255, rgb[i], rgb[i + 1], rgb[i + 2]});
    const int level = static_cast<int>(state.range(0));
    size_t size = 0;
    measure(state, [&] { size = flash::zlib::compressWhole(argb, level).size(); });
    state.counters["MB"] = static_cast<double>(size) / 1e6;
    state.counters["x_level9_size"] =
        static_cast<double>(size) / static_cast<double>(flash::zlib::compressWhole(argb, 9).size());
}
void BM_JpegShow(benchmark::State& state) { generateShow(state, show().jpegs, "jpeg", "jpeg twice"); }

BENCHMARK(BM_PeerPngShow)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PngShow)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PeerJpegShow)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PeerJpegShowTwice)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_JpegShow)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LosslessLevel)->Arg(6)->Arg(9)->Arg(12)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
