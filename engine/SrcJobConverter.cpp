/*
 * Prepares sample rate converters, keeps one prototype per setup for a run's jobs to copy, and
 * works out the silence that makes up for a converter's latency.
 */
#include "SrcJobConverter.h"

#include "QDspRateIndex.h"
#include "SrcJobTiming.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

bool SrcInitConverter(QDspSrc& converter, int inRate, int outRate, const wxString& coefficientDir, uint32_t block,
                      const SrcJobMode& mode)
{
    SrcMultiBytePath folder;
    const int result =
        converter.Init(QDspIndexFromRate(inRate), QDspIndexFromRate(outRate), folder.Convert(coefficientDir), block);
    if (result == 0)
        return true;
    SrcLogMessage(wxString::Format("Allocation of sample rate converter failed with %i", result) + mode.ending,
                  SRC_LOG_ERROR);
    // The number alone does not say which of the data files is missing or damaged.
    if (!converter.GetFailure().empty())
        SrcLogMessage(wxString::FromUTF8(converter.GetFailure().c_str()), SRC_LOG_ERROR);
    return false;
}

std::shared_ptr<const QDspSrc> SrcConverterCache::Get(int inRate, int outRate, const wxString& coefficientDir,
                                                      uint32_t block, const SrcJobMode& mode)
{
    // Held while the converter is made, so two jobs that ask for the same one at once read its
    // filter data once; requests for other rates wait as well.
    std::lock_guard<std::mutex> hold(m_lock);
    // The folder is part of the key, so converters made from different coefficient folders stay
    // apart.
    const auto key = std::make_tuple(inRate, outRate, block, std::string(coefficientDir.utf8_str()));
    const auto found = m_made.find(key);
    if (found != m_made.end())
        return found->second;
    std::shared_ptr<QDspSrc> made = std::make_shared<QDspSrc>();
    if (!SrcInitConverter(*made, inRate, outRate, coefficientDir, block, mode))
        return nullptr;
    m_made.emplace(key, made);
    return made;
}

// Gives back two values for different ends: latency enters the target length, while the padding
// counts input samples to append to the source.
uint64_t SrcTakeLatency(const QDspSrc& converter, double& latency)
{
    latency = converter.GetLatency();
    const uint64_t padding = SrcLatencyPadding(latency, converter.GetRatio());
    SrcLogLatency(latency, padding);
    return padding;
}
