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
    StopChannelThreads();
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
    // The next job may reuse the threads of one that went well; after a failure they start afresh.
    if (IsFailed())
        StopChannelThreads();
}

void SrcMultiProcessing::StopChannelThreads()
{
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
    const size_t channels = m_channelCount > 0 ? static_cast<size_t>(m_channelCount) : 0;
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
        m_channelThreads[c] = thread;
        int result = thread ? thread->Create() : SrcThreadResult::CreateFailed;
        if (result == SrcThreadResult::Ok)
            result = thread->Run();
        if (result != SrcThreadResult::Ok)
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
