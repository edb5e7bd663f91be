// The ActionScript compiler on a large body of code: every snippet of its tests, fifty times over
// (about as much script as forty effects hold), and the ActionScript files of the shipped effects;
// each must compile well under a second.
#include <benchmark/benchmark.h>

#include <filesystem>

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

void BM_CompileEffectSources(benchmark::State& state) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (auto it =
             std::filesystem::recursive_directory_iterator(std::filesystem::path(VELUMO_SOURCE_DIR) / "effects", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".as") files.push_back(it->path());
    if (files.empty()) {
        state.SkipWithError("no ActionScript files under effects/");
        return;
    }
    for (auto _ : state)
        for (auto& f : files) benchmark::DoNotOptimize(ascompiler::compileFile(f));
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_CompileEffectSources)->Unit(benchmark::kMillisecond);

}  // namespace
