#pragma once
#include "SrcConfigurationP2P.h"
#include "SrcP2PJob.h"
#include "SrcSlotConversion.h"

// Runs a PCM-to-PCM configuration: per job the inputs are read through one source,
// every channel is resampled by a converter of its own when the input rate differs
// from the target rate (on the channel threads), and the targets are written through
// one sink with the configuration's format, gain and dither. The first input's bext
// record, string tags and ID3 tag go to the targets.
//
// Latency: a job with a converter of latency L output samples and ratio R reads
// 2 ceil(L / R) silent frames past the end of its inputs and its targets end after
// floor(N R + 2 L) frames, N counting those silent frames; a job without one writes
// exactly N frames. A target is never longer than what was written (abort, failure).
//
// A job fails (no job-done event, a logged error) when it cannot begin, when reading
// or writing fails, or when its targets cannot be finished; the next job still runs.
//
// bufferSize and coefficientDir (of the base) are set after construction and before
// Create; a block size outside SRC_MIN_BLOCK_SIZE to SRC_MAX_BLOCK_SIZE fails every job. BeginJob, ReadBlock,
// WriteBlock and EndJob run on the conversion thread, ProcessChannel(c) on channel c's thread; the source's reads and
// the sink's writes of a job with converters run on two workers beside them, one block ahead and one block behind, and
// EndJob waits for both.
//
// A batch of several jobs runs up to SrcBatchScheduler::DefaultWidth of them side by side, each on a thread of its own
// with its channels one after another on that thread, unless
// a target of one job is another's target or input: then one after another.
class SrcConversionP2P : public SrcSlotConversion<SrcP2PJob, SrcConfigurationP2P>
{
public:
    SrcConversionP2P(wxEvtHandler* handler, SrcConfigurationP2P* configuration);
    ~SrcConversionP2P() override;

    // For tests: the number of jobs side by side of every conversion from now on (unless its own
    // SetSideJobs says otherwise); 0 restores the machine's own.
    static void SetDefaultSideJobs(int jobs);

protected:
    void ChooseProcessingMode(const SrcJobFiles& files) override;
};
