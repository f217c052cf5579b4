#include "QDspParallel.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "QDspAlignedAlloc.h"
#include "QDspLogMessage.h"

namespace
{

// Below this much work per chunk the hand-over to another thread costs more than it saves: a
// sleeping worker takes tens of microseconds to wake, so smaller chunks reach it after the
// caller has run them all and only add the wake-up. Measured on whole conversions, this floor
// gives the least processor time at no loss of wall time.
const uint64_t kDefaultMinChunkCost = 1u << 24;

// Beyond any processor count the kernels can use; a fixed table needs no allocation to grow.
const unsigned kMaxWorkers = 255;

struct Job
{
    const std::function<void(uint32_t, uint32_t)>* fn;
    uint32_t count;
    uint32_t grain;
    uint32_t next;       // first item not yet handed out
    uint32_t unfinished; // chunks handed out or not yet, still running or to run
    bool waiting;        // the caller sleeps on done
    std::condition_variable done;
};

// Owns its workers: they are joined by Stop, at the latest when the pool is destroyed at exit.
class Pool
{
public:
    static Pool& Get()
    {
        static Pool pool;
        return pool;
    }

    ~Pool() { Stop(); }

    // Starts the workers still missing, unless the system refused one since the last
    // change; gives the threads (the caller included) that a call can count on.
    unsigned Ready()
    {
        const unsigned wanted = m_wanted.load(std::memory_order_relaxed);
        if (m_workerCount.load(std::memory_order_acquire) + 1 < wanted && !m_refused.load(std::memory_order_relaxed))
            StartWorkers();
        return std::min(wanted, m_workerCount.load(std::memory_order_acquire) + 1);
    }

    unsigned SetThreads(unsigned threads)
    {
        if (threads == 0)
            threads = std::max(1u, std::thread::hardware_concurrency());
        threads = std::min(threads, kMaxWorkers + 1);
        m_wanted.store(threads, std::memory_order_relaxed);
        // Workers are only ever added; extra ones just find less to take.
        m_refused.store(false, std::memory_order_relaxed);
        return threads;
    }

    void Stop()
    {
        std::lock_guard<std::mutex> life(m_lifeMutex);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_work.notify_all();
        for (unsigned i = 0; i < m_workers; ++i)
            pthread_join(m_worker[i], nullptr);
        m_workers = 0;
        m_workerCount.store(0, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = false;
            m_wakeTokens = 0;
        }
        m_refused.store(false, std::memory_order_relaxed);
    }

    unsigned WorkerCount() const { return m_workerCount.load(std::memory_order_acquire); }

    void Run(Job& job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_queue.push_back(&job);
        // Only as many sleepers as there are chunks beyond the caller's own: a worker woken for
        // nothing costs as much as one that helps.
        const uint32_t chunks = (job.count + job.grain - 1) / job.grain;
        for (unsigned wake = std::min<unsigned>(chunks - 1, m_sleepers - m_wakeTokens); wake > 0; --wake)
        {
            ++m_wakeTokens;
            m_work.notify_one();
        }
        while (job.next < job.count)
            RunChunk(job, lock);
        if (job.unfinished == 0)
            return;
        job.waiting = true;
        job.done.wait(lock, [&] { return job.unfinished == 0; });
    }

private:
    Pool() { SetThreads(0); }

    void StartWorkers()
    {
        std::lock_guard<std::mutex> life(m_lifeMutex);
        const unsigned wanted = m_wanted.load(std::memory_order_relaxed);
        while (m_workers + 1 < wanted && !m_refused.load(std::memory_order_relaxed))
        {
            // pthread directly: a refusal is a result code here, never an exception.
            const int result = pthread_create(&m_worker[m_workers], nullptr, &Pool::WorkerMain, this);
            if (result != 0)
            {
                m_refused.store(true, std::memory_order_relaxed);
                QDspLogMessage(QDspFormatString("Only %u of %u worker threads could be started (error %i): the "
                                                "conversion runs slower, with the same result.",
                                                m_workers + 1, wanted, result),
                               QDSP_LOG_WARNING);
                break;
            }
            ++m_workers;
            m_workerCount.store(m_workers, std::memory_order_release);
        }
    }

    static void* WorkerMain(void* pool)
    {
        try
        {
            static_cast<Pool*>(pool)->Work();
        }
        catch (...)
        {
        }
        return nullptr;
    }

    // Called and returns with the lock held; runs the chunk without it.
    void RunChunk(Job& job, std::unique_lock<std::mutex>& lock)
    {
        const uint32_t begin = job.next;
        const uint32_t end = job.count - begin > job.grain ? begin + job.grain : job.count;
        job.next = end;
        if (end == job.count)
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &job));
        lock.unlock();
        (*job.fn)(begin, end);
        lock.lock();
        if (--job.unfinished == 0 && job.waiting)
            job.done.notify_one();
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            if (m_queue.empty() && !m_quit)
            {
                // A wake-up is taken as a token, so that Run wakes no more sleepers than it has
                // chunks for; a token left for a job already taken just lets this worker look.
                ++m_sleepers;
                m_work.wait(lock, [&] { return m_wakeTokens > 0 || m_quit; });
                --m_sleepers;
                if (m_wakeTokens > 0)
                    --m_wakeTokens;
                continue;
            }
            // Work handed out before the stop is still helped with; the callers finish the rest.
            if (m_queue.empty())
                return;
            RunChunk(*m_queue.front(), lock);
        }
    }

    std::mutex m_mutex; // guards the queue and the quit flag
    std::condition_variable m_work;
    std::deque<Job*> m_queue; // jobs with chunks not yet handed out, oldest first
    bool m_quit = false;
    unsigned m_sleepers = 0;   // workers waiting on m_work
    unsigned m_wakeTokens = 0; // wake-ups granted and not yet taken, at most m_sleepers

    std::mutex m_lifeMutex; // guards the worker table; starts and stops one at a time
    pthread_t m_worker[kMaxWorkers];
    unsigned m_workers = 0;
    std::atomic<unsigned> m_workerCount{0};
    std::atomic<unsigned> m_wanted{1};
    std::atomic<bool> m_refused{false}; // the system refused a worker since the last change
};

std::atomic<uint64_t> g_minChunkCost{kDefaultMinChunkCost};

struct Scratch
{
    ~Scratch()
    {
        if (data)
            QDspAlignedFree(data);
    }
    double* data = nullptr;
    uint64_t count = 0;
};

} // namespace

namespace
{
thread_local bool t_callerOnly = false;
} // namespace

bool QDspSetParallelCallerOnly(bool on)
{
    const bool before = t_callerOnly;
    t_callerOnly = on;
    return before;
}

void QDspParallelFor(uint32_t count, uint64_t cost, const std::function<void(uint32_t, uint32_t)>& fn)
{
    if (count == 0)
        return;
    if (t_callerOnly)
    {
        fn(0, count);
        return;
    }
    Pool& pool = Pool::Get();
    // Items per chunk: enough work to be worth handing over, and no more chunks than threads.
    const uint64_t floor = g_minChunkCost.load(std::memory_order_relaxed);
    uint64_t grain = cost >= floor ? 1 : floor / std::max<uint64_t>(cost, 1);
    if (grain >= count)
    {
        fn(0, count);
        return;
    }
    const uint64_t threads = pool.Ready();
    grain = std::max<uint64_t>(grain, (count + threads - 1) / threads);
    if (threads <= 1 || grain >= count)
    {
        fn(0, count);
        return;
    }
    Job job;
    job.fn = &fn;
    job.count = count;
    job.grain = static_cast<uint32_t>(grain);
    job.next = 0;
    job.unfinished = static_cast<uint32_t>((count + grain - 1) / grain);
    job.waiting = false;
    pool.Run(job);
}

unsigned QDspSetParallelThreads(unsigned threads)
{
    return Pool::Get().SetThreads(threads);
}

uint64_t QDspSetParallelChunkCost(uint64_t cost)
{
    g_minChunkCost.store(cost ? cost : kDefaultMinChunkCost, std::memory_order_relaxed);
    return g_minChunkCost.load(std::memory_order_relaxed);
}

void QDspStopParallelThreads()
{
    Pool::Get().Stop();
}

unsigned QDspParallelWorkerCount()
{
    return Pool::Get().WorkerCount();
}

double* QDspChunkScratch(uint64_t count)
{
    thread_local Scratch scratch;
    if (scratch.count < count)
    {
        if (scratch.data)
            QDspAlignedFree(scratch.data);
        scratch.data = static_cast<double*>(QDspAlignedAlloc(sizeof(double) * count, 64));
        scratch.count = scratch.data ? count : 0;
    }
    return scratch.data;
}
