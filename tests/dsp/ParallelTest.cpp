#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "QDspParallel.h"
#include "ThreadRefusal.h"

// Every item runs exactly once, whoever calls, however the work is split, and calls from
// several threads at once share the workers without mixing their items.
TEST(Parallel, EveryItemRunsOnceWhileSeveralThreadsCall)
{
    QDspSetParallelThreads(4);
    struct Case
    {
        uint32_t count;
        uint64_t cost;
    };
    const Case cases[] = {{0, 1u << 20}, {1, 1u << 20}, {7, 1u << 20}, {1000, 1u << 20}, {1000, 1}, {3, 0}};
    std::vector<std::thread> callers;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        callers.emplace_back(
            [&]
            {
                for (int round = 0; round < 50; ++round)
                    for (const Case& c : cases)
                    {
                        std::vector<std::atomic<int>> hits(c.count);
                        QDspParallelFor(c.count, c.cost,
                                        [&](uint32_t begin, uint32_t end)
                                        {
                                            if (begin >= end || end > c.count)
                                                ++failures;
                                            for (uint32_t i = begin; i < end; ++i)
                                                ++hits[i];
                                        });
                        for (uint32_t i = 0; i < c.count; ++i)
                            if (hits[i] != 1)
                                ++failures;
                    }
            });
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(0, failures.load());
    QDspSetParallelThreads(0);
}

TEST(Parallel, ChunksOfWorthwhileWorkReachOtherThreadsAndSmallWorkStaysOnTheCaller)
{
    QDspSetParallelThreads(4);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere{0};
    std::atomic<int> chunks{0};
    auto note = [&](uint32_t, uint32_t)
    {
        ++chunks;
        if (std::this_thread::get_id() != caller)
            ++elsewhere;
        // Long enough that the caller cannot take every chunk before a worker wakes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    QDspParallelFor(8, 1u << 24, note);
    EXPECT_EQ(4, chunks.load()); // no more chunks than threads
    EXPECT_GT(elsewhere.load(), 0);

    chunks = elsewhere = 0;
    QDspParallelFor(8, 16, note);
    EXPECT_EQ(1, chunks.load());
    EXPECT_EQ(0, elsewhere.load());

    // The chunk floor decides: the same call splits under a low floor and not under the default.
    EXPECT_EQ(1024u, QDspSetParallelChunkCost(1024));
    chunks = elsewhere = 0;
    QDspParallelFor(8, 512, note);
    EXPECT_EQ(4, chunks.load());
    EXPECT_GT(elsewhere.load(), 0);
    // A split's chunks are even: where the floor asks for 5 items a chunk, 6 items run as 3 + 3
    // and 11 as 4 + 4 + 3, not 5 + 1 and 5 + 5 + 1.
    for (const auto& c : std::vector<std::pair<uint32_t, std::multiset<uint32_t>>>{{6, {3, 3}}, {11, {3, 4, 4}}})
    {
        std::mutex mutex;
        std::multiset<uint32_t> sizes;
        QDspParallelFor(c.first, 1024 / 5,
                        [&](uint32_t begin, uint32_t end)
                        {
                            std::lock_guard<std::mutex> lock(mutex);
                            sizes.insert(end - begin);
                        });
        EXPECT_EQ(c.second, sizes) << c.first << " items";
    }
    QDspSetParallelChunkCost(0);
    chunks = elsewhere = 0;
    QDspParallelFor(8, 512, note);
    EXPECT_EQ(1, chunks.load());

    QDspSetParallelThreads(1);
    chunks = elsewhere = 0;
    QDspParallelFor(8, 1u << 24, note);
    EXPECT_EQ(1, chunks.load());
    EXPECT_EQ(0, elsewhere.load());
    QDspSetParallelThreads(0);
}

namespace
{
int TaskCount()
{
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        n += entry.is_directory() ? 1 : 0;
    return n;
}

// A joined thread has left the task list when pthread_join returns; the loop only guards
// against a slow /proc.
bool TaskCountBecomes(int count)
{
    for (int i = 0; i < 2000 && TaskCount() != count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return TaskCount() == count;
}
} // namespace

// Workers the system refuses leave their share to the threads it gave, the caller at least:
// every item still runs once, only on those threads, a warning names the shortfall, and
// the pool tries again after it was stopped.
TEST(Parallel, RefusedWorkersLeaveTheWorkToTheThreadsGiven)
{
    QDspStopParallelThreads();
    QDspSetParallelThreads(4);
    for (int given : {0, 1, 2})
    {
        SCOPED_TRACE(given);
        std::vector<std::atomic<int>> hits(64);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        testing::internal::CaptureStdout();
        {
            ThreadRefusal refusal(given, -1);
            QDspParallelFor(64, 1u << 20,
                            [&](uint32_t begin, uint32_t end)
                            {
                                for (uint32_t i = begin; i < end; ++i)
                                    ++hits[i];
                                std::lock_guard<std::mutex> lock(mutex);
                                threads.insert(std::this_thread::get_id());
                                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                            });
            EXPECT_EQ(QDspParallelWorkerCount(), static_cast<unsigned>(given));
        }
        const std::string log = testing::internal::GetCapturedStdout();
        for (const std::atomic<int>& h : hits)
            EXPECT_EQ(h.load(), 1);
        EXPECT_LE(threads.size(), static_cast<size_t>(given + 1));
        EXPECT_NE(log.find("Only " + std::to_string(given + 1) + " of 4 worker threads could be started (error 11)"),
                  std::string::npos)
            << log;
        QDspStopParallelThreads();
    }
    QDspSetParallelThreads(0);
}

// Stopping joins every worker, also while other threads are calling: their items still run
// once each, on the callers, and the next call starts workers again.
TEST(Parallel, StopJoinsTheWorkersEvenWhileCallsRun)
{
    QDspStopParallelThreads();
    const int base = TaskCount();
    QDspSetParallelThreads(4);
    std::atomic<bool> calling{true};
    std::atomic<int> failures{0};
    std::thread caller(
        [&]
        {
            while (calling)
            {
                std::vector<std::atomic<int>> hits(32);
                QDspParallelFor(32, 1u << 20,
                                [&](uint32_t begin, uint32_t end)
                                {
                                    for (uint32_t i = begin; i < end; ++i)
                                        ++hits[i];
                                });
                for (const std::atomic<int>& h : hits)
                    if (h != 1)
                        ++failures;
            }
        });
    for (int i = 0; i < 50; ++i)
    {
        QDspStopParallelThreads();
        std::this_thread::yield();
    }
    calling = false;
    caller.join();
    EXPECT_EQ(failures.load(), 0);

    QDspParallelFor(8, 1u << 24, [](uint32_t, uint32_t) {});
    EXPECT_EQ(QDspParallelWorkerCount(), 3u);
    EXPECT_TRUE(TaskCountBecomes(base + 3));
    QDspStopParallelThreads();
    EXPECT_EQ(QDspParallelWorkerCount(), 0u);
    EXPECT_TRUE(TaskCountBecomes(base));
    QDspSetParallelThreads(0);
}
