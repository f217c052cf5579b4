#include "SrcMultiProcessing.h"

#include "SrcChannelThread.h"
#include "SrcLogMessage.h"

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
        if (!BeginJob(job))
            SetFailed(true);
        if (!IsFailed())
        {
            switch (m_processingMode)
            {
            case PerChannelThreads:
                RunChannelThreads(job);
                break;
            case Sequential:
                RunSequential(job);
                break;
            case NoChannelStep:
                RunWithoutChannelStep(job);
                break;
            default:
                break;
            }
            EndJob(job);
        }
        if (ShouldStop())
            break;
    }
    NotifyDone();
    return 0;
}

void SrcMultiProcessing::RunChannelThreads(int job)
{
    int channels = m_channelCount > 0 ? m_channelCount : 0;
    m_channelThreads.assign(channels, nullptr);
    bool started = true;
    for (int c = 0; c < channels && started; ++c)
    {
        SrcChannelThread* thread = new SrcChannelThread(this, job, c);
        m_channelThreads[c] = thread;
        int result = thread->Create();
        if (result == SrcThreadResult::Ok)
            result = thread->Run();
        if (result != SrcThreadResult::Ok)
        {
            // Waiting for this channel's done would never end: the job fails instead.
            SrcLogMessage(wxString::Format("Starting the thread of channel %i failed with %i.", c, result),
                          SRC_LOG_ERROR);
            SetFailed(true);
            started = false;
        }
    }
    while (started)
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

void SrcMultiProcessing::RunSequential(int job)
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
}

void SrcMultiProcessing::RunWithoutChannelStep(int job)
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
}
