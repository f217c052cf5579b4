#include "SrcJobConverter.h"

#include "QDspRateIndex.h"
#include "SrcJobTiming.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

bool SrcInitConverter(QDspSrc& converter, int inRate, int outRate, const wxString& coefficientDir, uint32_t block,
                      const wxString& ending)
{
    SrcMultiBytePath folder;
    const int result =
        converter.Init(QDspIndexFromRate(inRate), QDspIndexFromRate(outRate), folder.Convert(coefficientDir), block);
    if (result == 0)
        return true;
    SrcLogMessage(wxString::Format("Allocation of sample rate converter failed with %i", result) + ending,
                  SRC_LOG_ERROR);
    // The number alone does not say which of the data files is missing or damaged.
    if (!converter.GetFailure().empty())
        SrcLogMessage(wxString::FromUTF8(converter.GetFailure().c_str()), SRC_LOG_ERROR);
    return false;
}

uint64_t SrcTakeLatency(const QDspSrc& converter, double& latency)
{
    latency = converter.GetLatency();
    const uint64_t padding = SrcLatencyPadding(latency, converter.GetRatio());
    SrcLogLatency(latency, padding);
    return padding;
}
