/*
 * Checks 64-bit multiply-and-divide helpers whose products can outgrow 64 or even 128 bits.
 * Results must be exact where they fit and the largest uint64_t where they do not. Tables fix the
 * edge cases by hand, and random operands compare the three-factor form with a 128-bit reference.
 */
#include <gtest/gtest.h>

#include <random>

#include "QDspMulDiv.h"

namespace
{
// Also the result expected for saturation and for a divisor of zero.
const uint64_t kMax = UINT64_MAX;
typedef QDspUint128 u128;
} // namespace

TEST(MulDiv, ExactQuotientAndRemainderOrSaturation)
{
    struct
    {
        uint64_t a, b, c, quotient, remainder;
    } table[] = {
        {0, kMax, 1, 0, 0},
        {7, 3, 2, 10, 1},
        {44100ull * 3600, 96000, 44100, 345600000, 0},
        {kMax, kMax, kMax, kMax, 0},
        {kMax, 3, 3, kMax, 0},                            // quotient exactly the largest value
        {(1ull << 32) + 1, (1ull << 32) - 1, 1, kMax, 0}, // product 2^64 - 1 fits
        {1ull << 32, 1ull << 32, 1, kMax, 0},             // product 2^64 saturates
        {kMax, 3, 2, kMax, 1},                            // saturated, remainder still exact
        {1ull << 32, 1ull << 32, (1ull << 32) + 1, (1ull << 32) - 1, 1},
        {1ull << 63, 2, kMax, 1, 1},
        {1, 1, 0, kMax, 0},
    };
    for (const auto& c : table)
    {
        // A value no row expects reveals a call that leaves the remainder unset.
        uint64_t remainder = 12345;
        EXPECT_EQ(QDspMulDiv(c.a, c.b, c.c, remainder), c.quotient) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(remainder, c.remainder) << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(QDspMulDiv(c.a, c.b, c.c), c.quotient);
    }
}

TEST(MulDiv, ThreeFactorsBeyond128Bits)
{
    struct
    {
        // For 5 * 5 * 3 / 7, 25 is 3 * 7 + 4; the quotient gives 3 * 3 = 9 and the remainder 4 * 3
        // / 7 = 1, together 10.
        uint64_t a, b, c, d, result;
    } table[] = {
        {0, kMax, kMax, 1, 0},
        {kMax, kMax, 0, 7, 0},
        {kMax, kMax, kMax, 1, kMax},
        {kMax, 3, 5, 15, kMax}, // exactly the largest value
        {1ull << 62, 1ull << 40, 1ull << 40, 8 * 44100, kMax},
        {44100ull * 3600, 705600, 2, 8 * 44100, 635040000},
        {1ull << 40, 1ull << 40, 3, 1ull << 50, 3ull << 30}, // a x b past 64 bits, result small
        {10, 10, 3, 7, 42},                                  // the remainder's part adds nothing
        {5, 5, 3, 7, 10},                                    // the remainder's part adds one
        {1, 1, 1, 0, kMax},
    };
    for (const auto& c : table)
        EXPECT_EQ(QDspMulMulDiv(c.a, c.b, c.c, c.d), c.result) << c.a << " " << c.b << " " << c.c << " " << c.d;

    // Against the 128-bit product with an overflow test, over operands of every magnitude.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i)
    {
        // The random shift spreads operands from one bit to 64; setting the lowest bit of d rules
        // out division by zero.
        const uint64_t a = random() >> (random() % 64);
        const uint64_t b = random() >> (random() % 64);
        const uint64_t c = random() >> (random() % 64);
        const uint64_t d = (random() >> (random() % 64)) | 1;
        const u128 ab = (u128)a * b;
        uint64_t expected = kMax;
        // Testing c first avoids dividing by zero. If the product passes 128 bits, the quotient
        // passes 64 for any d, so kMax stays right.
        if (c == 0 || ab <= ~(u128)0 / c)
        {
            const u128 q = ab * c / d;
            expected = q > kMax ? kMax : (uint64_t)q;
        }
        ASSERT_EQ(QDspMulMulDiv(a, b, c, d), expected) << a << " " << b << " " << c << " " << d;
    }
}

TEST(MulDiv, SaturatingAddAndMul)
{
    EXPECT_EQ(QDspSaturatingAdd(kMax - 1, 1), kMax);
    EXPECT_EQ(QDspSaturatingAdd(kMax, 524288), kMax);
    EXPECT_EQ(QDspSaturatingAdd(2, 3), 5u);
    EXPECT_EQ(QDspSaturatingMul(1ull << 32, 1ull << 32), kMax);
    // This product is exactly 2^64 - 1, so it reaches kMax without overflowing, unlike 2^64 above.
    EXPECT_EQ(QDspSaturatingMul((1ull << 32) + 1, (1ull << 32) - 1), kMax);
    EXPECT_EQ(QDspSaturatingMul(3, 5), 15u);
    EXPECT_EQ(QDspSaturatingMul(0, kMax), 0u);
}
