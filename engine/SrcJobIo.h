#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>

#include <wx/string.h>

#include "QDspSink.h"
#include "QDspSource.h"
#include "SrcConfigurationBase.h"
#include "SrcJobFiles.h"

class QDspBwfInfo;

// Opens source on the job's inputs, channel c to channel c, in blocks of block frames; false
// (logged, each error line closed by ending) when it cannot, or when the inputs no longer
// have the rate inRate that the converter was made for.
bool SrcOpenSource(QDspSource& source, const SrcJobFiles& files, int block, int job, const wxString& ending);

// Logs the failed read of job's input.
void SrcLogReadFailed(int job);

// Logs that writing job's targets failed.
void SrcLogWriteFailed(int job);

// Opens sink on the job's targets in format (its channel count per target from files), then
// limits it to length frames; false (logged, and the files it made removed) when it cannot be opened.
bool SrcOpenSink(QDspSink& sink, const SrcJobFiles& files, const QDspSinkFormat& format, int quantizer, int block,
                 double gain, uint64_t length);

// Gives every target of sink the record bext (its time reference already at rate): in Split
// each target a reference of its own and the history of one channel, the files last first
// when lastFirst; otherwise the one target the history of channels channels. Logs each
// transfer and the record.
void SrcTransferBroadcastInfo(QDspSink& sink, QDspBwfInfo& bext, bool split, bool lastFirst, int channels, int rate,
                              int bits, const wxString& facility, const wxString& serial, int job);

// Cuts sink to length frames (never beyond what was written) and closes it, which gives the
// targets their names; ok unless it was not ok or closing failed (logged when it was). A job
// that failed or was stopped keeps no target (a stop is logged) and gives false.
bool SrcFinishSink(QDspSink& sink, uint64_t length, int job, bool ok, bool stopped);

// The warning that a stopped job's targets are gone.
void SrcLogStoppedJob(int job);

// Whether the jobs of config may run beside each other: never when a job writes what another
// one reads or writes, which must have ended before that one begins.
template <typename T> bool SrcJobsStayApart(const SrcConfigurationBase<T>& config, int jobs)
{
    const SrcOutputPlan& plan = config.GetOutputPlan();
    std::unordered_set<std::string> targets;
    for (int job = 0; job < jobs; ++job)
    {
        const SrcPlannedJob* planned = plan.GetJob(static_cast<unsigned>(job));
        if (!planned)
            continue;
        for (int number : planned->outputs)
            if (!targets.insert(std::string(config.GetTargetPath(plan, number).utf8_str())).second)
                return false;
    }
    for (int job = 0; job < jobs; ++job)
    {
        const SrcPlannedJob* planned = plan.GetJob(static_cast<unsigned>(job));
        if (!planned || planned->inputs.empty())
            continue;
        for (const T* record : config.GetJobInputs(plan, static_cast<unsigned>(job)))
            if (targets.count(std::string(record->GetFullPath().utf8_str())))
                return false;
    }
    return true;
}
