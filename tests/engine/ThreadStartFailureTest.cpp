#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

#include "FakeJobs.h"

// This program's threads are made through the function below, which can be told to let a
// number of creations pass and refuse the next one, as a system out of threads would.
namespace
{
std::atomic<int> g_createsBeforeFailure(-1);  // -1: never refuse

void RefuseThreadCreationAfter(int passing)
{
    g_createsBeforeFailure = passing;
}
}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    using Fn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "pthread_create"));
    int left = g_createsBeforeFailure.load();
    while (left >= 0 && !g_createsBeforeFailure.compare_exchange_weak(left, left - 1))
    {
    }
    if (left == 0)
        return EAGAIN;
    return real(thread, attr, start, arg);
}

TEST(ThreadStartFailure, CreateFailsCleanlyAndTheWrapperIsReusable)
{
    FakeJobs jobs;
    jobs.jobs = 1;
    jobs.SetJobCount(1);
    RefuseThreadCreationAfter(0);
    EXPECT_EQ(jobs.Create(), 4);
    EXPECT_EQ(jobs.Run(), 3);
    EXPECT_EQ(jobs.Stop(), 3);
    EXPECT_EQ(jobs.Start(), 0);
    EXPECT_TRUE(jobs.WaitDone());
    EXPECT_EQ(jobs.Summary(), "B0 R0 P0:0 W0 E0 N");
}

// A channel whose thread cannot be made fails its job instead of leaving the loop waiting
// for it; the channels already started are stopped, the job's outputs are finished, and the
// run goes on and ends as usual.
TEST(ThreadStartFailure, AChannelThreadThatCannotStartFailsItsJob)
{
    {
        FakeJobs jobs;
        jobs.jobs = 2;
        jobs.channels = 3;
        RefuseThreadCreationAfter(2);  // the conversion thread and channel 0 pass
        ASSERT_EQ(jobs.Start(), 0);
        ASSERT_TRUE(jobs.WaitDone());
        EXPECT_EQ(jobs.Summary(), "B0 E0 B1 R1 P1:0 P1:1 P1:2 W1 E1 N");
    }
    EXPECT_TRUE(WaitForThreadCount(BaseThreadCount()));
}
