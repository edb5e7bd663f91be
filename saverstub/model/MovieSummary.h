#pragma once
// What the player stand-in needs from a movie file: its frame size and rate, its frame count
// and its background colour. Reads the SWF header and its tags up to the first frame, of an
// uncompressed movie or of a compressed one (whose head is inflated first; the first 64 KB of a
// file hold it); every other byte sequence gives an invalid summary, never an error, and the
// player shows no movie for it.

#include <cstdint>
#include <string_view>

namespace saverstub {

struct MovieSummary {
    bool valid = false;
    int version = 0;
    int width = 0;   // pixels
    int height = 0;  // pixels
    double frameRate = 0;
    int frameCount = 0;
    bool hasBackground = false;
    std::uint32_t background = 0xFFFFFF;  // 0xRRGGBB
};

MovieSummary readMovieSummary(std::string_view swf);

}  // namespace saverstub
