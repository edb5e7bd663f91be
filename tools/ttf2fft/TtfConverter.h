#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "flash/api/text/Font.h"

// Turns a TrueType font into the font of a converted font file (".fft"): an SWF movie holding one
// DefineFont2 with every character of the movies' code page (Windows-1252) that the font draws,
// each under its byte in that code page, quadratic outlines as curved edges in the 1024-unit em,
// advances, ascent, descent, leading, glyph bounds and kerning pairs.
class TtfConverter {
public:
    struct Error : std::runtime_error {
        using std::runtime_error::runtime_error;
    };

    // The font's tables; raises Error for a file FreeType cannot read as an outline font. Each
    // character the font has no glyph for is added to `missing` (when given) as its byte and
    // Unicode code, such as "0x80 (U+20AC)".
    static std::shared_ptr<flash::Font> readFont(const std::string& path, std::vector<std::string>* missing = nullptr);
    // A movie of one frame holding the font, written by the SWF library's font writer.
    static std::vector<std::uint8_t> toMovie(const std::shared_ptr<flash::Font>& font);
    // The converted file's name for a font path: its base name with the extension ".fft".
    static std::string outputName(const std::string& path);
};
