// A whole generation from effect data with 1000 text objects in several fonts: the three system
// fonts and two converted font files from the data folder, three sizes and three alignments,
// then the alphabet widths and the font cutting over everything the texts measured.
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

using namespace velumo_test;

namespace {

// Sets both how many text entries go into the effect data and how many "Added text items" log
// lines an iteration must produce, so both sides change together.
constexpr int kTexts = 1000;

// An unopenable file leaves the stream failed, so the iterator pair yields nothing and the result
// is an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "moviearea" and "variableholder" clips in frame 0; SWF 5.
std::string templateMovie() {
    TagList one;
    one.showFrame().end();
    TagList tags;
    tags.sprite(1, 1, one).sprite(2, 1, one).place2(1, 1, "moviearea").place2(2, 2, "variableholder");
    const Bytes movie = tags.showFrame().end().movie(1, 5);
    return std::string(movie.begin(), movie.end());
}

std::string effectData() {
    std::ostringstream d;
    d << "<APPLETINFO>\r\nappletname=demo\r\napplettype=FLASH\r\nappletfilename=bench\r\n</APPLETINFO>\r\n"
      << "<GENERATED>\r\nwidth=550\r\nheight=400\r\n"
      << "f0=_arial\r\nf0_GS=3\r\nf1=_timesroman\r\nf1_GS=3\r\nf2=_courier\r\nf2_GS=3\r\n"
      << "f3=DejaVuSans.fft\r\nf3_GS=3\r\nf4=DejaVuSerif-Bold.fft\r\nf4_GS=3\r\n"
      << "s0=10\r\ns0_GS=4\r\ns1=14\r\ns1_GS=4\r\ns2=24\r\ns2_GS=4\r\n"
      << "a0=0\r\na0_GS=5\r\na1=1\r\na1_GS=5\r\na2=2\r\na2_GS=5\r\n";
    // The font is i % 5 but the alignment is (i / 5) % 3, so each run of fifteen texts pairs every
    // font with every alignment. For example, i = 7 gets f2, s1, a1, and its second line ends in
    // 55433 % 1000 = 433.
    for (int i = 0; i < kTexts; ++i) {
        d << "text" << i << "=Item " << i << " of the menu|Second line, with some words " << (i * 7919) % 1000
          << "\r\ntext" << i << "_GS=2;f" << i % 5 << ";s" << i % 3 << ";a" << (i / 5) % 3 << "\r\n";
    }
    d << "widths_GS=14;f0;s0\r\ncut_GS=22\r\n</GENERATED>\r\n";
    return d.str();
}

void BM_GenerateThousandTexts(benchmark::State& state) {
    // All files and the data are prepared once, outside the timed loop, so only the generation
    // itself is measured.
    InstallDir system = InstallDir::withShippedMessages();
    const std::string build = VELUMO_BUILD_DIR;
    system.write("templates/fontfile.swt", readFile(build + "/system/templates/fontfile.swt"));
    system.write("templates/demo.swt", templateMovie());
    for (const char* font : {"DejaVuSans.fft", "DejaVuSerif-Bold.fft"})
        system.write("projects/" + std::string(font), readFile(build + "/system/fonts/" + font));
    const std::string work = system.file("projects") + "/";
    const std::string data = effectData();

    // The passes print one line per descriptor; keep them out of the report.
    std::ostringstream sink;
    // The old buffer is kept so cout can be restored both on the error path and after the loop.
    std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
    std::size_t bytes = 0;
    for (auto _ : state) {
        kvgenerate g;
        g.initGenerator(system.path().string(), system.file("templates"), work, work, work, data, "");
        benchmark::DoNotOptimize(g.generateFile());
        std::size_t made = 0;
        // Counts the matches; ++at moves past each match start so the next search finds the
        // following line.
        for (std::size_t at = 0; (at = g.log.find("log : Added text items to ", at)) != std::string::npos; ++at) ++made;
        // cout is restored before skipping so the failing log reaches stderr and not the sink.
        if (made != kTexts || g.log.find("exception") != std::string::npos) {
            std::cout.rdbuf(out);
            state.SkipWithError("the generation failed");
            std::cerr << g.log;
            return;
        }
        // Emptied each iteration so the captured output does not grow across iterations.
        sink.str({});
        // Only the last iteration's movie size survives, and it is reported as the movie_bytes
        // counter.
        bytes = std::filesystem::file_size(work + "bench.swf");
    }
    std::cout.rdbuf(out);
    state.counters["movie_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GenerateThousandTexts)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
