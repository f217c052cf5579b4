/*
 * Estimates output sizes from rate, format and length, and formats byte counts for display.
 */
#include "SrcTargetSize.h"

#include <limits>

#include "QDspMulDiv.h"

uint64_t SrcTargetBitsPerSecond(int rate, float bitsPerSample)
{
    const float product = (float)rate * bitsPerSample;
    if (!(product > 0.0f)) // negative, zero or NaN
        return 0;
    // This is 2^64; converting such a float to uint64_t would be undefined.
    if (product >= 18446744073709551616.0f)
        return std::numeric_limits<uint64_t>::max();
    return (uint64_t)product;
}

uint64_t SrcEstimateTargetFileSize(uint64_t frames, uint64_t bitsPerSecond, uint64_t channels, int rate)
{
    if (rate <= 0)
        return std::numeric_limits<uint64_t>::max();
    // Ten seconds of 16-bit stereo at 44100 Hz: 441000 x 705600 x 2 / 352800 = 1764000 bytes.
    return QDspMulMulDiv(frames, bitsPerSecond, channels, 8 * (uint64_t)rate);
}

wxString SrcFormatByteSize(uint64_t bytes)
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
