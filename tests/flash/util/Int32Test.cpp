/*
 * Checks the wrapping 32-bit arithmetic helpers and the double-to-integer conversions against
 * fixed tables. Each row goes through all four operations, and SCOPED_TRACE names the row's
 * operands when any of them fails.
 */
#include "flash/util/Int32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace flash;

namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

}  // namespace

// The results a 32-bit player computes, at and around the edges where plain int overflows.
TEST(Int32, WrapAroundAtTheEdges) {
    struct Case {
        std::int32_t a, b, sum, difference, product, quotient;
    };
    // The last row is worked out: 107374183 * 20 = 2147483660, which is past kMax, so the expected
    // product is that minus 2^32, -2147483636. toTwips gives the same number, so it multiplies by
    // 20 with the same wrap.
    const Case cases[] = {
        {7, -2, 5, 9, -14, -3},  // division truncates toward zero
        {-7, 2, -5, -9, -14, -3},
        {kMax, 1, kMin, kMax - 1, kMax, kMax},
        {kMin, -1, kMax, kMin + 1, kMin, kMin},  // the one quotient that does not fit
        {kMin, kMin, 0, 0, 0, 1},
        {0x10000, 0x10000, 0x20000, 0, 0, 1},  // a product of exactly 2^32
        {107374183, 20, 107374203, 107374163, -2147483636, 5368709},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
        EXPECT_EQ(wrapAdd(c.a, c.b), c.sum);
        EXPECT_EQ(wrapSub(c.a, c.b), c.difference);
        EXPECT_EQ(wrapMul(c.a, c.b), c.product);
        EXPECT_EQ(wrapDiv(c.a, c.b), c.quotient);
    }
    EXPECT_EQ(wrapNeg(kMin), kMin);
    EXPECT_EQ(wrapAbs(kMin), kMin);
    EXPECT_EQ(wrapAbs(-5), 5);
    EXPECT_EQ(toTwips(-3), -60);
    EXPECT_EQ(toTwips(107374183), -2147483636);
    // toTwips must be usable in a constant expression. kMin * 20 is 5 * 2^33, a multiple of 2^32,
    // so it wraps to exactly 0.
    static_assert(toTwips(kMin) == 0);
}

TEST(Int32, DoublesSaturateAndTruncateTowardZero) {
    struct Case {
        double d;
        std::int32_t to32;
        std::int64_t to64;
    };
    // Out-of-range values, infinities and 2^63 clamp to the type's limits. NaN gives 0, and
    // fractions drop toward zero, so -0.00001 becomes 0, not -1.
    const Case cases[] = {
        {2.9, 2, 2},
        {-2.9, -2, -2},
        {-0.00001, 0, 0},
        {std::nan(""), 0, 0},
        {2147483647.0, kMax, 2147483647},
        {2147483646.9, 2147483646, 2147483646},
        {-2147483648.0, kMin, -2147483648LL},
        {1e10, kMax, 10000000000LL},
        {-1e10, kMin, -10000000000LL},
        {9223372036854775808.0, kMax, std::numeric_limits<std::int64_t>::max()},
        {1e300, kMax, std::numeric_limits<std::int64_t>::max()},
        {-1e300, kMin, std::numeric_limits<std::int64_t>::min()},
        {INFINITY, kMax, std::numeric_limits<std::int64_t>::max()},
        {-INFINITY, kMin, std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(saturateToInt32(c.d), c.to32);
        EXPECT_EQ(saturateToInt64(c.d), c.to64);
    }
}
