#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace flash {

// 32-bit integer arithmetic as the file formats and their players do it: sums, differences and
// products wrap around, quotients truncate toward zero. Sizes and coordinates come from outside
// input, so none of this may reach signed overflow.
constexpr std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapMul(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrapNeg(std::int32_t a) { return wrapSub(0, a); }
// INT32_MIN stays INT32_MIN.
constexpr std::int32_t wrapAbs(std::int32_t a) { return a < 0 ? wrapNeg(a) : a; }
// b must not be 0; the one quotient that does not fit (INT32_MIN / -1) wraps to INT32_MIN.
constexpr std::int32_t wrapDiv(std::int32_t a, std::int32_t b) { return b == -1 ? wrapNeg(a) : a / b; }
// Pixels or points to twips.
constexpr std::int32_t toTwips(std::int32_t units) { return wrapMul(units, 20); }

// Narrowing of doubles: truncation toward zero, saturating at the limits, NaN giving 0.
inline std::int32_t saturateToInt32(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(d);
}
inline std::int64_t saturateToInt64(double d) {
    if (std::isnan(d)) return 0;
    // 2^63 is exactly representable; every double below it converts without overflow.
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

}  // namespace flash
