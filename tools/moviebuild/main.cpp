// moviebuild: compiles a movie description into a version 5 movie.
// Usage: moviebuild [--depfile <file> <target>] <description> <out.swt> <fonts folder> [<include folder>...].
// Bitmaps and scripts are named relative to the description's folder; font files are looked up in
// the fonts folder; a script's #include files in its own folder, then in the include folders in
// order. With --depfile, the #include files read are written to <file> as a make rule for <target>.
// Exit code 0 on success, 1 with "file:line:column: message" on standard error otherwise.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string_view>
#include <vector>

#include "MovieDescription.h"
#include "flash/util/ProcessHeap.h"
#include "tools/Depfile.h"
#include "tools/ascompiler/AsCompiler.h"

int main(int argc, char** argv) {
    flash::keepHeapBetweenMovies();
    const auto [depfile, deptarget] = buildtools::takeDepfileOption(argc, argv);
    if (argc < 4) {
        std::cerr << "usage: moviebuild [--depfile <file> <target>] <description> <out.swt> <fonts folder> "
                     "[<include folder>...]\n";
        return 1;
    }
    const std::string in = argv[1];
    const std::string out = argv[2];
    std::ifstream file(in, std::ios::binary);
    if (!file) {
        std::cerr << in << ": cannot read the description\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    moviedesc::Options options;
    options.baseDir = std::filesystem::path(in).parent_path().string();
    options.fontDir = argv[3];
    ascompiler::Options scriptOptions;
    for (int i = 4; i < argc; ++i) scriptOptions.includeDirs.emplace_back(argv[i]);
    std::vector<std::filesystem::path> included;
    if (!depfile.empty()) scriptOptions.included = &included;
    options.compileScript = [&scriptOptions](std::string_view source, const std::string& name) {
        return ascompiler::compile(source, name, scriptOptions);
    };
    try {
        const auto movie = moviedesc::compile(text, in, options);
        std::ofstream o(out, std::ios::binary | std::ios::trunc);
        o.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
        o.close();
        if (!o) {
            std::cerr << out << ": cannot write the movie\n";
            std::remove(out.c_str());
            return 1;
        }
        if (!depfile.empty() && !buildtools::writeDepfile(depfile, deptarget, included)) {
            std::cerr << depfile << ": cannot write the dependency file\n";
            std::remove(out.c_str());
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
    }
    std::remove(out.c_str());
    return 1;
}
