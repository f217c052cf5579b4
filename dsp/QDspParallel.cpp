#include "QDspParallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "QDspAlignedAlloc.h"

namespace {

// Below this much work per chunk the hand-over to another thread costs more than it saves.
const uint64_t kMinChunkCost = 1u << 18;

struct Job
{
    const std::function<void(uint32_t, uint32_t)>* fn;
    uint32_t count;
    uint32_t grain;
    uint32_t next;        // first item not yet handed out
    uint32_t unfinished;  // chunks handed out or not yet, still running or to run
    std::condition_variable done;
};

// Never destroyed: its workers may still be waiting when the process exits.
class Pool
{
public:
    static Pool& Get()
    {
        static Pool* pool = new Pool;
        return *pool;
    }

    unsigned Threads() const { return m_threads.load(std::memory_order_relaxed); }

    unsigned SetThreads(unsigned threads)
    {
        if (threads == 0)
            threads = std::max(1u, std::thread::hardware_concurrency());
        m_threads.store(threads, std::memory_order_relaxed);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Workers are only ever added; extra ones just find less to take.
        while (m_started + 1 < threads)
        {
            std::thread(&Pool::Work, this).detach();
            ++m_started;
        }
        return threads;
    }

    void Run(Job& job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_queue.push_back(&job);
        const uint32_t chunks = (job.count + job.grain - 1) / job.grain;
        if (chunks > 2)
            m_work.notify_all();
        else
            m_work.notify_one();
        while (job.next < job.count)
            RunChunk(job, lock);
        job.done.wait(lock, [&] { return job.unfinished == 0; });
    }

private:
    Pool() { SetThreads(0); }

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
        if (--job.unfinished == 0)
            job.done.notify_all();
    }

    void Work()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            m_work.wait(lock, [&] { return !m_queue.empty(); });
            RunChunk(*m_queue.front(), lock);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_work;
    std::deque<Job*> m_queue;  // jobs with chunks not yet handed out, oldest first
    unsigned m_started = 0;
    std::atomic<unsigned> m_threads{1};
};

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

}  // namespace

void QDspParallelFor(uint32_t count, uint64_t cost, const std::function<void(uint32_t, uint32_t)>& fn)
{
    if (count == 0)
        return;
    Pool& pool = Pool::Get();
    const uint64_t threads = pool.Threads();
    // Items per chunk: enough work to be worth handing over, and no more chunks than threads.
    uint64_t grain = cost >= kMinChunkCost ? 1 : kMinChunkCost / std::max<uint64_t>(cost, 1);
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
    pool.Run(job);
}

unsigned QDspSetParallelThreads(unsigned threads)
{
    return Pool::Get().SetThreads(threads);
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
