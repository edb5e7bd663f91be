#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "flash/util/FlashBuffer.h"

namespace flash {

static_assert(std::endian::native == std::endian::little, "BitReader loads words little-endian");

// Bit fields, most significant bit first, read straight from a buffer's bytes by bit index: for
// records of many small fields (shape records, matrices), where FlashBuffer's own bit reading
// takes a call and a step per byte. It gives the same values and fails the same way
// ("readPastEnd" at the end of the data, "valueOutOfRange" for a bad bit count); `leave` hands
// the cursor back as FlashBuffer's reading of the same fields would have left it.
class BitReader {
public:
    // Starts at the buffer's byte position, as after initBits.
    explicit BitReader(const FlashBuffer& b)
        : data(b.getBuf()),
          size(static_cast<uint64_t>(b.getSize())),
          readable(static_cast<uint64_t>(b.getCapacity())),
          bit(static_cast<uint64_t>(b.getPos()) * 8) {}

    // The next n bits (0 to 32) as an unsigned number.
    uint32_t get(int n) {
        if (n < 0 || n > 32) throwBadValue("bit count", n);
        if (static_cast<uint64_t>(n) > size * 8 - bit)
            throwReadPastEnd(static_cast<int>(size), 1, static_cast<int>(size));
        if (n == 0) return 0;
        const uint64_t w = window() << (bit & 7);
        bit += static_cast<uint64_t>(n);
        return static_cast<uint32_t>(w >> (64 - n));
    }
    // The next n bits as a two's complement number.
    int32_t getSigned(int n) {
        uint32_t r = get(n);
        if (n > 0 && n < 32 && (r & (1u << (n - 1))) != 0) r |= ~0u << n;
        return static_cast<int32_t>(r);
    }
    void skip(int n) {
        if (n < 0) throwBadValue("bit count", n);
        if (static_cast<uint64_t>(n) > size * 8 - bit)
            throwReadPastEnd(static_cast<int>(size), 1, static_cast<int>(size));
        bit += static_cast<uint64_t>(n);
    }

    // The next 57 bits or more, most significant first, without moving: for decoding a record's
    // header at once. Bits beyond the data are meaningless; a skip over the record checks it.
    uint64_t peek() const { return window() << (bit & 7); }

    // The n bits (0 to 32) at bit `at` of a peeked word (at + n <= 64), as a two's complement
    // number.
    static int32_t signedAt(uint64_t word, int at, int n) {
        if (n == 0) return 0;
        return static_cast<int32_t>(static_cast<int64_t>(word << at) >> (64 - n));
    }

    // The buffer's cursor after the byte that holds the last bit read, with that byte's unread
    // bits pending.
    void leave(FlashBuffer& b) const { b.setBitCursor(bit); }

private:
    // Eight bytes from the one holding the next bit, big-endian. Bytes beyond the data are
    // loaded while they lie in the buffer's storage (a tag's fields mostly end near its end), but
    // never reach a result: every read is checked against the data first.
    uint64_t window() const {
        const uint64_t at = bit >> 3;
        uint64_t w = 0;
        if (readable - at >= 8) {
            std::memcpy(&w, data + at, 8);
            return __builtin_bswap64(w);
        }
        for (uint64_t i = at; i < size; ++i) w |= uint64_t{data[i]} << (56 - 8 * (i - at));
        return w;
    }

    const uint8_t* data;
    uint64_t size;      // of the data, in bytes
    uint64_t readable;  // bytes of storage from data on
    uint64_t bit;
};

}  // namespace flash
