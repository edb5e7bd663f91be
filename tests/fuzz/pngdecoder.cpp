// PNG files come with effects that users exchange: any bytes must decode into a lossless bitmap
// or fail with the decoder's IOException, within bounded time and memory, and what is decoded
// must be as long as its size and format say.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "flash/api/image/PNGHelper.h"
#include "flash/util/IOException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    flash::PNGHelper png;
    png.setInputBuffer(std::span<const std::uint8_t>(data, size));
    flash::DataMarker z;
    try {
        z = png.getZlibData();
    } catch (const flash::IOException&) {
        return 0;
    }
    const std::size_t w = static_cast<std::size_t>(png.getWidth());
    const std::size_t h = static_cast<std::size_t>(png.getHeight());
    std::size_t expected = 4 * w * h;
    if (png.getFormat() == 3) {
        if (png.colorsUsed < 1 || png.colorsUsed > 256) __builtin_trap();
        expected = static_cast<std::size_t>(png.colorsUsed) * (png.hasTransparency() ? 4 : 3) + (w + 3) / 4 * 4 * h;
    }
    std::vector<std::uint8_t> raw(expected + 1);
    uLongf n = raw.size();
    if (uncompress(raw.data(), &n, z.span().data(), z.span().size()) != Z_OK || n != expected) __builtin_trap();
    return 0;
}
