// defaultsymbols: writes the default symbol file from a converted sans font.
// Usage: defaultsymbols <out.swt> <sans.fft>. Exit code 0 on success, 1 with a message otherwise.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "FontFileMaker.h"
#include "flash/util/ProcessHeap.h"
#include "flash/util/QEException.h"

int main(int argc, char** argv) {
    flash::keepHeapBetweenMovies();
    if (argc != 3) {
        std::cerr << "usage: defaultsymbols <out.swt> <sans.fft>\n";
        return 1;
    }
    try {
        auto font = FontFileMaker::readFont(argv[2]);
        // Error captions ask the default symbol file for this name.
        font->fontName = "Arial";
        auto movie = FontFileMaker::toMovie({font});
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
        out.close();
        if (!out) {
            std::cerr << "defaultsymbols: cannot write " << argv[1] << '\n';
            std::remove(argv[1]);
            return 1;
        }
        return 0;
    } catch (const flash::QEException& e) {
        std::cerr << "defaultsymbols: " << e.getMessageKey() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "defaultsymbols: " << e.what() << '\n';
    }
    return 1;
}
