#pragma once
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "QDspSrc.h"

// Prepares converter from inRate to outRate for blocks of block input frames; false and the
// error "Allocation of sample rate converter failed with %i" + ending when it cannot be,
// followed by the converter's line naming the file at fault.
bool SrcInitConverter(QDspSrc& converter, int inRate, int outRate, const wxString& coefficientDir, uint32_t block,
                      const wxString& ending);

// Prepares prototype (SrcInitConverter) and, when blocksFit accepts the block sizes it takes
// (or logs why not), fills converters with one copy of it per channel, each with its own
// state; the inputs were probed once. False leaves converters as they were.
template <typename BlocksFit>
bool SrcMakeConverters(QDspSrc& prototype, std::vector<QDspSrc>& converters, int channels, int inRate, int outRate,
                       const wxString& coefficientDir, uint32_t block, const wxString& ending, BlocksFit blocksFit)
{
    if (!SrcInitConverter(prototype, inRate, outRate, coefficientDir, block, ending) || !blocksFit(prototype))
        return false;
    converters.assign(static_cast<size_t>(channels), prototype);
    return true;
}

// Stores the converter's latency and logs it with its padding, which it returns.
uint64_t SrcTakeLatency(const QDspSrc& converter, double& latency);
