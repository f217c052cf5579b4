#include "QDspParallel.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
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

// Calls that can hand out chunks at the same time; a call finding every slot taken runs on
// its caller alone, with the same results.
const unsigned kSlots = 16;

// How long a worker that ran out of chunks keeps looking before it sleeps: the next call of
// a block usually comes within this, and waking a sleeper takes far longer in a virtual machine.
const auto kSpin = std::chrono::microseconds(40);

// How long a caller whose chunks are all claimed waits for the helpers' last ones before it
// sleeps: these end within a chunk's time, and sleeping adds a wake-up.
const auto kCallerSpin = std::chrono::microseconds(100);

struct Task
{
    const std::function<void(uint32_t, uint32_t)>* fn;
    uint32_t count;
    uint32_t grain;
    uint32_t chunks;
    std::atomic<uint32_t> next{0}; // first chunk not yet claimed
};

// A caller's task is reached through a slot that outlives it: a worker first counts itself
// in and only then looks at the task, and the caller withdraws the task and then waits until
// no worker is counted, so no worker touches a task after its call returned.
struct Slot
{
    std::atomic<bool> owned{false};
    std::atomic<Task*> task{nullptr};
    std::atomic<unsigned> helpers{0};
    std::mutex mutex; // with idle: the caller sleeping until the helpers are gone
    std::condition_variable idle;
    bool callerSleeps = false;
};

// The processors this process may run on (taskset narrows them), else all the system has:
// more workers than that only take turns with the threads they would help.
unsigned ProcessorsToRunOn()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

inline void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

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
            threads = ProcessorsToRunOn();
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
            m_quit.store(true);
        }
        m_work.notify_all();
        for (unsigned i = 0; i < m_workers; ++i)
            pthread_join(m_worker[i], nullptr);
        m_workers = 0;
        m_workerCount.store(0, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit.store(false);
            m_wakeTokens = 0;
        }
        m_refused.store(false, std::memory_order_relaxed);
    }

    unsigned WorkerCount() const { return m_workerCount.load(std::memory_order_acquire); }

    // False when every slot is taken: the caller then runs the task itself.
    bool Run(Task& task)
    {
        Slot* slot = nullptr;
        for (Slot& s : m_slots)
        {
            bool expected = false;
            if (!s.owned.load(std::memory_order_relaxed) &&
                s.owned.compare_exchange_strong(expected, true, std::memory_order_acquire))
            {
                slot = &s;
                break;
            }
        }
        if (!slot)
            return false;
        slot->task.store(&task);
        m_open.fetch_add(1);
        // The caller wakes two sleepers at most, since every wake-up is a system call that
        // delays its own chunk; each worker finding chunks left wakes one more.
        Wake(task, 2);
        Claim(task);
        slot->task.store(nullptr);
        WaitForHelpers(*slot);
        slot->owned.store(false, std::memory_order_release);
        return true;
    }

private:
    Pool()
    {
        SetThreads(0);
        pthread_atfork(nullptr, nullptr, &Pool::InChild);
    }

    // A forked child has only the thread that forked: it forgets the workers (joining them at
    // its exit would fail) and every call and lock the others had under way, and starts
    // workers of its own when it needs them.
    static void InChild()
    {
        Pool& pool = Get();
        new (&pool.m_mutex) std::mutex;
        new (&pool.m_work) std::condition_variable;
        new (&pool.m_lifeMutex) std::mutex;
        for (Slot& slot : pool.m_slots)
        {
            slot.owned.store(false);
            slot.task.store(nullptr);
            slot.helpers.store(0);
            new (&slot.mutex) std::mutex;
            new (&slot.idle) std::condition_variable;
            slot.callerSleeps = false;
        }
        pool.m_open.store(0);
        pool.m_spinners.store(0);
        pool.m_sleepers.store(0);
        pool.m_quit.store(false);
        pool.m_wakeTokens = 0;
        pool.m_workers = 0;
        pool.m_workerCount.store(0);
    }

    // Runs chunks of task until none is left to claim; the one who finds the task used up
    // first closes it.
    void Claim(Task& task)
    {
        for (;;)
        {
            const uint32_t chunk = task.next.fetch_add(1, std::memory_order_relaxed);
            if (chunk >= task.chunks)
            {
                if (chunk == task.chunks)
                    m_open.fetch_sub(1);
                return;
            }
            const uint32_t begin = chunk * task.grain;
            const uint32_t end = task.count - begin > task.grain ? begin + task.grain : task.count;
            (*task.fn)(begin, end);
        }
    }

    // Wakes up to most sleepers for the chunks of task that neither the threads already on
    // it nor the spinning workers will take.
    void Wake(const Task& task, unsigned most)
    {
        if (m_sleepers.load() == 0)
            return;
        const uint32_t next = task.next.load(std::memory_order_relaxed);
        const uint32_t left = next < task.chunks ? task.chunks - next : 0;
        const unsigned spinning = m_spinners.load(std::memory_order_relaxed) + 1;
        unsigned wake = left > spinning ? std::min(left - spinning, most) : 0;
        if (wake == 0)
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            wake = std::min(wake, m_sleepers.load() - m_wakeTokens);
            m_wakeTokens += wake;
        }
        for (; wake > 0; --wake)
            m_work.notify_one();
    }

    void WaitForHelpers(Slot& slot)
    {
        const auto until = std::chrono::steady_clock::now() + kCallerSpin;
        while (slot.helpers.load() != 0)
        {
            for (int i = 0; i < 64; ++i)
                Pause();
            if (std::chrono::steady_clock::now() >= until)
            {
                std::unique_lock<std::mutex> lock(slot.mutex);
                slot.callerSleeps = true;
                slot.idle.wait(lock, [&] { return slot.helpers.load() == 0; });
                slot.callerSleeps = false;
                return;
            }
        }
    }

    // Helps with the task of a slot, if it still has one; true when it did.
    bool Help(Slot& slot)
    {
        slot.helpers.fetch_add(1);
        Task* task = slot.task.load();
        if (task)
        {
            Wake(*task, 1);
            Claim(*task);
        }
        if (slot.helpers.fetch_sub(1) == 1)
        {
            std::lock_guard<std::mutex> lock(slot.mutex);
            if (slot.callerSleeps)
                slot.idle.notify_one();
        }
        return task != nullptr;
    }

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

    bool Spin()
    {
        m_spinners.fetch_add(1, std::memory_order_relaxed);
        bool found = false;
        const auto until = std::chrono::steady_clock::now() + kSpin;
        do
        {
            for (int i = 0; i < 64 && !found; ++i)
            {
                Pause();
                found = m_open.load(std::memory_order_relaxed) > 0 || m_quit.load(std::memory_order_relaxed);
            }
        } while (!found && std::chrono::steady_clock::now() < until);
        m_spinners.fetch_sub(1, std::memory_order_relaxed);
        return found;
    }

    void Work()
    {
        for (;;)
        {
            // Work handed out before the stop is still helped with; the callers finish the rest.
            bool helped = false;
            if (m_open.load() > 0)
                for (Slot& slot : m_slots)
                    if (slot.task.load(std::memory_order_relaxed))
                        helped = Help(slot) || helped;
            if (m_quit.load())
                return;
            if (helped || Spin())
                continue;
            // A wake-up is taken as a token, so that no more sleepers wake than there are
            // chunks for; a token left for a task already taken just lets this worker look.
            std::unique_lock<std::mutex> lock(m_mutex);
            m_sleepers.fetch_add(1);
            m_work.wait(lock, [&] { return m_wakeTokens > 0 || m_quit.load() || m_open.load() > 0; });
            m_sleepers.fetch_sub(1);
            if (m_wakeTokens > 0)
                --m_wakeTokens;
        }
    }

    Slot m_slots[kSlots];
    std::atomic<unsigned> m_open{0}; // tasks with chunks not yet claimed
    std::atomic<unsigned> m_spinners{0};
    std::atomic<unsigned> m_sleepers{0}; // workers waiting on m_work (changed under m_mutex)
    std::atomic<bool> m_quit{false};
    std::mutex m_mutex; // guards the wake tokens and the sleeping
    std::condition_variable m_work;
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
    // As many chunks, of even size: a short last chunk would leave the call waiting on a full one.
    const uint64_t chunks = (count + grain - 1) / grain;
    grain = (count + chunks - 1) / chunks;
    Task task;
    task.fn = &fn;
    task.count = count;
    task.grain = static_cast<uint32_t>(grain);
    task.chunks = static_cast<uint32_t>((count + grain - 1) / grain);
    if (!pool.Run(task))
        fn(0, count);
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
