#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace flash::zlib {

// The complete RFC 1950 stream of the bytes at the given level (Z_DEFAULT_COMPRESSION is -1).
std::vector<uint8_t> compress(std::span<const uint8_t> bytes, int level);

// Inflates one RFC 1950 stream, stopping once maxOut bytes are out so that hostile data cannot
// grow without bound. Bytes after the stream's end are ignored. A corrupt stream raises
// IOException; a stream that ends early gives what it held.
std::vector<uint8_t> inflate(std::span<const uint8_t> bytes, size_t maxOut);

}  // namespace flash::zlib
