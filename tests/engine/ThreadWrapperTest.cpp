#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <wx/utils.h>

#include "EngineTestSupport.h"
#include "SrcThread.h"

namespace
{
// A body that works in steps: each step waits for a permit from the test, then checks ShouldStop.
class SteppedBody : public SrcThread
{
public:
    explicit SteppedBody(std::atomic<bool>* returned = nullptr) : m_returned(returned) {}
    ~SteppedBody() override
    {
        Release();
        StopBeforeDestruction();
    }

    int Entry() override
    {
        for (;;)
        {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_inStep = true;
                m_cv.notify_all();
                m_cv.wait(lock, [this] { return m_free || m_permits > 0 || m_endOnOwn; });
                if (!m_free && m_permits > 0)
                    --m_permits;
                m_inStep = false;
                ++m_steps;
                m_cv.notify_all();
                if (m_endOnOwn)
                    break;
            }
            if (ShouldStop())
                break;
        }
        if (m_lingerMs)
            wxMilliSleep(m_lingerMs); // slow to end, so a Stop that returns early is caught
        if (m_returned)
            *m_returned = true;
        return 0;
    }

    void Grant(int permits)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_permits += permits;
        m_cv.notify_all();
    }
    // Steps from now on need no permits.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free = true;
        m_cv.notify_all();
    }
    void EndOnOwn()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_endOnOwn = true;
        m_cv.notify_all();
    }
    bool WaitInStep()
    {
        return WaitUntil(m_mutex, m_cv, [this] { return m_inStep; });
    }
    bool WaitSteps(int steps)
    {
        return WaitUntil(m_mutex, m_cv, [&] { return m_steps >= steps; });
    }
    int Steps()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_steps;
    }
    void LingerMs(int ms) { m_lingerMs = ms; }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_permits = 0;
    int m_steps = 0;
    bool m_free = false;
    bool m_inStep = false;
    bool m_endOnOwn = false;
    int m_lingerMs = 0;
    std::atomic<bool>* m_returned;
};

enum class State
{
    None,
    Created,
    Running,
    Paused,
    Ended
};
enum Op
{
    OpCreate,
    OpRun,
    OpPause,
    OpResume,
    OpStop,
    OpRequestStop,
    OpIsPaused,
    OpCount
};

void Bring(SteppedBody& body, State state)
{
    if (state == State::None)
        return;
    if (state == State::Ended)
    {
        body.EndOnOwn();
        ASSERT_EQ(body.Create(), 0);
        ASSERT_EQ(body.Run(), 0);
        int stopped = body.Stop(); // 3 if the body got there first
        ASSERT_TRUE(stopped == 0 || stopped == 3);
        return;
    }
    ASSERT_EQ(body.Create(), 0);
    if (state == State::Created)
        return;
    ASSERT_EQ(body.Run(), 0);
    body.Release();
    if (state == State::Paused)
    {
        ASSERT_EQ(body.Pause(), 0);
    }
}

int Apply(SteppedBody& body, int op)
{
    switch (op)
    {
    case OpCreate: return body.Create();
    case OpRun: return body.Run();
    case OpPause: return body.Pause();
    case OpResume: return body.Resume();
    case OpStop: return body.Stop();
    case OpRequestStop: return body.RequestStop();
    default: return body.IsPaused() ? 1 : 0;
    }
}
} // namespace

// Every operation in every state; leaving each object must never hang (a paused thread is
// resumed to stop, a created thread that never ran is discarded).
TEST(ThreadWrapper, OperationByStateTable)
{
    struct Row
    {
        State state;
        const char* name;
        int expected[OpCount]; // Create Run Pause Resume Stop RequestStop IsPaused
    };
    const Row rows[] = {
        {State::None, "none", {0, 3, 3, 3, 3, 3, 0}},       {State::Created, "created", {1, 0, 6, 7, 0, 0, 0}},
        {State::Running, "running", {1, 5, 0, 7, 0, 0, 0}}, {State::Paused, "paused", {1, 5, 6, 0, 0, 0, 1}},
        {State::Ended, "ended", {0, 3, 3, 3, 3, 3, 0}},
    };
    const char* ops[] = {"Create", "Run", "Pause", "Resume", "Stop", "RequestStop", "IsPaused"};
    for (const Row& row : rows)
        for (int op = 0; op < OpCount; ++op)
        {
            SCOPED_TRACE(std::string(row.name) + " " + ops[op]);
            SteppedBody body;
            Bring(body, row.state);
            EXPECT_EQ(Apply(body, op), row.expected[op]);
        }
}

TEST(ThreadWrapper, StopReturnsOnlyAfterTheBodyEnded)
{
    std::atomic<bool> returned(false);
    SteppedBody body(&returned);
    body.LingerMs(50);
    ASSERT_EQ(body.Create(), 0);
    ASSERT_EQ(body.Run(), 0);
    body.Release();
    EXPECT_EQ(body.Stop(), 0);
    EXPECT_TRUE(returned);
    EXPECT_EQ(body.RequestStop(), 3);

    // Destruction after a mere request waits as well.
    std::atomic<bool> returned2(false);
    auto* other = new SteppedBody(&returned2);
    other->LingerMs(50);
    ASSERT_EQ(other->Create(), 0);
    ASSERT_EQ(other->Run(), 0);
    EXPECT_EQ(other->RequestStop(), 0);
    other->Release();
    delete other;
    EXPECT_TRUE(returned2);
}

TEST(ThreadWrapper, PauseTakesEffectAtTheNextCheckOnly)
{
    SteppedBody body;
    ASSERT_EQ(body.Create(), 0);
    ASSERT_EQ(body.Run(), 0);
    ASSERT_TRUE(body.WaitInStep());
    ASSERT_EQ(body.Pause(), 0);
    EXPECT_TRUE(body.IsPaused());
    body.Release();
    // The step in progress completes; then the body waits at its check although it may go on.
    ASSERT_TRUE(body.WaitSteps(1));
    wxMilliSleep(50);
    EXPECT_EQ(body.Steps(), 1);
    ASSERT_EQ(body.Resume(), 0);
    EXPECT_FALSE(body.IsPaused());
    EXPECT_TRUE(body.WaitSteps(5));
    EXPECT_EQ(body.Stop(), 0);
}

TEST(ThreadWrapper, StopEndsAPausedBodyAtItsBoundary)
{
    SteppedBody body;
    ASSERT_EQ(body.Create(), 0);
    ASSERT_EQ(body.Run(), 0);
    ASSERT_TRUE(body.WaitInStep());
    ASSERT_EQ(body.Pause(), 0);
    body.Release();
    ASSERT_TRUE(body.WaitSteps(1));
    EXPECT_EQ(body.Stop(), 0);
    EXPECT_EQ(body.Steps(), 1); // no further step after the pause
    EXPECT_FALSE(body.IsPaused());
}

TEST(ThreadWrapper, RunsAgainAfterTheBodyEndedByItself)
{
    SteppedBody body;
    body.EndOnOwn();
    for (int run = 1; run <= 3; ++run)
    {
        ASSERT_EQ(body.Create(), 0);
        ASSERT_EQ(body.Run(), 0);
        ASSERT_TRUE(body.WaitSteps(run));
        int stopped = body.Stop();
        EXPECT_TRUE(stopped == 0 || stopped == 3);
    }
    EXPECT_EQ(body.Steps(), 3);
}

// Stop, the destructor and the next Create join the system thread, however the body ended. A
// thread still leaving after its owner went raced the exit. The kernel counts a joined thread
// for a moment after the join has returned, so the count is awaited, not read once.
TEST(ThreadWrapper, NoSystemThreadOutlivesStopOrTheOwner)
{
    const int base = ProcessThreadCount();
    for (int cycle = 0; cycle < 40; ++cycle)
    {
        SCOPED_TRACE(cycle);
        SteppedBody body;
        body.LingerMs(cycle % 4 == 0 ? 2 : 0);
        switch (cycle % 4)
        {
        case 0: // stopped while running, slow to end
        case 1:
            ASSERT_EQ(body.Create(), 0);
            ASSERT_EQ(body.Run(), 0);
            body.Release();
            EXPECT_EQ(body.Stop(), 0);
            break;
        case 2: // stopped while paused
            ASSERT_EQ(body.Create(), 0);
            ASSERT_EQ(body.Run(), 0);
            ASSERT_TRUE(body.WaitInStep());
            ASSERT_EQ(body.Pause(), 0);
            body.Release();
            EXPECT_EQ(body.Stop(), 0);
            EXPECT_EQ(body.Steps(), 1);
            break;
        default: // created and never run
            ASSERT_EQ(body.Create(), 0);
            EXPECT_EQ(body.Stop(), 0);
            EXPECT_EQ(body.Steps(), 0);
            break;
        }
        EXPECT_TRUE(WaitForThreadCount(base));
    }
    {
        // Ended by itself, then joined by the next Create and by the destructor.
        SteppedBody body;
        body.EndOnOwn();
        for (int run = 1; run <= 3; ++run)
        {
            ASSERT_EQ(body.Create(), 0);
            ASSERT_EQ(body.Run(), 0);
            ASSERT_TRUE(body.WaitSteps(run));
            ASSERT_TRUE(WaitForThreadCount(base)); // gone from the system, not yet joined
        }
        EXPECT_FALSE(body.IsPaused());
        EXPECT_EQ(body.RequestStop(), 3);
    }
    EXPECT_TRUE(WaitForThreadCount(base));
    {
        SteppedBody body;
        ASSERT_EQ(body.Create(), 0);
        ASSERT_EQ(body.Run(), 0);
        ASSERT_TRUE(body.WaitInStep());
        body.Release();
    }
    EXPECT_TRUE(WaitForThreadCount(base));
}
