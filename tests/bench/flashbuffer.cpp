// The buffer's hot paths against memcpy: a 10 MB movie is read and written through FlashBuffer
// byte by byte, word by word and bit by bit, so these must stay within a small factor of a copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "flash/util/FlashBuffer.h"

namespace {

constexpr int kSize = 10 << 20;

void BM_Memcpy(benchmark::State& state) {
    std::vector<uint8_t> a(kSize, 7), b(kSize);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), kSize);
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_Memcpy);

// The same into fresh memory each time, as a movie writer gets it: page faults included.
void BM_MemcpyFresh(benchmark::State& state) {
    std::vector<uint8_t> a(kSize, 7);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> b(new uint8_t[kSize]);
        std::memcpy(b.get(), a.data(), kSize);
        benchmark::DoNotOptimize(b.get());
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_MemcpyFresh);

void BM_WriteArray(benchmark::State& state) {
    std::vector<uint8_t> a(kSize, 7);
    for (auto _ : state) {
        flash::FlashBuffer out(0);
        for (int i = 0; i < kSize; i += 4096) out.writeArray(a.data(), i, 4096);
        benchmark::DoNotOptimize(out.getBuf());
    }
    state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_WriteArray);

void BM_WriteReadWords(benchmark::State& state) {
    for (auto _ : state) {
        flash::FlashBuffer out(0);
        for (int i = 0; i < kSize / 8; ++i) {
            out.writeWord(i);
            out.writeByte(i);
            out.writeByte(i >> 8);
            out.writeDWord(i);
        }
        flash::FlashBuffer in = std::move(out);
        in.setPos(0);
        int sum = 0;
        for (int i = 0; i < kSize / 8; ++i) sum += in.getUWord() + in.getUByte() + in.getUByte() + in.getUDWord();
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kSize * 2);
}
BENCHMARK(BM_WriteReadWords);

void BM_WriteReadBits(benchmark::State& state) {
    for (auto _ : state) {
        flash::FlashBuffer out(0);
        for (int i = 0; i < kSize / 4; ++i) out.writeBits(i, 13 + (i & 15));  // about 4 bytes per call
        out.flushBits();
        flash::FlashBuffer in = std::move(out);
        in.setPos(0);
        int sum = 0;
        for (int i = 0; i < kSize / 4; ++i) sum += in.getBits(13 + (i & 15));
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kSize * 2);
}
BENCHMARK(BM_WriteReadBits);

}  // namespace
