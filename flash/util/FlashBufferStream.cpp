/*
 * Bulk transfers for the stream buffers: reads copy from the buffer's used bytes at the stream's
 * own index, and writes go through writeArray at the buffer's cursor.
 */
#include "flash/util/FlashBufferStream.h"

#include <algorithm>
#include <cstring>

namespace flash {

std::streamsize FlashBufferInputStreamBuf::xsgetn(char* s, std::streamsize n) {
    // A negative count of available bytes reads as none.
    std::streamsize count = std::min<std::streamsize>(n, std::max(available(), 0));
    if (count <= 0) return 0;
    std::memcpy(s, fob_.getBuf() + position_, static_cast<size_t>(count));
    position_ += static_cast<int>(count);
    return count;
}

std::streamsize FlashBufferOutputStreamBuf::xsputn(const char* s, std::streamsize n) {
    if (n <= 0) return 0;
    if (n > INT32_MAX) n = INT32_MAX;
    fob_.writeArray(reinterpret_cast<const uint8_t*>(s), 0, static_cast<int>(n));
    return n;
}

}  // namespace flash
