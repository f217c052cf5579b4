#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <wx/string.h>

#include "QDspSrc.h"
#include "SrcJobMode.h"
#include "SrcLogMessage.h"

// Prepares converter from inRate to outRate for blocks of block input frames; false and the
// error "Allocation of sample rate converter failed with %i" closed by the mode's ending when it
// cannot be, followed by the converter's line naming the file at fault.
bool SrcInitConverter(QDspSrc& converter, int inRate, int outRate, const wxString& coefficientDir, uint32_t block,
                      const SrcJobMode& mode);

// The converters a run has made, by rate pair and block: a pair's filter data is read once per
// run, and every job copies its converters from that one. Any thread.
class SrcConverterCache
{
public:
    // The converter from inRate to outRate for blocks of block frames, made (SrcInitConverter)
    // on first use; null, logged as SrcInitConverter logs, when it cannot be made. A failure is
    // not kept: every job that meets it logs it as its own.
    std::shared_ptr<const QDspSrc> Get(int inRate, int outRate, const wxString& coefficientDir, uint32_t block,
                                       const SrcJobMode& mode);

private:
    std::mutex m_lock;
    std::map<std::tuple<int, int, uint32_t, std::string>, std::shared_ptr<const QDspSrc>> m_made;
};

// Takes prototype from the cache and, when blocksFit accepts the block sizes it takes (or logs
// why not), fills converters with one copy of it per channel, each with its own state. False
// leaves converters as they were, or, when the copies could not be made whole, empty (logged
// with the mode's ending).
template <typename BlocksFit>
bool SrcMakeConverters(SrcConverterCache& cache, std::shared_ptr<const QDspSrc>& prototype,
                       std::vector<QDspSrc>& converters, int channels, int inRate, int outRate,
                       const wxString& coefficientDir, uint32_t block, const SrcJobMode& mode, BlocksFit blocksFit)
{
    prototype = cache.Get(inRate, outRate, coefficientDir, block, mode);
    if (!prototype || !blocksFit(*prototype))
        return false;
    const uint64_t failures = QDspBufferFailuresOnThread();
    converters.assign(static_cast<size_t>(channels), *prototype);
    if (QDspBufferFailuresOnThread() == failures)
        return true;
    converters.clear();
    SrcLogMessage("Allocation of the sample rate converters failed" + mode.Ending(), SRC_LOG_ERROR);
    return false;
}

// Stores the converter's latency and logs it with its padding, which it returns.
uint64_t SrcTakeLatency(const QDspSrc& converter, double& latency);
