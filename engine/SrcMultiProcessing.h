#pragma once
#include <vector>

#include <wx/thread.h>

#include "SrcThread.h"

class SrcChannelThread;

// The conversion thread's body: runs the jobs one after another and, in each job, the
// blocks one after another, splitting each block's work over one thread per channel.
//
// Per job: BeginJob; then blocks of ReadBlock, ProcessChannel for every channel,
// WriteBlock; then EndJob. After the last job, or after a stop, NotifyDone once.
// A stop or a pause takes effect after WriteBlock of a block and after each job.
// Every hook but ProcessChannel runs on the conversion thread. In PerChannelThreads
// mode ProcessChannel(job, c) runs on channel c's own thread, all channels of a block
// at once, between that block's ReadBlock and WriteBlock: the hooks may share the
// block buffers without locks, as long as each channel touches only its own.
// A channel thread that cannot start fails its job. Before NotifyDone the channel threads
// and the converters' worker threads are joined, so none outlives the run that used them.
class SrcMultiProcessing : public SrcThread
{
public:
    enum ProcessingMode
    {
        PerChannelThreads = 0, // read, all channels in parallel, write
        Sequential = 1,        // read, the channels one after another on this thread, write
        NoChannelStep = 2      // read, write
    };

    SrcMultiProcessing();
    ~SrcMultiProcessing() override;

    int Entry() override;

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

private:
    void RunChannelThreads(int job);
    void RunChannelBlocks(int job);
    void ChannelBlocks(int job);
    void StopChannelThreads();
    void RunSequential(int job);
    bool SequentialBlocks(int job);
    void RunWithoutChannelStep(int job);

    int m_jobCount;
    int m_channelCount;
    std::vector<SrcChannelThread*> m_channelThreads; // by channel; kept from job to job while they go well
    bool m_failed;
    wxMutex m_failedMutex;
    int m_processingMode;
};
