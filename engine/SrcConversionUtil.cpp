#include "SrcConversionUtil.h"

#include <cmath>

#include "QDspLogMessage.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

bool SrcCheckBlockSize(int frames, const wxString& suffix)
{
    if (frames >= SRC_MIN_BLOCK_SIZE && frames <= SRC_MAX_BLOCK_SIZE)
        return true;
    SrcLogMessage(wxString::Format("Block size %i is outside %i to %i frames.", frames,
                                   static_cast<int>(SRC_MIN_BLOCK_SIZE), static_cast<int>(SRC_MAX_BLOCK_SIZE)) +
                      suffix,
                  SRC_LOG_ERROR);
    return false;
}

uint64_t SrcConvertTimeReference(uint64_t samples, int inRate, int outRate)
{
    if (inRate <= 0 || outRate <= 0)
        return 0;
    const unsigned __int128 q =
        static_cast<unsigned __int128>(samples) * static_cast<unsigned>(outRate) / static_cast<unsigned>(inRate);
    return q > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(q);
}

uint64_t SrcTargetLength(uint64_t frames, int inRate, int outRate, double latency)
{
    if (inRate <= 0 || outRate <= 0)
        return 0;
    // Only the remainder's fraction and the latency meet in floating point, where both are
    // small, so a long input cannot lose a sample to the rounding of a large product.
    const unsigned __int128 product = static_cast<unsigned __int128>(frames) * static_cast<unsigned>(outRate);
    const unsigned __int128 whole = product / static_cast<unsigned>(inRate);
    const uint64_t remainder = static_cast<uint64_t>(product % static_cast<unsigned>(inRate));
    double tail = static_cast<double>(remainder) / static_cast<double>(inRate) + 2.0 * latency;
    if (!(tail > 0.0))
        tail = 0.0;
    const unsigned __int128 total = whole + static_cast<unsigned __int128>(std::floor(tail));
    return total > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(total);
}

bool SrcPathToBytes(const wxString& path, std::string& out)
{
    SrcMultiBytePath converter;
    const char* text = converter.Convert(path);
    if (!text || !*text)
        return false;
    out = text;
    return true;
}

uint64_t SrcShiftTimeReference(uint64_t reference, double latency)
{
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
    return 2 * static_cast<uint64_t>(std::ceil(latency / ratio));
}

void SrcLogLatency(double latency, uint64_t padding)
{
    SrcLogMessage(wxString::Format("SRC filter has a latency of %f output samples which is compensated by %f "
                                   "additional silent input samples.",
                                   latency, static_cast<double>(padding)),
                  SRC_LOG_INFO);
}
