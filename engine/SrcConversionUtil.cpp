#include "SrcConversionUtil.h"

#include <cmath>

#include "QDspLogMessage.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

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
