/*
 * Repeats one cycle: wait for a start, process the channel's next block, post done. A failure,
 * returned or thrown, is set at the owner before done is posted, so the conversion thread finds it
 * once WaitDone returns.
 */
#include "SrcChannelThread.h"

#include "SrcMultiProcessing.h"

SrcChannelThread::SrcChannelThread(SrcMultiProcessing* owner, int job, int channel)
    : m_owner(owner), m_job(job), m_channel(channel), m_done(), m_start()
{
}

SrcChannelThread::~SrcChannelThread()
{
    StopBeforeDestruction();
}

int SrcChannelThread::Entry()
{
    for (;;)
    {
        m_start.Wait();
        if (ShouldStop())
            return 0;
        bool processed = false;
        // The conversion thread waits for done whatever happens here.
        try
        {
            processed = m_owner->ProcessChannel(m_job, m_channel);
        }
        catch (...)
        {
            processed = false;
        }
        if (!processed)
            m_owner->SetFailed(true);
        m_done.Post();
    }
}
