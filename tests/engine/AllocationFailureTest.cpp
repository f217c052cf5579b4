// A failed allocation anywhere in a run of jobs side by side, on any of its threads: the run
// still ends, the job fails with a line, and no temporary file stays. Every allocation of the
// program goes through operator new below, which fails the n-th call once armed; unlike an
// address-space limit this works under the sanitizers too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "FolderEntries.h"
#include "P2DTestSupport.h"
#include "P2PTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"
#include "TempFolder.h"

namespace
{
std::atomic<long> theFailingCall{0}; // 0: not counting, -1: counting, none fails
std::atomic<long> theCalls{0};
// Only calls for blocks this large count: where memory runs short, the heap still serves small
// blocks from what is free while larger ones fail.
const std::size_t kCountedBytes = 256;

void* Allocate(std::size_t size)
{
    const long failing = theFailingCall.load(std::memory_order_relaxed);
    // A failing call goes as when malloc finds nothing: the new handler, if any, then a retry.
    const bool fails =
        failing != 0 && size >= kCountedBytes && theCalls.fetch_add(1, std::memory_order_relaxed) + 1 == failing;
    for (bool failed = fails;; failed = false)
    {
        if (void* p = failed ? nullptr : std::malloc(size ? size : 1))
            return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

// Counts the calls from now on (for n not 0) and fails the n-th (none for -1); the calls
// counted so far.
long ArmFailure(long n)
{
    const long calls = theCalls.exchange(0);
    theFailingCall.store(n);
    return calls;
}
} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return Allocate(size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

TEST(AllocationFailure, ANewThatFailsAnywhereInASideBySideRunFailsAJobAndTheRunEnds)
{
    TempFolder dir;
    std::vector<std::string> inputs;
    for (int i = 0; i < 3; ++i)
    {
        inputs.push_back(dir / ("t" + std::to_string(i) + ".wav"));
        ASSERT_TRUE(WritePcmFile(inputs.back(), p2ptest::kFloatWav, 44100,
                                 std::vector<std::vector<double>>(2, std::vector<double>(2205, 0.25))));
    }
    const int jobs = static_cast<int>(inputs.size());
    // The run: its jobs done, and whether it ended.
    auto run = [&](const std::string& out, long failing, long& calls)
    {
        SrcConfigurationP2D config;
        EXPECT_TRUE(dsdtest::AddInputs(config, inputs, out, SRC_BATCH_NORMAL));
        EXPECT_EQ(config.Check(false), 0);
        dsdtest::RunResult result = dsdtest::RunConversion<SrcConversionP2D>(
            config, 32896, [](SrcConversionP2D& c) { c.SetSideJobs(3); },
            [&](SrcConversionP2D&) { ArmFailure(failing > 0 ? failing : -1); });
        calls = ArmFailure(0);
        return result;
    };
    long total = 0;
    const dsdtest::RunResult whole = run(dir / "whole", 0, total);
    ASSERT_EQ(whole.jobsDone, jobs) << whole.out;
    ASSERT_GT(total, 100);
    // Calls spread over the whole run: the jobs' start, their blocks, their ends, the release.
    const int tries = 24;
    int failedRuns = 0;
    for (int i = 0; i < tries; ++i)
    {
        const long failing = 1 + total * i / tries;
        SCOPED_TRACE("call " + std::to_string(failing) + " of " + std::to_string(total));
        const std::string out = dir / ("out" + std::to_string(i));
        long calls = 0;
        const dsdtest::RunResult r = run(out, failing, calls);
        EXPECT_EQ(r.allDone, 1) << r.out;
        EXPECT_LE(r.jobsDone, jobs);
        if (r.jobsDone < jobs)
        {
            ++failedRuns;
            EXPECT_NE(r.out.find("ended on an unexpected error"), std::string::npos) << r.out;
        }
        // What a run keeps is whole, a job failed after its targets were kept included: as long
        // as in a run that failed nothing (the bits may differ, as seeds and the time do).
        const std::vector<std::string> kept = FolderEntries(out);
        EXPECT_GE(kept.size(), static_cast<size_t>(r.jobsDone)) << r.out;
        for (const std::string& name : kept)
            EXPECT_EQ(FileBytes(out + "/" + name).size(), FileBytes(dir / "whole/" + name).size()) << name;
    }
    EXPECT_GT(failedRuns, 0);
}
