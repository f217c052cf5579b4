#include "SrcMultiProcessing.h"

#include <deque>
#include <memory>
#include <new>
#include <thread>

#include "QDspParallel.h"
#include "QDspRandomSeed.h"
#include "SrcBlockWorker.h"
#include "SrcChannelThread.h"
#include "SrcJobLimits.h"
#include "SrcLogMessage.h"

namespace
{
// Nothing below is meant to throw; should it (out of memory, say), the job fails and the
// run still reaches its end instead of losing the thread that reports it.
void LogUnexpectedError(int job)
{
    try
    {
        SrcLogMessage(wxString::Format("Job %i ended on an unexpected error.", job), SRC_LOG_ERROR);
    }
    catch (...)
    {
        SrcLogErrorNow("A job ended on an unexpected error.");
    }
}

template <typename List, typename Item> bool Appended(List& list, Item& item)
{
    try
    {
        list.push_back(std::move(item));
        return true;
    }
    catch (...)
    {
        return false;
    }
}

// A step that took the reserve fails when reserveFails, for a step that leaves nothing to undo
// (no target open yet); any other step goes on with what the reserve served, and only an
// exception fails it.
template <typename Step> bool Guarded(int job, Step step, bool reserveFails = false)
{
    bool ok = false;
    try
    {
        ok = step();
        if (reserveFails && SrcTakeReserveUse())
        {
            // Memory ran out on the way: the step went on on the reserve, the job goes no further.
            LogUnexpectedError(job);
            ok = false;
        }
    }
    catch (...)
    {
        LogUnexpectedError(job);
    }
    // What the step let go of serves the next failure.
    SrcArmMemoryReserve();
    return ok;
}
} // namespace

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
    {
        std::lock_guard<std::mutex> lock(m_sideMutex);
        m_sidePaused = true;
    }
    const int result = SrcThread::Pause();
    if (result != SrcThreadResult::OK)
    {
        std::lock_guard<std::mutex> lock(m_sideMutex);
        m_sidePaused = false;
        m_sideChanged.notify_all();
    }
    return result;
}

int SrcMultiProcessing::Resume()
{
    const int result = SrcThread::Resume();
    std::lock_guard<std::mutex> lock(m_sideMutex);
    m_sidePaused = false;
    m_sideChanged.notify_all();
    return result;
}

void SrcMultiProcessing::SetSideStop()
{
    std::lock_guard<std::mutex> lock(m_sideMutex);
    m_sideStop = true;
    m_sidePaused = false;
    m_sideChanged.notify_all();
}

int SrcMultiProcessing::Stop()
{
    SetSideStop();
    return SrcThread::Stop();
}

int SrcMultiProcessing::RequestStop()
{
    SetSideStop();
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
    if (width > 1 && RunSideBySide(width))
        return;
    for (int job = 0; job < m_jobCount; ++job)
    {
        SetFailed(false);
        SrcArmMemoryReserve();
        SrcTakeReserveUse();
        const unsigned seeds = QDspSeedPosition();
        if (!Guarded(job, [&] { return BeginJob(job); }))
        {
            SetFailed(true);
            SkipSeedsOfFailedJob(job, seeds);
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
            Guarded(job, [&] { return EndJob(job); });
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

class SrcMultiProcessing::SideContext : public SrcSideJob
{
public:
    SideContext(SrcMultiProcessing& owner, SideRecord& record) : m_owner(owner), m_record(record) {}
    void Finished(bool done) override;
    bool Continue() override
    {
        std::unique_lock<std::mutex> lock(m_owner.m_sideMutex);
        m_owner.m_sideChanged.wait(lock, [this] { return !m_owner.m_sidePaused || m_owner.m_sideStop; });
        return !m_owner.m_sideStop;
    }
    bool Stopping() override
    {
        std::lock_guard<std::mutex> lock(m_owner.m_sideMutex);
        return m_owner.m_sideStop;
    }
    void SetFigures(const SrcJobFigures& figures) override;

private:
    SrcMultiProcessing& m_owner;
    SideRecord& m_record;
};

// One job of a side-by-side run, from its start to its release, which waits until the job
// has finished and its slot's thread has let go of it.
struct SrcMultiProcessing::SideRecord
{
    SideRecord(SrcMultiProcessing& owner) : context(owner, *this) {}
    int job = 0;
    int slot = 0;
    bool finished = false; // under m_sideMutex, as the three below
    bool slotFree = false;
    bool done = false;
    std::chrono::steady_clock::duration elapsed{0};
    SrcJobFigures figures; // under m_sideMutex
    SrcLogLines lines;
    std::chrono::steady_clock::time_point start;
    SideContext context;
};

void SrcMultiProcessing::SideContext::SetFigures(const SrcJobFigures& figures)
{
    std::lock_guard<std::mutex> lock(m_owner.m_sideMutex);
    m_record.figures = figures;
}

void SrcMultiProcessing::SideContext::Finished(bool done)
{
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_owner.m_sideMutex);
    if (m_record.finished)
        return;
    m_record.done = done;
    m_record.elapsed = now - m_record.start;
    // Last: the record may go once the lock is let go.
    m_record.finished = true;
    ++m_owner.m_sideFinished;
    m_owner.m_sideChanged.notify_all();
}

void SrcMultiProcessing::RunSideTask(SideRecord& record)
{
    // The jobs beside this one keep the other processors busy: handing work over would only cost.
    QDspSetParallelCallerOnly(true);
    record.start = std::chrono::steady_clock::now();
    bool turnTaken = false;
    try
    {
        SrcLogHold hold(&record.lines);
        SideContext& context = record.context;
        SrcArmMemoryReserve();
        SrcTakeReserveUse();
        bool began =
            !context.Stopping() && Guarded(
                                       record.job, [&] { return PrepareSideJob(record.job, record.slot); }, true);
        {
            // Every job takes its turn, so that the ones after it may begin.
            std::unique_lock<std::mutex> lock(m_sideMutex);
            if (m_sideInTurn)
                m_sideChanged.wait(lock, [&] { return m_sideBeginTurn == record.job; });
            began = began && !m_sideStop;
        }
        const unsigned seeds = QDspSeedPosition();
        if (began)
            began = Guarded(record.job, [&] { return BeginSideJob(record.job, record.slot); });
        if (!began)
            SkipSeedsOfFailedJob(record.job, seeds);
        PassBeginTurn(turnTaken);
        // A job that runs reports its end itself, perhaps later and from another thread.
        if (!began || !Guarded(record.job,
                               [&]
                               {
                                   RunSideJob(record.job, record.slot, context);
                                   return true;
                               }))
            context.Finished(false);
    }
    catch (...)
    {
        // The run waits for this job's end and its slot: both come whatever failed.
        LogUnexpectedError(record.job);
        PassBeginTurn(turnTaken);
        record.context.Finished(false);
    }
    std::lock_guard<std::mutex> lock(m_sideMutex);
    record.slotFree = true;
    ++m_sideFinished;
    m_sideChanged.notify_all();
}

void SrcMultiProcessing::SkipSeedsOfFailedJob(int job, unsigned begun)
{
    if (!QDspHasFixedSeeds())
        return;
    const int seeds = SeedsOfJob(job);
    if (seeds >= 0)
        QDspSetSeedPosition(begun + static_cast<unsigned>(seeds));
}

void SrcMultiProcessing::PassBeginTurn(bool& taken)
{
    if (taken)
        return;
    taken = true;
    std::lock_guard<std::mutex> lock(m_sideMutex);
    ++m_sideBeginTurn;
    m_sideChanged.notify_all();
}

void SrcMultiProcessing::GuardedRelease(int job, bool done, const SrcJobFigures& figures,
                                        std::chrono::steady_clock::duration elapsed)
{
    Guarded(job,
            [&]
            {
                ReleaseJob(job, done, figures, elapsed);
                return true;
            });
}

bool SrcMultiProcessing::RunSideBySide(int width)
{
    std::vector<std::unique_ptr<SrcBlockWorker>> workers;
    for (int i = 0; i < width; ++i)
        if (SrcBlockWorker* worker = new (std::nothrow) SrcBlockWorker())
            workers.emplace_back(worker);
    if (workers.size() < 2)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_sideMutex);
        m_sideStop = false;
        m_sideBeginTurn = 0;
        m_sideFinished = 0;
        // Only fixed seeds make the order in which jobs draw them show in the targets.
        m_sideInTurn = QDspHasFixedSeeds();
    }
    // Jobs started ahead of the first one not yet released: only their lines wait in memory.
    const size_t window = workers.size() * 64;
    std::vector<SideRecord*> onWorker(workers.size(), nullptr);
    std::deque<std::unique_ptr<SideRecord>> running; // in job order
    int next = 0;
    if (ShouldStop())
        SetSideStop();
    for (;;)
    {
        std::unique_lock<std::mutex> lock(m_sideMutex);
        const unsigned seen = m_sideFinished;
        const bool stop = m_sideStop;
        for (size_t w = 0; w < workers.size(); ++w)
        {
            if (onWorker[w] && onWorker[w]->slotFree)
                onWorker[w] = nullptr;
            if (onWorker[w] || stop || next >= m_jobCount || running.size() >= window)
                continue;
            std::unique_ptr<SideRecord> record(new (std::nothrow) SideRecord(*this));
            if (!record || !Appended(running, record))
            {
                // Short of memory: tried again once a job has ended; with none running, the
                // job fails instead.
                if (running.empty())
                {
                    ++m_sideBeginTurn;
                    lock.unlock();
                    SkipSeedsOfFailedJob(next, QDspSeedPosition());
                    LogUnexpectedError(next);
                    GuardedRelease(next++);
                    lock.lock();
                }
                break;
            }
            SideRecord* started = running.back().get();
            started->job = next++;
            started->slot = static_cast<int>(w);
            onWorker[w] = started;
            lock.unlock();
            // Without a thread of its own the job runs right here.
            workers[w]->Start(
                [this, started]
                {
                    RunSideTask(*started);
                    return true;
                });
            lock.lock();
        }
        while (!running.empty() && running.front()->finished && running.front()->slotFree)
        {
            std::unique_ptr<SideRecord> record = std::move(running.front());
            running.pop_front();
            if (onWorker[static_cast<size_t>(record->slot)] == record.get())
                onWorker[static_cast<size_t>(record->slot)] = nullptr;
            lock.unlock();
            record->lines.Write();
            GuardedRelease(record->job, record->done, record->figures, record->elapsed);
            lock.lock();
        }
        if (running.empty() && (stop || next >= m_jobCount))
            break;
        if (!running.empty() && running.front()->figures.written)
        {
            const int job = running.front()->job;
            const SrcJobFigures figures = running.front()->figures;
            lock.unlock();
            Guarded(job,
                    [&]
                    {
                        ShowSideProgress(job, figures);
                        return true;
                    });
            lock.lock();
        }
        m_sideChanged.wait_for(lock, std::chrono::milliseconds(50),
                               [&] { return m_sideFinished != seen || m_sideStop != stop; });
        lock.unlock();
        if (ShouldStop())
            SetSideStop();
    }
    for (const std::unique_ptr<SrcBlockWorker>& worker : workers)
        worker->LetGo();
    workers.clear();
    return true;
}
