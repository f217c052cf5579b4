#include "SrcBatchScheduler.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include <wx/thread.h>

#include "QDspParallel.h"
#include "QDspRandomSeed.h"
#include "SrcBlockWorker.h"
#include "SrcGuardedStep.h"
#include "SrcLogMessage.h"

namespace
{
std::atomic<int> theDefaultWidth{0};

// One a processor, each running on its own, at most 32.
int ProcessorWidth()
{
    const int cores = wxThread::GetCPUCount();
    return cores > 32 ? 32 : cores < 1 ? 1 : cores;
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
void Release(SrcBatchJobs& batch, int job, bool done = false, const SrcJobFigures& figures = SrcJobFigures(),
             std::chrono::steady_clock::duration elapsed = std::chrono::steady_clock::duration(0))
{
    SrcGuarded(job,
               [&]
               {
                   batch.ReleaseJob(job, done, figures, elapsed);
                   return true;
               });
}
} // namespace

int SrcBatchScheduler::DefaultWidth(int kind, int channels)
{
    if (kind == SRC_MODE_D2P)
    {
        // A channel's converter and blocks take about 10 MB at 2.8 MHz: 32 channels at once keep a
        // run near 300 MB. Measured on 15 processors, stereo jobs finish soonest 15 at a time and
        // six-channel ones 5 at a time.
        const int budget = 32;
        return std::min(ProcessorWidth(), std::max(1, budget / std::max(1, channels)));
    }
    // A few blocks each keep the memory small.
    const int set = theDefaultWidth.load();
    return set > 0 ? set : ProcessorWidth();
}

void SrcBatchScheduler::SetDefaultWidth(int jobs)
{
    theDefaultWidth.store(jobs > 0 ? jobs : 0);
}

void SrcBatchScheduler::SetPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paused = paused;
    if (!paused)
        m_changed.notify_all();
}

void SrcBatchScheduler::Stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    m_paused = false;
    m_changed.notify_all();
}

class SrcBatchScheduler::Context : public SrcSideJob
{
public:
    Context(SrcBatchScheduler& owner, Record& record) : m_owner(owner), m_record(record) {}
    void Finished(bool done) override;
    bool Continue() override
    {
        std::unique_lock<std::mutex> lock(m_owner.m_mutex);
        m_owner.m_changed.wait(lock, [this] { return !m_owner.m_paused || m_owner.m_stop; });
        return !m_owner.m_stop;
    }
    bool Stopping() override
    {
        std::lock_guard<std::mutex> lock(m_owner.m_mutex);
        return m_owner.m_stop;
    }
    void SetFigures(const SrcJobFigures& figures) override;

private:
    SrcBatchScheduler& m_owner;
    Record& m_record;
};

// One job of a side-by-side run, from its start to its release, which waits until the job
// has finished and its slot's thread has let go of it.
struct SrcBatchScheduler::Record
{
    Record(SrcBatchScheduler& owner) : context(owner, *this) {}
    int job = 0;
    int slot = 0;
    bool finished = false; // under m_mutex, as the three below
    bool slotFree = false;
    bool done = false;
    std::chrono::steady_clock::duration elapsed{0};
    SrcJobFigures figures; // under m_mutex
    SrcLogLines lines;
    std::chrono::steady_clock::time_point start;
    Context context;
};

void SrcBatchScheduler::Context::SetFigures(const SrcJobFigures& figures)
{
    std::lock_guard<std::mutex> lock(m_owner.m_mutex);
    m_record.figures = figures;
}

void SrcBatchScheduler::Context::Finished(bool done)
{
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_owner.m_mutex);
    if (m_record.finished)
        return;
    m_record.done = done;
    m_record.elapsed = now - m_record.start;
    // Last: the record may go once the lock is let go.
    m_record.finished = true;
    ++m_owner.m_finished;
    m_owner.m_changed.notify_all();
}

void SrcBatchScheduler::RunTask(SrcBatchJobs& batch, Record& record)
{
    // The jobs beside this one keep the other processors busy: handing work over would only cost.
    QDspSetParallelCallerOnly(true);
    record.start = std::chrono::steady_clock::now();
    bool turnTaken = false;
    try
    {
        SrcLogHold hold(&record.lines);
        Context& context = record.context;
        SrcArmMemoryReserve();
        SrcTakeReserveUse();
        bool began =
            !context.Stopping() && SrcGuarded(
                                       record.job, [&] { return batch.PrepareSideJob(record.job, record.slot); }, true);
        {
            // Every job takes its turn, so that the ones after it may begin.
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_inTurn)
                m_changed.wait(lock, [&] { return m_beginTurn == record.job; });
            began = began && !m_stop;
        }
        const unsigned seeds = QDspSeedPosition();
        if (began)
            began = SrcGuarded(record.job, [&] { return batch.BeginSideJob(record.job, record.slot); });
        if (!began)
            SrcSkipSeedsOfFailedJob(batch.SeedsOfJob(record.job), seeds);
        PassBeginTurn(turnTaken);
        // A job that runs reports its end itself, perhaps later and from another thread.
        if (!began || !SrcGuarded(record.job,
                                  [&]
                                  {
                                      batch.RunSideJob(record.job, record.slot, context);
                                      return true;
                                  }))
            context.Finished(false);
    }
    catch (...)
    {
        // The run waits for this job's end and its slot: both come whatever failed.
        SrcLogUnexpectedError(record.job);
        PassBeginTurn(turnTaken);
        record.context.Finished(false);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    record.slotFree = true;
    ++m_finished;
    m_changed.notify_all();
}

void SrcBatchScheduler::PassBeginTurn(bool& taken)
{
    if (taken)
        return;
    taken = true;
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_beginTurn;
    m_changed.notify_all();
}

bool SrcBatchScheduler::Run(SrcBatchJobs& batch, int jobs, int width)
{
    std::vector<std::unique_ptr<SrcBlockWorker>> workers;
    for (int i = 0; i < width; ++i)
        if (SrcBlockWorker* worker = new (std::nothrow) SrcBlockWorker())
            workers.emplace_back(worker);
    if (workers.size() < 2)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = false;
        m_beginTurn = 0;
        m_finished = 0;
        // Only fixed seeds make the order in which jobs draw them show in the targets.
        m_inTurn = QDspHasFixedSeeds();
    }
    // Jobs started ahead of the first one not yet released: only their lines wait in memory.
    const size_t window = workers.size() * 64;
    std::vector<Record*> onWorker(workers.size(), nullptr);
    std::deque<std::unique_ptr<Record>> running; // in job order
    int next = 0;
    if (batch.RunShouldStop())
        Stop();
    for (;;)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const unsigned seen = m_finished;
        const bool stop = m_stop;
        for (size_t w = 0; w < workers.size(); ++w)
        {
            if (onWorker[w] && onWorker[w]->slotFree)
                onWorker[w] = nullptr;
            if (onWorker[w] || stop || next >= jobs || running.size() >= window)
                continue;
            std::unique_ptr<Record> record(new (std::nothrow) Record(*this));
            if (!record || !Appended(running, record))
            {
                // Short of memory: tried again once a job has ended; with none running, the
                // job fails instead.
                if (running.empty())
                {
                    ++m_beginTurn;
                    lock.unlock();
                    SrcSkipSeedsOfFailedJob(batch.SeedsOfJob(next), QDspSeedPosition());
                    SrcLogUnexpectedError(next);
                    Release(batch, next++);
                    lock.lock();
                }
                break;
            }
            Record* started = running.back().get();
            started->job = next++;
            started->slot = static_cast<int>(w);
            onWorker[w] = started;
            lock.unlock();
            // Without a thread of its own the job runs right here.
            workers[w]->Start(
                [this, &batch, started]
                {
                    RunTask(batch, *started);
                    return true;
                });
            lock.lock();
        }
        while (!running.empty() && running.front()->finished && running.front()->slotFree)
        {
            std::unique_ptr<Record> record = std::move(running.front());
            running.pop_front();
            if (onWorker[static_cast<size_t>(record->slot)] == record.get())
                onWorker[static_cast<size_t>(record->slot)] = nullptr;
            lock.unlock();
            record->lines.Write();
            Release(batch, record->job, record->done, record->figures, record->elapsed);
            lock.lock();
        }
        if (running.empty() && (stop || next >= jobs))
            break;
        if (!running.empty() && running.front()->figures.written)
        {
            const int job = running.front()->job;
            const SrcJobFigures figures = running.front()->figures;
            lock.unlock();
            SrcGuarded(job,
                       [&]
                       {
                           batch.ShowSideProgress(job, figures);
                           return true;
                       });
            lock.lock();
        }
        m_changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return m_finished != seen || m_stop != stop; });
        lock.unlock();
        if (batch.RunShouldStop())
            Stop();
    }
    for (const std::unique_ptr<SrcBlockWorker>& worker : workers)
        worker->LetGo();
    workers.clear();
    return true;
}
