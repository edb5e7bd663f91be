#pragma once

#include <bit>
#include <cstdint>
#include <initializer_list>

#include "flash/util/FlashBuffer.h"

namespace flash {

// Bits a signed field needs for all of the given values: the significant bits of the largest
// absolute value plus the sign bit (an all-zero group takes 1 bit). A count beyond `maxBits`
// (what the record's count field can say) cannot be written and raises an error.
inline int signedBitCount(std::initializer_list<int32_t> values, int maxBits, const char* field) {
    uint64_t largest = 0;
    for (int32_t v : values) {
        uint64_t a = v < 0 ? static_cast<uint64_t>(-static_cast<int64_t>(v)) : static_cast<uint64_t>(v);
        if (a > largest) largest = a;
    }
    int n = 64 - std::countl_zero(largest) + 1;
    if (n > maxBits) throwBadValue(field, n);
    return n;
}

}  // namespace flash
