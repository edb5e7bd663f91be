// Image files are named in effect data and come from anywhere: any bytes given to the bitmap
// factory must give a bitmap or the library's error, never a crash, a hang or memory out of
// proportion. A bitmap made must place (its size from its header) and write; JPEGs are decoded
// and re-encoded on the way.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "flash/api/Instance.h"
#include "flash/api/image/Bitmap.h"
#include "flash/api/image/JPEGBitmap.h"
#include "flash/util/FlashOutput.h"
#include "flash/util/QEException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    flash::FlashBuffer fob(std::vector<std::uint8_t>(data, data + size));
    try {
        auto bitmap = flash::Bitmap::newBitmap(fob);
        if (!bitmap) return 0;
        bitmap->newInstance(100, 100, true, true);
        // Large images decode within the loader's limits but slowly; the fuzzer wants many
        // small ones.
        if (static_cast<long long>(bitmap->getWidth()) * bitmap->getHeight() > (1 << 20)) return 0;
        if (auto jpeg = std::dynamic_pointer_cast<flash::JPEGBitmap>(bitmap)) jpeg->processImage(0.5f);
        flash::FlashOutput out(64);
        bitmap->write(out);
    } catch (const flash::QEException&) {
    }
    return 0;
}
