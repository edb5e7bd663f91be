// A generation from effect data of 64 KB up to 4 MB: a list of 60-character messages in the
// script section and, as in every movie, the whole effect data carried in the frame script's
// constant pool, where both outgrow the pool's 16-bit length. The time per byte (bytes_per_second)
// must stay about the same from the smallest to the largest: generation grows linearly.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "BuildDir.h"
#include "generator/kvgenerate.h"
#include "support/InstallDir.h"
#include "support/MovieBuilder.h"
#include "tools/ascompiler/AsCompiler.h"

using namespace velumo_test;

namespace {

// A template as the effects make them: clips "moviearea" and "variableholder", and a frame script
// whose strings (one constant pool) carry the effect data and the messages, also inside a
// function and a loop.
std::string templateMovie() {
    const std::vector<uint8_t> script = ascompiler::compile(R"(
parameterstorage = "{parameterstorage}";
function messages() { return "{messages}".split("|"); }
list = messages();
shown = 0;
for (i = 0; i < list.length; i++) { if (list[i] != "") shown++; }
)",
                                                            "bench.as");
    TagList one;
    one.showFrame().end();
    TagList tags;
    tags.templateMarker().sprite(1, 1, one).sprite(2, 1, one).place2(1, 1, "moviearea").place2(2, 2, "variableholder");
    tags.tag(12, Bytes(script.begin(), script.end()));
    const Bytes movie = tags.showFrame().end().movie(1, 5);
    return std::string(movie.begin(), movie.end());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string effectData(std::size_t size) {
    std::ostringstream messages;
    for (int i = 0; static_cast<std::size_t>(messages.tellp()) < size / 2; ++i)
        messages << "Message " << i << " of the list, sixty characters long for the ticker.|";
    std::ostringstream d;
    d << "<APPLETINFO>\r\nappletname=demo\r\napplettype=FLASH\r\nappletfilename=bench\r\n</APPLETINFO>\r\n"
      << "<ACTIONSCRIPT>\r\nmessages=" << messages.str() << "\r\n</ACTIONSCRIPT>\r\n"
      << "<GENERATED>\r\nwidth=550\r\nheight=400\r\nmessages=" << messages.str() << "\r\n</GENERATED>\r\n";
    return d.str();
}

void BM_GenerateLargeEffectData(benchmark::State& state) {
    InstallDir system = InstallDir::withShippedMessages();
    system.write("templates/fontfile.swt", readFile(std::string(VELUMO_BUILD_DIR) + "/system/templates/fontfile.swt"));
    system.write("templates/demo.swt", templateMovie());
    system.write("projects/.keep", "");
    const std::string work = system.file("projects") + "/";
    const std::string data = effectData(static_cast<std::size_t>(state.range(0)));

    std::ostringstream sink;
    std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
    for (auto _ : state) {
        kvgenerate g;
        g.initGenerator(system.path().string(), system.file("templates"), work, work, work, data, "");
        benchmark::DoNotOptimize(g.generateFile());
        if (g.log.find("xception") != std::string::npos || g.log.find("rror") != std::string::npos) {
            std::cout.rdbuf(out);
            state.SkipWithError("the generation failed");
            std::cerr << g.log;
            return;
        }
        sink.str({});
    }
    std::cout.rdbuf(out);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_GenerateLargeEffectData)->RangeMultiplier(4)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
