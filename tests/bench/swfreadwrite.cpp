// Reading and writing back a large movie, beside a memcpy of the same bytes in the same run.
// The movie is synthetic but shaped like the templates: many sprites, each with a shape of
// straight edges, frames of moving placements and action programs, all placed on the main
// timeline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "flash/api/FlashFile.h"
#include "flash/util/FlashOutput.h"
#include "support/MovieBuilder.h"

using namespace velumo_test;

namespace {

// DefineShape: one fill, one line style, a move and `edges` straight edges.
Bytes shapeBody(int id, int edges) {
    flash::FlashBuffer b(64);
    b.writeWord(id);
    for (uint8_t v : rect20()) b.writeByte(v);
    b.writeByte(1);  // fill styles
    b.writeByte(0x00);
    b.writeByte(0x20);
    b.writeByte(0x40);
    b.writeByte(0x60);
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

Bytes largeMovie(int units) {
    TagList main;
    for (int u = 0; u < units; ++u) {
        int shape = 2 * u + 1;
        int sprite = 2 * u + 2;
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
        main.place2(sprite, u + 1, "clip" + std::to_string(u));
        if (u % 50 == 49) main.showFrame();
    }
    main.showFrame().end();
    return main.movie(units / 50 + 1);
}

const Bytes& movie() {
    static const Bytes bytes = largeMovie(14000);
    return bytes;
}

void ReadAndWrite(benchmark::State& state) {
    const Bytes& swf = movie();
    flash::FlashBuffer in{Bytes(swf)};
    for (auto _ : state) {
        auto file = flash::FlashFile::parse("bench.swf", in);
        auto out = file->generate();
        benchmark::DoNotOptimize(out->getBuf());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(swf.size()));
    state.counters["movie_MB"] = static_cast<double>(swf.size()) / 1e6;
}

// The two halves apart, to see where the time goes.
void ReadOnly(benchmark::State& state) {
    const Bytes& swf = movie();
    flash::FlashBuffer in{Bytes(swf)};
    for (auto _ : state) benchmark::DoNotOptimize(flash::FlashFile::parse("bench.swf", in));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(swf.size()));
}

void WriteOnly(benchmark::State& state) {
    const Bytes& swf = movie();
    auto file = flash::FlashFile::parse("bench.swf", flash::FlashBuffer{Bytes(swf)});
    for (auto _ : state) benchmark::DoNotOptimize(file->generate()->getBuf());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(swf.size()));
}

void Memcpy(benchmark::State& state) {
    const Bytes& swf = movie();
    Bytes to(swf.size());
    for (auto _ : state) {
        std::memcpy(to.data(), swf.data(), swf.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(swf.size()));
}

}  // namespace

BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteOnly)->Unit(benchmark::kMillisecond);
