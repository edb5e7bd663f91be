#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "flash/api/text/Font.h"

// Makes the system font movie "fontfile.swt": one frame holding three placements, in order a
// sans, a serif and a mono font, each a static text in its font that shows the font's name. The
// generator takes the first font of each placement as its system fonts "_arial", "_timesroman"
// and "_courier", so every font is written whole, with its layout tables.
class FontFileMaker {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // The first font of a converted font file (".fft"); raises Error when it holds none.
    static std::shared_ptr<flash::Font> readFont(const std::string& path);
    // The movie, written through the SWF library's movie objects.
    static std::vector<std::uint8_t> toMovie(const std::vector<std::shared_ptr<flash::Font>>& fonts);
};
