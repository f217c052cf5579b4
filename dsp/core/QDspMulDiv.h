#pragma once
// Products and quotients of sample counts, rates and sizes that must neither wrap nor lose a
// sample to floating point: exact integer results, saturated at UINT64_MAX.
#include <cstdint>

// Exact 128-bit products; the type is a compiler extension.
__extension__ typedef unsigned __int128 QDspUint128;

inline uint64_t QDspSaturatingAdd(uint64_t a, uint64_t b)
{
    const uint64_t sum = a + b;
    return sum < a ? UINT64_MAX : sum;
}

inline uint64_t QDspSaturatingMul(uint64_t a, uint64_t b)
{
    if (a != 0 && b > UINT64_MAX / a)
        return UINT64_MAX;
    return a * b;
}

// floor(a x b / c), saturated; remainder gets (a x b) mod c, exact even when the quotient
// saturates. UINT64_MAX and remainder 0 for c = 0.
inline uint64_t QDspMulDiv(uint64_t a, uint64_t b, uint64_t c, uint64_t& remainder)
{
    if (c == 0)
    {
        remainder = 0;
        return UINT64_MAX;
    }
    const QDspUint128 product = static_cast<QDspUint128>(a) * b;
    remainder = static_cast<uint64_t>(product % c);
    const QDspUint128 quotient = product / c;
    return quotient > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(quotient);
}

inline uint64_t QDspMulDiv(uint64_t a, uint64_t b, uint64_t c)
{
    uint64_t remainder;
    return QDspMulDiv(a, b, c, remainder);
}

// floor(a x b x c / d), saturated, although a x b x c may need 192 bits:
// floor(ab / d) x c + floor((ab mod d) x c / d). UINT64_MAX for d = 0.
inline uint64_t QDspMulMulDiv(uint64_t a, uint64_t b, uint64_t c, uint64_t d)
{
    if (d == 0)
        return UINT64_MAX;
    uint64_t remainder;
    const uint64_t whole = QDspMulDiv(a, b, d, remainder);
    return QDspSaturatingAdd(QDspSaturatingMul(whole, c), QDspMulDiv(remainder, c, d));
}
