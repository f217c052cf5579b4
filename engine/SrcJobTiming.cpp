/*
 * Converts lengths and time references between input and output rates and works out the silence
 * that makes up for a converter's latency. Products of 64-bit counts go through QDspMulDiv, and
 * floating point only handles latencies and fractions.
 */
#include "SrcJobTiming.h"

#include <cmath>

#include "QDspLogMessage.h"
#include "QDspMulDiv.h"
#include "SrcLogMessage.h"

uint64_t SrcConvertTimeReference(uint64_t samples, int inRate, int outRate)
{
    if (inRate <= 0 || outRate <= 0)
        return 0;
    return QDspMulDiv(samples, static_cast<uint64_t>(outRate), static_cast<uint64_t>(inRate));
}

uint64_t SrcTargetLength(uint64_t frames, int inRate, int outRate, double latency)
{
    if (inRate <= 0 || outRate <= 0)
        return 0;
    // Only the remainder's fraction and the latency meet in floating point, where both are
    // small, so a long input cannot lose a sample to the rounding of a large product.
    uint64_t remainder = 0;
    const uint64_t whole = QDspMulDiv(frames, static_cast<uint64_t>(outRate), static_cast<uint64_t>(inRate), remainder);
    // For 1001 frames from 44100 to 48000 with latency 10.3, whole is 1089 and remainder 23100, so
    // the tail is 0.52 + 20.6, floored to 21, and the result 1110.
    double tail = static_cast<double>(remainder) / static_cast<double>(inRate) + 2.0 * latency;
    // Written as a negation so that NaN becomes 0 too.
    if (!(tail > 0.0))
        tail = 0.0;
    tail = std::floor(tail);
    return QDspSaturatingAdd(whole, tail >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(tail));
}

uint64_t SrcShiftTimeReference(uint64_t reference, double latency)
{
    // Truncated, so a latency of 100.9 shifts by 100.
    const uint64_t shift = latency > 0.0 ? static_cast<uint64_t>(latency) : 0;
    if (reference < shift)
    {
        QDspLogMessage("BWF time reference clipped to zero when shifting negative.", QDSP_LOG_WARNING);
        return 0;
    }
    return reference - shift;
}

uint64_t SrcLatencyPadding(double latency, double ratio)
{
    if (!(latency > 0.0) || !(ratio > 0.0))
        return 0;
    // Rounded up before doubling: latency 100.5 at ratio 2 gives 2 x 51 = 102.
    return 2 * static_cast<uint64_t>(std::ceil(latency / ratio));
}

void SrcLogLatency(double latency, uint64_t padding)
{
    SrcLogMessage(wxString::Format("SRC filter has a latency of %f output samples which is compensated by %f "
                                   "additional silent input samples.",
                                   latency, static_cast<double>(padding)),
                  SRC_LOG_INFO);
}
