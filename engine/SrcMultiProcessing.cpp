#include "SrcMultiProcessing.h"

#include <new>

#include "QDspParallel.h"
#include "SrcChannelThread.h"
#include "SrcLogMessage.h"

namespace
{
// Nothing below is meant to throw; should it (out of memory, say), the job fails and the
// run still reaches its end instead of losing the thread that reports it.
void LogUnexpectedError(int job)
{
    SrcLogMessage(wxString::Format("Job %i ended on an unexpected error.", job), SRC_LOG_ERROR);
}

template <typename Step> bool Guarded(int job, Step step)
{
    try
    {
        return step();
    }
    catch (...)
    {
        LogUnexpectedError(job);
        return false;
    }
}
} // namespace

SrcMultiProcessing::SrcMultiProcessing()
    : m_jobCount(0), m_channelCount(0), m_failed(false), m_processingMode(PerChannelThreads)
{
}

SrcMultiProcessing::~SrcMultiProcessing()
{
    // A no-op when the subclass has stopped the thread already, as it must.
    StopBeforeDestruction();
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

int SrcMultiProcessing::Entry()
{
    for (int job = 0; job < m_jobCount; ++job)
    {
        SetFailed(false);
        if (!Guarded(job, [&] { return BeginJob(job); }))
            SetFailed(true);
        if (!IsFailed())
        {
            switch (m_processingMode)
            {
            case PerChannelThreads: RunChannelThreads(job); break;
            case Sequential: RunSequential(job); break;
            case NoChannelStep: RunWithoutChannelStep(job); break;
            default: break;
            }
            Guarded(job, [&] { return EndJob(job); });
        }
        if (ShouldStop())
            break;
    }
    // The converters' workers end with the run that used them, not at the program's exit.
    QDspStopParallelThreads();
    NotifyDone();
    return 0;
}

void SrcMultiProcessing::RunChannelThreads(int job)
{
    try
    {
        RunChannelBlocks(job);
    }
    catch (...)
    {
        LogUnexpectedError(job);
        SetFailed(true);
    }
    // Also after an error: no channel thread may outlive the job it serves.
    for (SrcChannelThread* thread : m_channelThreads)
    {
        if (!thread)
            continue;
        thread->RequestStop();
        thread->PostStart();
        thread->Stop();
        delete thread;
    }
    m_channelThreads.clear();
}

void SrcMultiProcessing::RunChannelBlocks(int job)
{
    int channels = m_channelCount > 0 ? m_channelCount : 0;
    m_channelThreads.assign(channels, nullptr);
    for (int c = 0; c < channels; ++c)
    {
        SrcChannelThread* thread = new (std::nothrow) SrcChannelThread(this, job, c);
        m_channelThreads[c] = thread;
        int result = thread ? thread->Create() : SrcThreadResult::CreateFailed;
        if (result == SrcThreadResult::Ok)
            result = thread->Run();
        if (result != SrcThreadResult::Ok)
        {
            // Waiting for this channel's done would never end: the job fails instead.
            SrcLogMessage(wxString::Format("Starting the thread of channel %i failed with %i.", c, result),
                          SRC_LOG_ERROR);
            SetFailed(true);
            return;
        }
    }
    for (;;)
    {
        if (!ReadBlock(job))
            break;
        for (SrcChannelThread* thread : m_channelThreads)
            thread->PostStart();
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
    if (!Guarded(job, [&] { return SequentialBlocks(job); }))
        SetFailed(true);
}

bool SrcMultiProcessing::SequentialBlocks(int job)
{
    for (;;)
    {
        if (!ReadBlock(job))
            break;
        bool processed = true;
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
    if (!Guarded(job,
                 [&]
                 {
                     for (;;)
                     {
                         if (!ReadBlock(job))
                             break;
                         if (!WriteBlock(job))
                             break;
                         if (ShouldStop())
                             break;
                     }
                     return true;
                 }))
        SetFailed(true);
}
