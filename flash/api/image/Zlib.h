#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace flash::zlib {

// The complete RFC 1950 stream of the bytes at the given level (Z_DEFAULT_COMPRESSION is -1).
std::vector<uint8_t> compress(std::span<const uint8_t> bytes, int level);

// The same from the whole input at once, by libdeflate at its level of the same name (0 to 12):
// several times faster than zlib for a stream of about the same size. The bytes are not zlib's,
// the data they inflate to is.
std::vector<uint8_t> compressWhole(std::span<const uint8_t> bytes, int level);

// Builds one RFC 1950 stream from bytes handed over piece by piece, so that a large input never
// has to exist whole; the stream equals compress() of the pieces joined.
class Compressor {
public:
    // `expected`, when known, is the size of all the input: the output buffer is made big enough
    // for it at once.
    explicit Compressor(int level, size_t expected = 0);
    ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    void add(std::span<const uint8_t> bytes);
    // Adds the last bytes, ends the stream and gives it; the compressor is done afterwards.
    std::vector<uint8_t> finish(std::span<const uint8_t> last = {});

private:
    void run(std::span<const uint8_t> bytes, bool last);
    struct State;
    State* state_;
    std::vector<uint8_t> out_;
    size_t produced_ = 0;
};

// Inflates one whole RFC 1950 stream at once by libdeflate, several times faster than zlib: true
// when it fills `out` exactly, checksum checked. False for anything else (a corrupt, short or
// longer stream), with `out` left undefined; the caller then takes zlib's road, which names the
// fault and keeps what a stream ending early holds.
bool inflateWhole(std::span<const uint8_t> stream, std::span<uint8_t> out);

// Inflates one RFC 1950 stream, stopping once maxOut bytes are out so that hostile data cannot
// grow without bound. Bytes after the stream's end are ignored. A corrupt stream raises
// IOException; a stream that ends early gives what it held.
std::vector<uint8_t> inflate(std::span<const uint8_t> bytes, size_t maxOut);

}  // namespace flash::zlib
