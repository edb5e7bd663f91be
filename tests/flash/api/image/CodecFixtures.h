/*
 * Helpers shared by the codec tests: readFixture loads a fixture file whole and throws if it
 * cannot be opened, sample and paletteEntry compute the index or sample value and the palette
 * colour a fixture is expected to hold, and inflateAll inflates the zlib data a helper produces so
 * it can be compared with those expectations.
 */
#pragma once

// Shared by the image codec tests: the fixture files written by tests/data/codecs/make_images.py
// and the pixel pattern they follow.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "flash/parser/UnparsedTag.h"

namespace codecs {

inline std::vector<uint8_t> readFixture(const std::string& name) {
    std::ifstream in(std::string(VELUMO_TEST_DATA_DIR) + "/codecs/" + name, std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pattern of make_images.py.
inline int sample(int x, int y, int c, int levels) { return (x * 5 + y * 3 + c * 7 + x * y) % levels; }

inline std::array<uint8_t, 3> paletteEntry(int i) {
    return {static_cast<uint8_t>((i * 53) % 256), static_cast<uint8_t>((i * 101 + 17) % 256),
            static_cast<uint8_t>((i * 197 + 41) % 256)};
}

inline std::vector<uint8_t> inflateAll(const flash::DataMarker& m) {
    const auto in = m.span();
    // Starts at 64 KiB and quadruples the buffer each time uncompress reports Z_BUF_ERROR; any
    // other failure throws.
    std::vector<uint8_t> out(1 << 16);
    for (;;) {
        uLongf n = out.size();
        int rc = uncompress(out.data(), &n, in.data(), in.size());
        if (rc == Z_OK) {
            out.resize(n);
            return out;
        }
        if (rc != Z_BUF_ERROR) throw std::runtime_error("not a zlib stream");
        out.resize(out.size() * 4);
    }
}

}  // namespace codecs
