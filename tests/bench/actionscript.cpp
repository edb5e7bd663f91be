// The ActionScript compiler on a large body of code: every snippet of its tests, fifty times over
// (about as much script as forty effects hold), which must compile well under a second.
#include <benchmark/benchmark.h>

#include "tools/ascompiler/AsCompiler.h"
#include "tools/ascompiler/AsSnippets.h"

namespace {

std::vector<std::string> scripts() {
    std::vector<std::string> out;
    for (auto& s : as_snippets::snippets()) {
        if (std::string(s.name) == "include") continue;  // needs its files
        out.push_back(s.source);
        out.insert(out.end(), s.frames.begin(), s.frames.end());
    }
    return out;
}

void BM_CompileSnippetsFiftyTimes(benchmark::State& state) {
    auto list = scripts();
    size_t bytes = 0;
    for (auto& s : list) bytes += s.size();
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i)
            for (auto& s : list) benchmark::DoNotOptimize(ascompiler::compile(s, "bench.as"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 50 * bytes));
    state.counters["sources"] = static_cast<double>(50 * list.size());
}
BENCHMARK(BM_CompileSnippetsFiftyTimes)->Unit(benchmark::kMillisecond);

}  // namespace
