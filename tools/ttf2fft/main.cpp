// ttf2fft: converts the TrueType font named by its one argument into a converted font file
// (base name + ".fft") in the current folder. Exit code 0 on success, 1 with a message on
// standard error otherwise. The characters the font lacks are named on standard output.
#include <fstream>
#include <iostream>

#include "TtfConverter.h"
#include "flash/util/ProcessHeap.h"
#include "flash/util/QEException.h"

int main(int argc, char** argv) {
    flash::keepHeapBetweenMovies();
    if (argc != 2) {
        std::cerr << "usage: ttf2fft <font.ttf>\n";
        return 1;
    }
    try {
        std::vector<std::string> missing;
        auto movie = TtfConverter::toMovie(TtfConverter::readFont(argv[1], &missing));
        // A text that uses such a character shows a blank in its place: the user should know.
        if (!missing.empty()) {
            std::cout << "ttf2fft: " << argv[1] << " has no glyph for " << missing.size() << " character"
                      << (missing.size() == 1 ? "" : "s") << " of the code page, which will show as blanks:";
            for (const std::string& m : missing) std::cout << ' ' << m;
            std::cout << '\n';
        }
        std::string name = TtfConverter::outputName(argv[1]);
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
        out.close();
        if (!out) {
            std::cerr << "ttf2fft: cannot write " << name << '\n';
            std::remove(name.c_str());
            return 1;
        }
        return 0;
    } catch (const flash::QEException& e) {
        std::cerr << "ttf2fft: " << argv[1] << ": " << e.getMessageKey() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "ttf2fft: " << e.what() << '\n';
    }
    return 1;
}
