#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "flash/api/text/Font.h"

// Turns a TrueType font into the font of a converted font file (".fft"): an SWF movie holding one
// DefineFont2 with every Latin-1 character the font draws, quadratic outlines as curved edges in
// the 1024-unit em, advances, ascent, descent, leading, glyph bounds and kerning pairs.
class TtfConverter {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // The font's tables; raises Error for a file FreeType cannot read as an outline font.
    static std::shared_ptr<flash::Font> readFont(const std::string& path);
    // A movie of one frame holding the font, written by the SWF library's font writer.
    static std::vector<std::uint8_t> toMovie(const std::shared_ptr<flash::Font>& font);
    // The converted file's name for a font path: its base name with the extension ".fft".
    static std::string outputName(const std::string& path);
};
