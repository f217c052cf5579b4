#pragma once

#include "SrcSemaphore.h"
#include "SrcThread.h"

class SrcMultiProcessing;

// Processes one channel of every block, on its own thread, in lock-step with the conversion
// thread: it waits for a start, calls the owner's ProcessChannel, posts done. It serves one
// job after another, so a batch of short files does not start and stop a thread per file.
// A start posted after a stop request lets it end instead.
class SrcChannelThread : public SrcThread
{
public:
    SrcChannelThread(SrcMultiProcessing* owner, int job, int channel);
    ~SrcChannelThread() override;

    int Entry() override;

    // Conversion thread: start one block, and wait until it has been processed.
    void PostStart() { m_start.Post(); }
    void WaitDone() { m_done.Wait(); }
    // Conversion thread, between a done and the next start: the job the next blocks belong to.
    void SetJob(int job) { m_job = job; }

private:
    SrcMultiProcessing* m_owner;
    int m_job;
    int m_channel;
    SrcSemaphore m_done;
    SrcSemaphore m_start;
};
