// fontfile: writes the system font movie from three converted fonts (sans, serif, mono).
// Usage: fontfile <out.swt> <sans.fft> <serif.fft> <mono.fft>. Exit code 0 on success, 1 with a
// message on standard error otherwise.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "FontFileMaker.h"
#include "flash/util/ProcessHeap.h"
#include "flash/util/QEException.h"

int main(int argc, char** argv) {
    flash::keepHeapBetweenMovies();
    if (argc != 5) {
        std::cerr << "usage: fontfile <out.swt> <sans.fft> <serif.fft> <mono.fft>\n";
        return 1;
    }
    try {
        std::vector<std::shared_ptr<flash::Font>> fonts;
        for (int i = 2; i < 5; ++i) fonts.push_back(FontFileMaker::readFont(argv[i]));
        auto movie = FontFileMaker::toMovie(fonts);
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));
        out.close();
        if (!out) {
            std::cerr << "fontfile: cannot write " << argv[1] << '\n';
            std::remove(argv[1]);
            return 1;
        }
        return 0;
    } catch (const flash::QEException& e) {
        std::cerr << "fontfile: " << e.getMessageKey() << '\n';
    } catch (const std::exception& e) {
        std::cerr << "fontfile: " << e.what() << '\n';
    }
    return 1;
}
