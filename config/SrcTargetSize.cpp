#include "SrcTargetSize.h"

#include <limits>

uint64_t SaturatingAdd(uint64_t a, uint64_t b)
{
    const uint64_t sum = a + b;
    return sum < a ? std::numeric_limits<uint64_t>::max() : sum;
}

uint64_t SaturatingMul(uint64_t a, uint64_t b)
{
    if (a != 0 && b > std::numeric_limits<uint64_t>::max() / a)
        return std::numeric_limits<uint64_t>::max();
    return a * b;
}

uint64_t TargetBitsPerSecond(int rate, float bitsPerSample)
{
    const float product = (float)rate * bitsPerSample;
    if (!(product > 0.0f)) // negative, zero or NaN
        return 0;
    if (product >= 18446744073709551616.0f)
        return std::numeric_limits<uint64_t>::max();
    return (uint64_t)product;
}

uint64_t EstimateTargetFileSize(uint64_t frames, uint64_t bitsPerSecond, uint64_t channels, int rate)
{
    const uint64_t kMax = std::numeric_limits<uint64_t>::max();
    if (rate <= 0)
        return kMax;
    typedef unsigned __int128 u128;
    // frames x bits fits in 128 bits; the channel factor may not.
    u128 product = (u128)frames * bitsPerSecond;
    const u128 max128 = ~(u128)0;
    if (channels != 0 && product > max128 / channels)
        return kMax;
    product *= channels;
    const u128 size = product / ((u128)8 * (u128)rate);
    return size > (u128)kMax ? kMax : (uint64_t)size;
}

wxString FormatByteSize(uint64_t bytes)
{
    const double d = (double)bytes;
    if (d > 1073741824.0)
        return wxString::Format("%.2f GB", d / 1073741824.0);
    if (d > 1048576.0)
        return wxString::Format("%.2f MB", d / 1048576.0);
    if (d > 1024.0)
        return wxString::Format("%.2f kB", d / 1024.0);
    return wxString::Format("%.2f B", d);
}
