// The images and the peer bookkeeping the image codec benchmarks share.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace bench_images {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// Red, green and blue bytes per pixel, rows without padding.
struct Rgb {
    int width = kWidth;
    int height = kHeight;
    std::vector<uint8_t> bytes;
};

inline uint32_t nextRandom(uint32_t& s) {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

// Smooth gradients and soft shapes with sensor-like noise: every block has detail, as a photo's.
inline Rgb photo() {
    Rgb img;
    img.bytes.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    uint32_t seed = 2463534242u;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int dx = x - 700, dy = y - 500;
            int ring = ((dx * dx + dy * dy) >> 9) & 255;
            int noise = static_cast<int>(nextRandom(seed) % 17) - 8;
            int r = (x * 255 / kWidth + ring / 4 + noise);
            int g = (y * 255 / kHeight + ((x / 7 + y / 11) & 63) + noise);
            int b = (255 - ring / 2 + ((x ^ y) & 15) + noise);
            uint8_t* p = img.bytes.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
            p[0] = static_cast<uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
            p[1] = static_cast<uint8_t>(g < 0 ? 0 : g > 255 ? 255 : g);
            p[2] = static_cast<uint8_t>(b < 0 ? 0 : b > 255 ? 255 : b);
        }
    }
    return img;
}

// Large areas of one colour (a chart or a logo): rectangles and bands from a 12-colour set.
inline Rgb flat() {
    static const uint8_t colours[12][3] = {{255, 255, 255}, {0, 0, 0},     {200, 30, 40}, {20, 120, 200},
                                           {250, 200, 0},   {40, 160, 60}, {90, 90, 90},  {240, 240, 230},
                                           {120, 40, 160},  {0, 180, 180}, {255, 140, 0}, {30, 30, 80}};
    Rgb img;
    img.bytes.resize(static_cast<size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            int c = 0;
            if (y > 100 && y < 980 && x > 80 && x < 1840) c = 7;
            if ((x / 160 + y / 120) % 5 == 0 && y > 200) c = 2 + (x / 160) % 4;
            if (y > 900 && y < 940) c = 1;
            if (x > 1500 && y < 300) c = 8 + (y / 75) % 4;
            uint8_t* p = img.bytes.data() + (static_cast<size_t>(y) * kWidth + x) * 3;
            p[0] = colours[c][0];
            p[1] = colours[c][1];
            p[2] = colours[c][2];
        }
    }
    return img;
}

// Processor and elapsed time per iteration of each benchmark run so far, so a later benchmark can
// report its speed as a ratio to a peer's from the same run (register the peers first).
struct PerIteration {
    double cpu = 0;
    double wall = 0;
};

inline std::map<std::string, PerIteration>& secondsPerIteration() {
    static std::map<std::string, PerIteration> m;
    return m;
}

class Timer {
public:
    explicit Timer(std::string name)
        : name_(std::move(name)), cpu_(cpuSeconds()), faults_(minorFaults()), wall_(std::chrono::steady_clock::now()) {}
    // Records the time per iteration and, for each peer already measured, "x_<peer>": how many
    // times less processor time than that peer's this benchmark took (below 1: more). On a shared
    // machine the elapsed time also counts the waits for a core, which other programs' load
    // decides, so its ratio "xwall_<peer>" comes second. "faults" are the page faults per
    // iteration: memory handed back to the system and taken again costs a fault every 4 KB.
    void finish(benchmark::State& state, const std::vector<std::string>& peers = {}) {
        const double n = static_cast<double>(state.iterations());
        PerIteration per;
        per.cpu = (cpuSeconds() - cpu_) / n;
        per.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count() / n;
        state.counters["faults"] = static_cast<double>(minorFaults() - faults_) / n;
        secondsPerIteration()[name_] = per;
        for (const auto& p : peers) {
            auto it = secondsPerIteration().find(p);
            if (it == secondsPerIteration().end()) continue;
            state.counters["x_" + p] = it->second.cpu / per.cpu;
            state.counters["xwall_" + p] = it->second.wall / per.wall;
        }
        state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
    }

private:
    static double cpuSeconds() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    static long minorFaults() {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return u.ru_minflt;
    }

    std::string name_;
    double cpu_;
    long faults_;
    std::chrono::steady_clock::time_point wall_;
};

}  // namespace bench_images
