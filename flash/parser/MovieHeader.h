#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "flash/api/Rect.h"

namespace flash {

class FlashBuffer;
class FlashOutput;

// The header of a movie file, read and written in one place: the signature ("FWS", or "CWS" for
// a movie whose bytes after the first eight are zlib-compressed), the version, the file length
// it declares (of the uncompressed movie), then the frame size, the frame rate and the frame
// count, where the main timeline begins. Reading checks nothing beyond the bytes being there:
// each reader decides what it refuses.
struct MovieHeader {
    static constexpr int kFixedSize = 8;  // signature, version, file length
    // With the largest frame size record (17 bytes), the rate and the count.
    static constexpr int kMaxSize = kFixedSize + 17 + 4;

    bool compressed = false;
    int version = 0;
    uint32_t fileLength = 0;
    Rect frameSize;
    int frameRate = 0;  // frames per second, 8.8 fixed point
    int frameCount = 0;
    int timelineStart = 0;  // where the frame count stands, in the uncompressed bytes

    // The fixed part of the first kFixedSize bytes; nullopt for fewer bytes or another signature.
    static std::optional<MovieHeader> readFixed(std::span<const uint8_t> movie);
    // The frame size, rate and count of the uncompressed bytes, from the buffer's position (just
    // after the fixed part); "readPastEnd" when they are cut short.
    void readFrame(FlashBuffer& plain);
    // The whole header of uncompressed bytes (of a compressed movie: its inflatedHead); nullopt
    // for another signature or a header cut short.
    static std::optional<MovieHeader> read(std::span<const uint8_t> plain);

    // A compressed movie's first bytes (at most `head`) as the uncompressed movie begins: the
    // fixed part with "FWS", then what inflates of the rest; a stream cut short or damaged gives
    // what inflated before the fault.
    static std::vector<uint8_t> inflatedHead(std::span<const uint8_t> movie, size_t head);

    // Starts an uncompressed movie: signature, version, room for the file length, frame size and
    // rate; the output's version becomes the movie's (later records are written by it). The
    // main timeline follows, with its frame count.
    static void write(FlashOutput& fob, int version, const Rect& frameSize, int frameRate);
    // Sets the file length once the whole movie is written.
    static void finish(FlashOutput& fob);
};

}  // namespace flash
