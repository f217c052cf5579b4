#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "QDspParallel.h"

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
        callers.emplace_back([&] {
            for (int round = 0; round < 50; ++round)
                for (const Case& c : cases)
                {
                    std::vector<std::atomic<int>> hits(c.count);
                    QDspParallelFor(c.count, c.cost, [&](uint32_t begin, uint32_t end) {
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
    auto note = [&](uint32_t, uint32_t) {
        ++chunks;
        if (std::this_thread::get_id() != caller)
            ++elsewhere;
        // Long enough that the caller cannot take every chunk before a worker wakes.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    QDspParallelFor(8, 1u << 24, note);
    EXPECT_EQ(4, chunks.load());  // no more chunks than threads
    EXPECT_GT(elsewhere.load(), 0);

    chunks = elsewhere = 0;
    QDspParallelFor(8, 16, note);
    EXPECT_EQ(1, chunks.load());
    EXPECT_EQ(0, elsewhere.load());

    QDspSetParallelThreads(1);
    chunks = elsewhere = 0;
    QDspParallelFor(8, 1u << 24, note);
    EXPECT_EQ(1, chunks.load());
    EXPECT_EQ(0, elsewhere.load());
    QDspSetParallelThreads(0);
}
