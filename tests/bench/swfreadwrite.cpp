// Reading and writing back a large movie, beside a memcpy of the same bytes in the same run.
// The movie is synthetic but shaped like the templates: many sprites, each with a shape of
// straight edges, frames of moving placements and action programs, all placed on the main
// timeline; a few JPEG and lossless bitmaps filling shapes, a font with static texts and text
// fields. It is written once by our own writer first, so reading and writing it back must give
// the same bytes.
//
// ReadAndWrite runs rounds of one memcpy and one read (from a stream over the movie's bytes, as
// a file is read) and write back, side by side, and reports the processor-time medians of both:
// "per_memcpy" is how many memcpys of the movie one read and write costs (the figure is
// 1/per_memcpy of memcpy's speed), "faults" the page faults of one read and write. The first
// round's time ("first_ms") and page faults ("first_faults") are given apart; it comes after the
// movie was built and read and written twice, so its memory was mostly used before, unlike a
// program's first movie: that is what FreshProcess measures.
// ReadAndWriteForeign does the same with the movie as built, before our writer wrote it, as
// another tool might write it: its sprites' placements come out in another form.
// FreshProcess starts this program anew for each iteration to read the movie from a file and
// write it once, as a user's first movie after the program starts: "fresh_ms" and
// "fresh_faults" are the processor time and page faults of that read and write, "process_ms"
// and "process_faults" those of the whole process (start, loading the libraries and exit too),
// medians over the iterations (the time column: their mean processor time per process).
// The heap is set up as the programs set it up when they start (flash/util/ProcessHeap.h).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <istream>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

#include "flash/api/FlashFile.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/ProcessHeap.h"
#include "support/JpegMaker.h"
#include "support/MovieBuilder.h"

using namespace velumo_test;

namespace {

// Before the benchmark's own main allocates anything, as the programs' mains do.
[[maybe_unused]] const bool heapSettled = (flash::keepHeapBetweenMovies(), true);

// The program started again by FreshProcess finds the movie's path here.
constexpr const char* kFreshMovie = "VELUMO_BENCH_FRESH_MOVIE";

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Started by FreshProcess: reads and writes the movie once before the benchmarks are set up,
// prints "<processor seconds> <page faults>" and leaves.
[[maybe_unused]] const bool freshRun = [] {
    const char* path = std::getenv(kFreshMovie);
    if (path == nullptr) return false;
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double t0 = processCpuSeconds();
    size_t bytes = 0;
    try {
        auto file = flash::FlashFile::parse(path);
        auto out = file->generate();
        bytes = static_cast<size_t>(out->getSize());
        benchmark::DoNotOptimize(out->getBuf());
        out.reset();
        file.reset();
    } catch (...) {
        std::_Exit(2);
    }
    const double t1 = processCpuSeconds();
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("%.6f %ld %zu\n", t1 - t0, after.ru_minflt - before.ru_minflt, bytes);
    std::fflush(stdout);
    std::_Exit(0);
}();

// DefineShape: one fill (solid, or the bitmap `bitmap` clipped), one line style, a move and
// `edges` straight edges.
Bytes shapeBody(int id, int edges, int bitmap = 0) {
    flash::FlashBuffer b(64);
    b.writeWord(id);
    for (uint8_t v : rect20()) b.writeByte(v);
    b.writeByte(1);  // fill styles
    if (bitmap != 0) {
        b.writeByte(0x41);
        b.writeWord(bitmap);
        b.writeByte(0x00);  // identity matrix
    } else {
        b.writeByte(0x00);
        b.writeByte(0x20);
        b.writeByte(0x40);
        b.writeByte(0x60);
    }
    b.writeByte(1);  // line styles
    b.writeWord(20);
    b.writeByte(0);
    b.writeByte(0);
    b.writeByte(0);
    b.writeBits(1, 4);         // fill bits
    b.writeBits(1, 4);         // line bits
    b.writeBits(0b001101, 6);  // style change: line style, fill style 1, move to
    b.writeBits(8, 5);
    b.writeBits(id % 100, 8);
    b.writeBits(7, 8);
    b.writeBits(1, 1);
    b.writeBits(1, 1);
    for (int e = 0; e < edges; ++e) {
        b.writeBits(0b11, 2);    // straight edge
        b.writeBits(10 - 2, 4);  // 10 bits per delta
        b.writeBits(1, 1);       // general line
        b.writeBits((e * 37) % 400 - 200, 10);
        b.writeBits((e * 53) % 400 - 200, 10);
    }
    b.writeBits(0, 6);  // end
    b.flushBits();
    return b.toBytes();
}

Bytes actionBody(int i) {
    // push "counter", push i, setVariable, play, end
    Bytes a = {0x96, 0x0A, 0x00, 0x00, 'c', 'o', 'u', 'n', 't', 'e', 'r', 0x00, 0x07};
    Bytes n = u32(static_cast<uint32_t>(i));
    a.insert(a.end(), n.begin(), n.end());
    a[1] = 0x0D;  // string then int, 13 bytes
    a.insert(a.end(), {0x1D, 0x06, 0x00});
    return a;
}

// A photo-like picture: gradients with grain, so the JPEG is of a photo's size.
Bytes jpegPicture(int seed) {
    const int w = 640, h = 480;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    uint32_t noise = 2463534242u + static_cast<uint32_t>(seed);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 255 / w + (noise & 15));
            p[1] = static_cast<uint8_t>(y * 255 / h + ((noise >> 4) & 15));
            p[2] = static_cast<uint8_t>((x + y + seed * 40) & 0xFF);
        }
    }
    return makeJpeg(rgb.data(), w, h, 90);
}

// DefineBitsLossless, 32-bit pixels.
Bytes losslessBody(int id, int seed) {
    const int w = 256, h = 256;
    std::vector<uint8_t> argb(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < argb.size(); i += 4) {
        argb[i] = 0xFF;
        argb[i + 1] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(seed));
        argb[i + 2] = static_cast<uint8_t>(i / 1024);
        argb[i + 3] = static_cast<uint8_t>(i / 4 % 251);
    }
    uLongf size = compressBound(static_cast<uLong>(argb.size()));
    Bytes z(size);
    compress2(z.data(), &size, argb.data(), static_cast<uLong>(argb.size()), 6);
    z.resize(size);
    return cat({u16(id), u8(5), u16(w), u16(h), z});
}

constexpr int kGlyphs = 26;

// DefineFont2 "Sans" with 26 glyphs (each a short line) for 'A' to 'Z', no layout.
Bytes fontBody(int id) {
    Bytes glyph = {0x10, 0x00};  // one fill bit, no line bits; end of shape
    Bytes offsets, shapes, codes;
    for (int g = 0; g < kGlyphs; ++g) {
        Bytes o = u16(2 * (kGlyphs + 1) + static_cast<int>(shapes.size()));
        offsets.insert(offsets.end(), o.begin(), o.end());
        shapes.insert(shapes.end(), glyph.begin(), glyph.end());
        codes.push_back(static_cast<uint8_t>('A' + g));
    }
    Bytes codeOffset = u16(2 * (kGlyphs + 1) + static_cast<int>(shapes.size()));
    return cat(
        {u16(id), {0x00, 0x00}, u8(4), Bytes{'S', 'a', 'n', 's'}, u16(kGlyphs), offsets, codeOffset, shapes, codes});
}

// DefineText: one run of glyphs of the font, 5 bits per glyph, 8 per advance.
Bytes textBody(int id, int fontId, const std::string& run) {
    flash::FlashBuffer b(64);
    b.writeWord(id);
    for (uint8_t v : rect20()) b.writeByte(v);
    b.writeByte(0x00);  // identity matrix
    b.writeByte(5);
    b.writeByte(8);
    b.writeByte(0x8C);  // style: font and colour
    b.writeWord(fontId);
    b.writeByte(0x20);
    b.writeByte(0x40);
    b.writeByte(0x60);
    b.writeWord(240);
    b.writeByte(static_cast<int>(run.size()));
    for (char c : run) {
        b.writeBits((c - 'A') % kGlyphs, 5);
        b.writeBits(120, 8);
    }
    b.flushBits();
    b.writeByte(0);
    return b.toBytes();
}

// DefineEditText with font, colour and a first text.
Bytes editTextBody(int id, int fontId, const std::string& variable, const std::string& text) {
    return cat(
        {u16(id), rect20(), {0x85, 0x00}, u16(fontId), u16(240), {0x10, 0x20, 0x30, 0xFF}, strz(variable), strz(text)});
}

Bytes largeMovie(int units) {
    TagList main;
    int id = 0;
    int depth = 0;
    // Pictures, each filling a shape on the main timeline.
    for (int i = 0; i < 6; ++i) {
        const int bitmap = ++id;
        if (i < 4) {
            main.tag(21, cat({u16(bitmap), jpegPicture(i)}));
        } else {
            main.tag(36, losslessBody(bitmap, i));
        }
        const int shape = ++id;
        main.tag(2, shapeBody(shape, 4, bitmap));
        main.place2(shape, ++depth, "picture" + std::to_string(i));
    }
    // Texts in one font.
    const int font = ++id;
    main.tag(48, fontBody(font));
    for (int i = 0; i < 40; ++i) {
        const int text = ++id;
        main.tag(11, textBody(text, font, "VELUMOTEXT" + std::string(1, static_cast<char>('A' + i % 26))));
        main.place2(text, ++depth, "text" + std::to_string(i));
        const int field = ++id;
        main.tag(37, editTextBody(field, font, "message" + std::to_string(i),
                                  "\xe2\x82\xac \xe2\x80\x93 \xe2\x80\x9cx\xe2\x80\x9d \xc3\xa4\xc3\xb6\xc3\xbc"));
        main.place2(field, ++depth, "field" + std::to_string(i));
    }
    main.showFrame();
    for (int u = 0; u < units; ++u) {
        const int shape = ++id;
        const int sprite = ++id;
        main.tag(2, shapeBody(shape, 40));
        TagList inner;
        for (int f = 0; f < 16; ++f) {
            Bytes place = cat({u8(f == 0 ? 0x06 : 0x05), u16(1)});
            if (f == 0) place = cat({place, u16(shape)});
            flash::FlashBuffer m(16);
            m.writeBits(0, 1);
            m.writeBits(0, 1);
            m.writeBits(12, 5);
            m.writeBits(f * 40, 12);
            m.writeBits(u % 1000, 12);
            m.flushBits();
            place = cat({place, m.toBytes()});
            inner.tag(26, place).tag(12, actionBody(f)).showFrame();
        }
        main.sprite(sprite, 16, inner.end());
        main.place2(sprite, ++depth, "clip" + std::to_string(u));
        if (u % 50 == 49) main.showFrame();
    }
    main.showFrame().end();
    return main.movie(units / 50 + 2);
}

// A stream over bytes in memory, as a file's stream gives them: it says how many are left.
class MemoryStream : public std::istream {
public:
    explicit MemoryStream(const Bytes& bytes) : std::istream(&buffer) {
        char* p = reinterpret_cast<char*>(const_cast<uint8_t*>(bytes.data()));
        buffer.over(p, p + bytes.size());
    }

private:
    struct Buffer : std::streambuf {
        void over(char* b, char* e) { setg(b, b, e); }
    } buffer;
};

std::shared_ptr<flash::FlashFile> read(const Bytes& bytes) {
    return flash::FlashFile::parse("bench.swf", std::make_unique<MemoryStream>(bytes));
}

Bytes readAndWrite(const Bytes& bytes) { return read(bytes)->generate()->toBytes(); }

// The movie as built, as our writer writes it, and whether that reads and writes back unchanged.
struct Movies {
    Bytes foreign;
    Bytes bytes;
    bool stable = false;
};

const Movies& movies() {
    static const Movies m = [] {
        Movies r;
        r.foreign = largeMovie(13600);
        r.bytes = readAndWrite(r.foreign);
        r.stable = readAndWrite(r.bytes) == r.bytes;
        return r;
    }();
    return m;
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

long minorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void rounds(benchmark::State& state, const Bytes& swf) {
    Bytes to(swf.size());
    std::vector<double> copies, ours, faults;
    for (auto _ : state) {
        double t0 = cpuSeconds();
        std::memcpy(to.data(), swf.data(), swf.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        double t1 = cpuSeconds();
        const long f0 = minorFaults();
        auto file = read(swf);
        auto out = file->generate();
        benchmark::DoNotOptimize(out->getBuf());
        out.reset();
        file.reset();
        double t2 = cpuSeconds();
        copies.push_back(t1 - t0);
        ours.push_back(t2 - t1);
        faults.push_back(static_cast<double>(minorFaults() - f0));
    }
    const double copy = median(copies), own = median(ours);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(swf.size()));
    state.counters["movie_MB"] = static_cast<double>(swf.size()) / 1e6;
    state.counters["memcpy_ms"] = copy * 1e3;
    state.counters["ours_ms"] = own * 1e3;
    state.counters["per_memcpy"] = copy > 0 ? own / copy : 0;
    state.counters["faults"] = median(faults);
    if (!ours.empty()) {
        state.counters["first_ms"] = ours.front() * 1e3;
        state.counters["first_faults"] = faults.front();
    }
}

void ReadAndWrite(benchmark::State& state) {
    if (!movies().stable) {
        state.SkipWithError("the movie does not read and write back to the same bytes");
        return;
    }
    rounds(state, movies().bytes);
}

void ReadAndWriteForeign(benchmark::State& state) { rounds(state, movies().foreign); }

// This program, started with the movie's path in its environment and its output into a pipe.
struct Child {
    pid_t pid = -1;
    int output = -1;
};

Child startFresh(const std::string& movie) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, kFreshMovie, std::strlen(kFreshMovie)) != 0) env.emplace_back(*e);
    }
    env.push_back(std::string(kFreshMovie) + "=" + movie);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char name[] = "swfreadwrite";
    char* argv[] = {name, nullptr};
    Child c;
    if (posix_spawn(&c.pid, "/proc/self/exe", &actions, nullptr, argv, envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    c.output = fds[0];
    return c;
}

void FreshProcess(benchmark::State& state) {
    if (!movies().stable) {
        state.SkipWithError("the movie does not read and write back to the same bytes");
        return;
    }
    const Bytes& swf = movies().bytes;
    char movie[] = "/tmp/velumo-bench-XXXXXX";
    const int fd = mkstemp(movie);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    std::ofstream(movie, std::ios::binary)
        .write(reinterpret_cast<const char*>(swf.data()), static_cast<std::streamsize>(swf.size()));
    std::vector<double> ms, faults, processMs, processFaults;
    std::string error;
    for (auto _ : state) {
        Child c = startFresh(movie);
        if (c.pid < 0) {
            error = "cannot start the program again";
            break;
        }
        std::string text;
        char buf[256];
        for (ssize_t n; (n = ::read(c.output, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
        close(c.output);
        int status = 0;
        rusage u{};
        wait4(c.pid, &status, 0, &u);
        double seconds = 0;
        long f = 0;
        size_t bytes = 0;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
            std::sscanf(text.c_str(), "%lf %ld %zu", &seconds, &f, &bytes) != 3 || bytes != swf.size()) {
            error = "the started program did not read and write the movie";
            break;
        }
        ms.push_back(seconds * 1e3);
        faults.push_back(static_cast<double>(f));
        processMs.push_back((static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                             static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6) *
                            1e3);
        processFaults.push_back(static_cast<double>(u.ru_minflt));
        state.SetIterationTime(processMs.back() * 1e-3);
    }
    std::remove(movie);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["movie_MB"] = static_cast<double>(swf.size()) / 1e6;
    state.counters["fresh_ms"] = median(ms);
    state.counters["fresh_faults"] = median(faults);
    state.counters["process_ms"] = median(processMs);
    state.counters["process_faults"] = median(processFaults);
}

// The two halves apart, to see where the time goes.
void ReadOnly(benchmark::State& state) {
    const Bytes& swf = movies().bytes;
    for (auto _ : state) benchmark::DoNotOptimize(read(swf));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(swf.size()));
}

void WriteOnly(benchmark::State& state) {
    const Bytes& swf = movies().bytes;
    auto file = read(swf);
    for (auto _ : state) benchmark::DoNotOptimize(file->generate()->getBuf());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(swf.size()));
}

}  // namespace

BENCHMARK(ReadAndWrite)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(ReadAndWriteForeign)->Unit(benchmark::kMillisecond)->Iterations(15);
// Its time column is the started process's processor time; the CPU column only this one's waiting.
BENCHMARK(FreshProcess)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(ReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteOnly)->Unit(benchmark::kMillisecond);
