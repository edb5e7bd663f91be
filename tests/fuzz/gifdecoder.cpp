// GIF files come with effects that users exchange: any bytes must decode into a colour-mapped
// bitmap or fail with the decoder's IOException, within bounded time and memory, and every
// decoded index must lie inside the colour table that is written with it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "flash/api/image/GIFHelper.h"
#include "flash/util/IOException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    flash::GIFHelper gif;
    try {
        gif.doRead(std::span<const std::uint8_t>(data, size));
        flash::DataMarker z = gif.getZlibData();
        if (z.size() == 0) __builtin_trap();
    } catch (const flash::IOException&) {
        return 0;
    }
    if (gif.getPixels().size() != static_cast<std::size_t>(gif.getWidth()) * static_cast<std::size_t>(gif.getHeight()))
        __builtin_trap();
    for (std::uint8_t index : gif.getPixels()) {
        if (index > gif.getColorTableSize()) __builtin_trap();
    }
    return 0;
}
