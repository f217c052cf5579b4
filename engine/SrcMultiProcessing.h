#pragma once
#include <chrono>
#include <vector>

#include <wx/thread.h>

#include "SrcBatchScheduler.h"
#include "SrcThread.h"

class SrcChannelThread;

// The conversion thread's body: runs the jobs one after another and, in each job, the
// blocks one after another, splitting each block's work over one thread per channel.
//
// Per job: BeginJob; then blocks of ReadBlock, ProcessChannel for every channel,
// WriteBlock; then EndJob. After the last job, or after a stop, NotifyDone once.
// A stop or a pause takes effect after WriteBlock of a block and after each job.
// Every hook but ProcessChannel runs on the conversion thread. In PER_CHANNEL_THREADS
// mode ProcessChannel(job, c) runs on channel c's own thread, all channels of a block
// at once, between that block's ReadBlock and WriteBlock: the hooks may share the
// block buffers without locks, as long as each channel touches only its own.
// A channel thread that cannot start fails its job. Before NotifyDone the channel threads
// and the converters' worker threads are joined, so none outlives the run that used them.
class SrcMultiProcessing : public SrcThread, protected SrcBatchJobs
{
public:
    enum ProcessingMode
    {
        PER_CHANNEL_THREADS = 0, // read, all channels in parallel, write
        SEQUENTIAL = 1,          // read, the channels one after another on this thread, write
        NO_CHANNEL_STEP = 2      // read, write
    };

    SrcMultiProcessing();
    ~SrcMultiProcessing() override;

    int Entry() override;
    // Also reach the jobs that run beside each other: they pause and stop with the run.
    int Pause() override;
    int Resume() override;
    int Stop() override;
    int RequestStop() override;

    // Before the thread runs, or (channel count, mode) from BeginJob.
    void SetJobCount(int jobs) { m_jobCount = jobs; }
    void SetChannelCount(int channels) { m_channelCount = channels; }
    void SetProcessingMode(int mode) { m_processingMode = mode; }
    int GetJobCount() const { return m_jobCount; }
    int GetChannelCount() const { return m_channelCount; }
    int GetProcessingMode() const { return m_processingMode; }

    // Whether the current job has failed; any thread.
    bool IsFailed();
    void SetFailed(bool failed);

protected:
    friend class SrcChannelThread;

    // Prepares job `job` (from 0) and calls SetChannelCount. False skips the job, EndJob included.
    virtual bool BeginJob(int job) = 0;
    // Fills the input block. False ends the job's blocks before this one is processed.
    virtual bool ReadBlock(int job) = 0;
    // Writes the processed block. False ends the job's blocks after this one.
    virtual bool WriteBlock(int job) = 0;
    // Finishes the job's outputs; runs after every job whose BeginJob succeeded.
    virtual bool EndJob(int job) = 0;
    // Processes one channel of the current block. False fails the job: the block is not written.
    virtual bool ProcessChannel(int job, int channel) = 0;
    // The run has ended; called exactly once.
    virtual void NotifyDone() = 0;

    // Jobs side by side. A conversion whose jobs can run whole on threads of their own, each
    // in a slot (0 to width - 1) that holds its state, gives a width above 1 (SrcBatchScheduler::
    // Width); every job then runs as PrepareSideJob, BeginSideJob and (when both succeeded)
    // RunSideJob on a slot's thread, and ReleaseJob reports it on the conversion thread. Jobs
    // prepare at once (what no other job sees: inputs, converters); with fixed seeds they begin
    // one after another in job order, so that they draw the seeds as a run of one job after
    // another does. They are released in job order with the lines they logged, held back until
    // then; the conversion thread publishes the progress of the first job not yet released
    // (ShowSideProgress). A stop ends every running job at its next block and begins no more.
    // The converters of a side job run on its thread alone: the jobs beside it keep the other
    // processors busy.
    virtual int SideBySideWidth() { return 1; }
    bool PrepareSideJob(int, int) override { return false; }
    bool BeginSideJob(int, int) override { return false; }
    // Runs the job's blocks and reports its end through side.Finished, perhaps from another
    // thread after it returned: the slot may begin its next job while this one's targets are
    // finished.
    void RunSideJob(int, int, SrcSideJob& side) override { side.Finished(false); }
    void ShowSideProgress(int, const SrcJobFigures&) override {}
    void ReleaseJob(int, bool, const SrcJobFigures&, std::chrono::steady_clock::duration) override {}
    int SeedsOfJob(int) override { return -1; }

private:
    void RunJobs();
    void RunChannelThreads(int job);
    void RunChannelBlocks(int job);
    void ChannelBlocks(int job);
    void StopChannelThreads();
    void RunSequential(int job);
    bool SequentialBlocks(int job);
    void RunWithoutChannelStep(int job);
    bool RunShouldStop() override { return ShouldStop(); }

    int m_jobCount;
    int m_channelCount;
    std::vector<SrcChannelThread*> m_channelThreads; // by channel; kept from job to job while they go well
    bool m_failed;
    wxMutex m_failedMutex;
    int m_processingMode;

    SrcBatchScheduler m_scheduler;
};
