/*
 * Runs a conversion's jobs: Entry calls RunJobs, which hands them to the scheduler side by side or
 * takes them one after another. A job taken in turn goes through BeginJob, a loop of ReadBlock and
 * WriteBlock with the channels processed in between as the mode asks, then EndJob. In that loop
 * the failed flag, kept under a mutex, belongs to the current job and is cleared before the next.
 * Channel threads outlive a job that went well and are reused while the channel count stays the
 * same.
 */
#include "SrcMultiProcessing.h"

#include <new>
#include <thread>

#include "QDspParallel.h"
#include "QDspRandomSeed.h"
#include "SrcChannelThread.h"
#include "SrcGuardedStep.h"
#include "SrcJobLimits.h"
#include "SrcLogMessage.h"

SrcMultiProcessing::SrcMultiProcessing()
    : m_jobCount(0), m_channelCount(0), m_failed(false), m_processingMode(PER_CHANNEL_THREADS)
{
}

SrcMultiProcessing::~SrcMultiProcessing()
{
    // A no-op when the subclass has stopped the thread already, as it must.
    StopBeforeDestruction();
    StopChannelThreads();
}

bool SrcMultiProcessing::IsFailed()
{
    wxMutexLocker lock(m_failedMutex);
    return m_failed;
}

void SrcMultiProcessing::SetFailed(bool failed)
{
    wxMutexLocker lock(m_failedMutex);
    m_failed = failed;
}

int SrcMultiProcessing::Pause()
{
    // The scheduler pauses first and is released again when the thread itself cannot be paused, so
    // the two do not disagree.
    m_scheduler.SetPaused(true);
    const int result = SrcThread::Pause();
    if (result != SrcThreadResult::OK)
        m_scheduler.SetPaused(false);
    return result;
}

int SrcMultiProcessing::Resume()
{
    const int result = SrcThread::Resume();
    m_scheduler.SetPaused(false);
    return result;
}

int SrcMultiProcessing::Stop()
{
    // Entry may be inside the scheduler's Run, so the scheduler is told before the thread.
    m_scheduler.Stop();
    return SrcThread::Stop();
}

int SrcMultiProcessing::RequestStop()
{
    m_scheduler.Stop();
    return SrcThread::RequestStop();
}

int SrcMultiProcessing::Entry()
{
    try
    {
        RunJobs();
    }
    catch (...)
    {
        // Whatever failed, the jobs not done count as failed and the run must still end.
        SrcLogErrorNow("A thread of the conversion ended on an unexpected error.");
    }
    try
    {
        StopChannelThreads();
        // The converters' workers end with the run that used them, not at the program's exit.
        QDspStopParallelThreads();
    }
    catch (...)
    {
    }
    // Without it the run would wait for its end forever: tried again while memory is short.
    for (int attempt = 0; attempt < 250; ++attempt)
    {
        // Up to 250 tries, 20 ms apart, keep this up for about five seconds; the first success
        // ends it.
        try
        {
            NotifyDone();
            break;
        }
        catch (...)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return 0;
}

void SrcMultiProcessing::RunJobs()
{
    SrcArmMemoryReserve();
    const int width = m_jobCount > 1 ? SideBySideWidth() : 1;
    // When the scheduler's Run returns false, the loop below takes every job from the first.
    if (width > 1 && m_scheduler.Run(*this, m_jobCount, width))
        return;
    for (int job = 0; job < m_jobCount; ++job)
    {
        SetFailed(false);
        SrcArmMemoryReserve();
        SrcTakeReserveUse();
        // Taken before BeginJob, because a job that fails to begin needs the position from before
        // it for the seeds to be skipped.
        const unsigned seeds = QDspSeedPosition();
        if (!SrcGuarded(job, [&] { return BeginJob(job); }))
        {
            SetFailed(true);
            SrcSkipSeedsOfFailedJob(SeedsOfJob(job), seeds);
        }
        if (!IsFailed())
        {
            switch (m_processingMode)
            {
            case PER_CHANNEL_THREADS: RunChannelThreads(job); break;
            case SEQUENTIAL: RunSequential(job); break;
            case NO_CHANNEL_STEP: RunWithoutChannelStep(job); break;
            default: break;
            }
            // Reached even when the blocks failed, since the flag was tested before them; only a
            // job that did not begin goes without EndJob.
            SrcGuarded(job, [&] { return EndJob(job); });
        }
        if (ShouldStop())
            break;
    }
}

void SrcMultiProcessing::RunChannelThreads(int job)
{
    try
    {
        RunChannelBlocks(job);
    }
    catch (...)
    {
        SrcLogUnexpectedError(job);
        SetFailed(true);
    }
    // The next job may reuse the threads of one that went well; after a failure they start afresh.
    if (IsFailed())
        StopChannelThreads();
}

void SrcMultiProcessing::StopChannelThreads()
{
    for (SrcChannelThread* thread : m_channelThreads)
    {
        // Entries stay null from the channel whose thread could not be allocated onwards.
        if (!thread)
            continue;
        thread->RequestStop();
        // Wakes a thread that waits for its next block, so that it can see the stop request before
        // Stop is called.
        thread->PostStart();
        thread->Stop();
        delete thread;
    }
    m_channelThreads.clear();
}

void SrcMultiProcessing::RunChannelBlocks(int job)
{
    const size_t channels = m_channelCount > 0 ? static_cast<size_t>(m_channelCount) : 0;
    // A 2-channel job followed by a 6-channel one stops both threads and starts six; with equal
    // counts the threads only get the new job number.
    if (m_channelThreads.size() != channels)
        StopChannelThreads();
    if (!m_channelThreads.empty())
    {
        for (SrcChannelThread* thread : m_channelThreads)
            thread->SetJob(job);
        ChannelBlocks(job);
        return;
    }
    m_channelThreads.assign(channels, nullptr);
    for (size_t c = 0; c < channels; ++c)
    {
        SrcChannelThread* thread = new (std::nothrow) SrcChannelThread(this, job, static_cast<int>(c));
        // Stored before Create, so that StopChannelThreads also deletes a thread that could not be
        // started.
        m_channelThreads[c] = thread;
        int result = thread ? thread->Create() : SrcThreadResult::CREATE_FAILED;
        if (result == SrcThreadResult::OK)
            result = thread->Run();
        if (result != SrcThreadResult::OK)
        {
            // Waiting for this channel's done would never end: the job fails instead.
            SrcLogMessage(
                wxString::Format("Starting the thread of channel %i failed with %i.", static_cast<int>(c), result),
                SRC_LOG_ERROR);
            SetFailed(true);
            return;
        }
    }
    ChannelBlocks(job);
}

void SrcMultiProcessing::ChannelBlocks(int job)
{
    for (;;)
    {
        if (!ReadBlock(job))
            break;
        for (SrcChannelThread* thread : m_channelThreads)
            thread->PostStart();
        // Every channel is waited for, even after one has failed, so no thread is still working on
        // the block when it is written or the loop is left.
        for (SrcChannelThread* thread : m_channelThreads)
            thread->WaitDone();
        if (IsFailed())
            break;
        if (!WriteBlock(job))
            break;
        if (ShouldStop())
            break;
    }
}

void SrcMultiProcessing::RunSequential(int job)
{
    if (!SrcGuarded(job, [&] { return SequentialBlocks(job); }))
        SetFailed(true);
}

// Returns true even when a channel fails, since SetFailed carries that; the caller's own SetFailed
// is for a step that SrcGuarded reports as failed.
bool SrcMultiProcessing::SequentialBlocks(int job)
{
    for (;;)
    {
        if (!ReadBlock(job))
            break;
        bool processed = true;
        // Stops at the first channel that fails: if channel 1 of 4 does, channels 2 and 3 are not
        // processed.
        for (int c = 0; c < m_channelCount && processed; ++c)
            processed = ProcessChannel(job, c);
        if (!processed)
        {
            // A block with unprocessed channels is never written.
            SetFailed(true);
            break;
        }
        if (!WriteBlock(job))
            break;
        if (ShouldStop())
            break;
    }
    return true;
}

void SrcMultiProcessing::RunWithoutChannelStep(int job)
{
    if (!SrcGuarded(job,
                    [&]
                    {
                        for (;;)
                        {
                            if (!ReadBlock(job))
                                break;
                            if (!WriteBlock(job))
                                break;
                            // Tested after the write, so a stop request does not drop a block
                            // already read.
                            if (ShouldStop())
                                break;
                        }
                        return true;
                    }))
        SetFailed(true);
}
