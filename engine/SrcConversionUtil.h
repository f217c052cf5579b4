#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <wx/string.h>

#include "QDspSink.h"
#include "QDspSource.h"
#include "QDspSrc.h"
#include "SrcConfigurationBase.h"
#include "SrcLogMessage.h"
#include "SrcThread.h"

class QDspBwfInfo;

// Steps that the conversions share.

// Block sizes in frames that the conversions take; others fail every job.
enum
{
    SRC_MIN_BLOCK_SIZE = QDSP_SRC_MIN_BLOCK,
    SRC_MAX_BLOCK_SIZE = QDSP_SRC_MAX_BLOCK,
    SRC_DEFAULT_BLOCK_SIZE = QDSP_SRC_DEFAULT_BLOCK
};

// False (and the error "Block size %i is outside 256 to 65536 frames." with suffix) for a
// block size outside those bounds.
bool SrcCheckBlockSize(int frames, const wxString& suffix);

// floor(samples x outRate / inRate) in exact integer arithmetic, saturated at UINT64_MAX;
// 0 for a rate that is not positive.
uint64_t SrcConvertTimeReference(uint64_t samples, int inRate, int outRate);

// floor(frames x outRate / inRate + 2 latency) with the integer part exact, saturated at
// UINT64_MAX; 0 for a rate that is not positive. The end of a target in output samples.
uint64_t SrcTargetLength(uint64_t frames, int inRate, int outRate, double latency);

// Appends nothing and returns false when the path cannot be converted for the library
// (SrcMultiBytePath has logged it); otherwise stores the converted path in out.
bool SrcPathToBytes(const wxString& path, std::string& out);

// A time reference at the target rate moved earlier by the converter's latency, truncated
// to whole samples. A reference smaller than that gives 0 and the library's warning "BWF
// time reference clipped to zero when shifting negative."; an equal one gives 0 silently.
uint64_t SrcShiftTimeReference(uint64_t reference, double latency);

// Padding in input frames for a converter of latency output samples and ratio: 2 ceil(L / R).
uint64_t SrcLatencyPadding(double latency, double ratio);

// The information line on the latency and its padding.
void SrcLogLatency(double latency, uint64_t padding);

// value, saturated at UINT32_MAX.
inline uint32_t SrcCut32(uint64_t value)
{
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

// What one job reads and writes, its paths converted for the library.
struct SrcJobFiles
{
    std::vector<std::string> inputs;
    std::vector<std::string> targets;
    std::vector<int> targetChannels; // per target: 1 in Split, else every channel of the job
    int inRate = 0;                  // of the first input
    int channels = 0;                // of all inputs together
};

// Fills files with the inputs and targets of job; false (logged) when the job has no input
// or no target, a path cannot be converted, or Split has not one target per channel.
// ending closes the error lines ("." or " - aborting job."). announceGroups logs which
// group a Smart-interleave job is; rejectNoChannels fails a job whose inputs have none.
template <typename T>
bool SrcCollectJobFiles(const SrcConfigurationBase<T>& config, int job, const wxString& ending, bool announceGroups,
                        bool rejectNoChannels, SrcJobFiles& files)
{
    const SrcOutputPlan& plan = config.GetOutputPlan();
    const SrcPlannedJob* planned = plan.GetJob(static_cast<unsigned>(job));
    if (!planned || planned->inputs.empty() || planned->outputs.empty())
    {
        SrcLogMessage(wxString::Format("Job %i has no input or no target", job) + ending, SRC_LOG_ERROR);
        return false;
    }
    if (announceGroups && planned->group == 0)
        SrcLogMessage(wxString::Format("Preparing \"group 0\" file #%i.", job), SRC_LOG_INFO);
    else if (announceGroups && planned->group > 0)
        SrcLogMessage(wxString::Format("Preparing smart group #%i.", planned->group - 1), SRC_LOG_INFO);
    const std::vector<const T*> records = config.GetJobInputs(plan, static_cast<unsigned>(job));
    files.inRate = records[0]->GetSampleRate();
    files.channels = planned->channels;
    for (const T* record : records)
    {
        files.inputs.emplace_back();
        if (!SrcPathToBytes(record->GetFullPath(), files.inputs.back()))
            return false;
    }
    const int targets = static_cast<int>(planned->outputs.size());
    if ((rejectNoChannels && files.channels <= 0) ||
        (config.m_batchMode == SRC_BATCH_SPLIT && targets != files.channels))
    {
        SrcLogMessage(wxString::Format("Job %i has %i channels but %i targets", job, files.channels, targets) + ending,
                      SRC_LOG_ERROR);
        return false;
    }
    for (int number : planned->outputs)
    {
        files.targets.emplace_back();
        if (!SrcPathToBytes(config.GetTargetPath(plan, number), files.targets.back()))
            return false;
        files.targetChannels.push_back(plan.GetOutputs()[static_cast<size_t>(number)].channels);
    }
    return true;
}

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

// One step of a conversion's block loop done beside it: the conversion thread starts a
// task, does other work, then waits for the task's result. Start returns at once while the
// worker thread runs; when that thread cannot be started the task runs within Start, so
// a conversion behaves the same, only without the overlap. Start and Wait belong to one
// controlling thread, in turns; the task must not touch what that thread uses meanwhile.
class SrcBlockWorker : public SrcThread
{
public:
    SrcBlockWorker();
    ~SrcBlockWorker() override;

    // Runs task (after the previous one has been waited for).
    void Start(std::function<bool()> task);
    // The running task's result; true when none was started since the last Wait.
    bool Wait();
    bool IsBusy() const { return m_busy; }

    int Entry() override;

private:
    bool m_started; // the thread runs
    bool m_busy;    // started and not waited for
    bool m_result;  // of the last task, written by the worker before m_done
    std::function<bool()> m_task;
    wxSemaphore m_start;
    wxSemaphore m_done;
};
