// ascompile in.as -o out.bin [-I dir]...: writes the action records of one ActionScript file.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "flash/util/ProcessHeap.h"
#include "tools/ascompiler/AsCompiler.h"

// Arguments may come in any order. "-o" and "-I" take the next argument, and "-Idir" takes the
// folder joined to the flag. The first argument without a leading "-" is the input. Any other
// argument, a second input, or a final "-o" or "-I" with nothing after it prints the usage and
// exits with 2.
int main(int argc, char** argv) {
    flash::keepHeapBetweenMovies();
    std::filesystem::path input, output;
    ascompiler::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (a == "-I" && i + 1 < argc)
            options.includeDirs.emplace_back(argv[++i]);
        else if (a.starts_with("-I") && a.size() > 2)
            options.includeDirs.emplace_back(a.substr(2));
        else if (!a.starts_with("-") && input.empty())
            input = a;
        else {
            std::cerr << "usage: ascompile in.as -o out.bin [-I dir]...\n";
            return 2;
        }
    }
    if (input.empty() || output.empty()) {
        std::cerr << "usage: ascompile in.as -o out.bin [-I dir]...\n";
        return 2;
    }
    try {
        // compileFile reports failure by throwing CompileError, which is caught below and gives
        // exit code 1. The output is opened only after compilation has succeeded, so a failed
        // compile leaves any earlier output file untouched.
        auto bytes = ascompiler::compileFile(input, options);
        std::ofstream out(output, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Checking the stream after close covers a failed open, a failed write and a failed final
        // flush in one test. A partly written file is left in place.
        if (!out) {
            std::cerr << output.string() << ": cannot write the file\n";
            return 1;
        }
    } catch (const ascompiler::CompileError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
