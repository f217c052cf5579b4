// A failed allocation anywhere in a run of jobs side by side, on any of its threads: the run
// still ends, the job fails with a line, and no temporary file stays. Every allocation of the
// program goes through operator new below, which fails calls from the n-th on once armed;
// unlike an address-space limit this works under the sanitizers too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "FolderEntries.h"
#include "P2DTestSupport.h"
#include "P2PTestSupport.h"
#include "SideBySideTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"
#include "SrcMemoryReserve.h"
#include "SrcThread.h"
#include "TempFolder.h"

namespace
{
std::atomic<long> theFailingCall{0}; // 0: not counting, -1: counting, none fails
std::atomic<long> theFailures{1};    // calls in a row that fail from the failing one on
std::atomic<long> theCalls{0};
// Only calls for blocks this large count: where memory runs short, the heap often still
// serves small blocks from what is free while larger ones fail; or it fails every size.
std::atomic<std::size_t> theCountedBytes{1};

void* Allocate(std::size_t size)
{
    const long failing = theFailingCall.load(std::memory_order_relaxed);
    bool fails = false;
    if (failing != 0 && size >= theCountedBytes.load(std::memory_order_relaxed))
    {
        const long call = theCalls.fetch_add(1, std::memory_order_relaxed) + 1;
        fails = failing > 0 && call >= failing && call - failing < theFailures.load(std::memory_order_relaxed);
    }
    // A failing call goes as when malloc finds nothing: the new handler, if any, then a retry.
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

// Counts the calls of at least bytes from now on (for n not 0) and fails the n-th and the
// failures - 1 after it (none for -1); the calls counted so far.
long ArmFailure(long n, long failures = 1, std::size_t bytes = 1)
{
    const long calls = theCalls.exchange(0);
    theFailures.store(failures);
    theCountedBytes.store(bytes);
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

// From the n-th counted call on, one or more calls fail in a row, n spread over the whole run
// of dithered jobs with fixed seeds
// (the jobs' start, their threads', their blocks, their ends, the release): large blocks only,
// or every size, so that the toolkit's strings and the threads' start fail too, and failures
// that come after the first one was served from the reserve.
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
    struct Case
    {
        std::size_t bytes; // counted calls ask for at least this many
        long failures;     // in a row
        int tries;         // runs, their first failing calls spread evenly
    };
    const Case cases[] = {{256, 1, 24}, {1, 3, 8}};
    sidetest::SeedCycle cycle;
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.failures) + " failing from " + std::to_string(c.bytes) + " bytes");
        // The run: its jobs done, and whether it ended.
        auto run = [&](const std::string& out, long failing, long& calls)
        {
            SrcConfigurationP2D config;
            cycle.BackToStart();
            EXPECT_TRUE(dsdtest::AddInputs(config, inputs, out, SRC_BATCH_NORMAL));
            config.SetDither(true);
            EXPECT_EQ(config.Check(false), 0);
            dsdtest::RunResult result = dsdtest::RunConversion<SrcConversionP2D>(
                config, 32896, [](SrcConversionP2D& conversion) { conversion.SetSideJobs(3); },
                [&](SrcConversionP2D&) { ArmFailure(failing > 0 ? failing : -1, c.failures, c.bytes); });
            calls = ArmFailure(0);
            return result;
        };
        const std::string whole = dir / ("whole" + std::to_string(n));
        long total = 0;
        const dsdtest::RunResult clean = run(whole, 0, total);
        ASSERT_EQ(clean.jobsDone, jobs) << clean.out;
        ASSERT_GT(total, 100);
        const int tries = c.tries;
        int failedRuns = 0;
        for (int i = 0; i < tries; ++i)
        {
            const long failing = 1 + total * i / tries;
            SCOPED_TRACE("call " + std::to_string(failing) + " of " + std::to_string(total));
            const std::string out = dir / ("out" + std::to_string(n) + "-" + std::to_string(i));
            long calls = 0;
            const dsdtest::RunResult r = run(out, failing, calls);
            EXPECT_EQ(r.allDone, 1) << r.out;
            EXPECT_LE(r.jobsDone, jobs);
            if (r.jobsDone < jobs)
            {
                ++failedRuns;
                EXPECT_NE(r.out.find("ended on an unexpected error"), std::string::npos) << r.out;
            }
            // What a run keeps is whole, a job failed after its targets were kept included: the
            // bytes of a run that failed nothing, with the same seeds whichever jobs failed
            // before (only the minute in the comments may differ).
            const std::vector<std::string> kept = FolderEntries(out);
            EXPECT_GE(kept.size(), static_cast<size_t>(r.jobsDone)) << r.out;
            for (const std::string& name : kept)
                EXPECT_TRUE(FileBytesWithoutComments(out + "/" + name) == FileBytesWithoutComments(whole + "/" + name))
                    << name << " jobs done " << r.jobsDone;
        }
        EXPECT_GT(failedRuns, 0);
        ++n;
    }
}

// The toolkit's strings end the process on an exception (their buffers assign in destructors):
// allocations that fail in a row while one is formatted are all served from the reserve, the
// text comes out whole and the use is told; armed again, the reserve serves as many once more.
TEST(AllocationFailure, FailuresInARowInTheToolkitsStringsAreServedFromTheReserve)
{
    const std::string filler(300, 'x');
    for (long failures : {1L, 2L, 4L, 8L})
    {
        SCOPED_TRACE(std::to_string(failures) + " in a row");
        SrcArmMemoryReserve();
        SrcTakeReserveUse();
        ArmFailure(1, failures);
        const wxString text = wxString::Format("%s %ld", filler, failures);
        ArmFailure(0);
        EXPECT_EQ(std::string(text.utf8_str()), filler + " " + std::to_string(failures));
        EXPECT_TRUE(SrcTakeReserveUse());
    }
    SrcArmMemoryReserve();
}

namespace
{
class EmptyBody : public SrcThread
{
public:
    ~EmptyBody() override { StopBeforeDestruction(); }
    int Entry() override
    {
        m_entered = true;
        return 0;
    }
    std::atomic<bool> m_entered{false};
};
} // namespace

// A thread started when memory has run out and the reserve is spent: whichever allocation of
// its start fails, it is a thread that could not start (an error the caller handles, as when
// the system has no threads left) or one whose body runs; never an exception or the end of
// the process. The reserve, armed again, serves once more.
TEST(AllocationFailure, AThreadStartWithoutMemoryFailsAsAThreadThatCouldNotStart)
{
    // The allocations of a start that has memory.
    ArmFailure(-1);
    {
        EmptyBody body;
        ASSERT_EQ(body.Create(), SrcThreadResult::OK);
        ASSERT_EQ(body.Run(), SrcThreadResult::OK);
        // The empty body may have ended before the stop: then there is no thread left to stop.
        const int stopped = body.Stop();
        EXPECT_TRUE(stopped == SrcThreadResult::OK || stopped == SrcThreadResult::NO_THREAD) << stopped;
        EXPECT_TRUE(body.m_entered);
    }
    const long calls = ArmFailure(0);
    for (long from = 1; from <= calls + 1; ++from)
    {
        SCOPED_TRACE("failing from call " + std::to_string(from));
        SrcArmMemoryReserve();
        // Every allocation from here on fails: those the reserve serves spend it.
        ArmFailure(1, 1000000);
        bool spent = false;
        for (int i = 0; i < 1000 && !spent; ++i)
        {
            void* p = operator new(16, std::nothrow);
            spent = !p;
            operator delete(p, std::nothrow);
        }
        ASSERT_TRUE(spent);
        ArmFailure(from, 1000000);
        int created = -1, ran = -1;
        bool entered = false;
        EXPECT_NO_THROW({
            EmptyBody body;
            created = body.Create();
            if (created == SrcThreadResult::OK)
                ran = body.Run();
            body.Stop();
            entered = body.m_entered;
        });
        ArmFailure(0);
        EXPECT_TRUE(created == SrcThreadResult::CREATE_FAILED || (created == SrcThreadResult::OK && ran == 0))
            << created << " " << ran;
        EXPECT_EQ(entered, created == SrcThreadResult::OK);
    }
    SrcArmMemoryReserve();
    void* served = nullptr;
    ArmFailure(1, 1);
    EXPECT_NO_THROW(served = operator new(64));
    ArmFailure(0);
    EXPECT_TRUE(SrcTakeReserveUse());
    operator delete(served);
    SrcArmMemoryReserve();
}
