#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <thread>

#include <wx/init.h>

#include "ConversionTestSupport.h"
#include "EngineTestSupport.h"
#include "SrcThread.h"

namespace
{
int g_baseThreads = 0;

class EmptyBody : public SrcThread
{
public:
    ~EmptyBody() override { StopBeforeDestruction(); }
    int Entry() override { return 0; }
};

// ThreadSanitizer cannot see inside wxWidgets. Every wxThread, as it starts, touches a lock
// that the library creates lazily and destroys at exit, with orderings that only the
// library's own (invisible) code provides. These two steps give the sanitizer orderings it
// can see: the lock is made by a first thread that the main thread has waited for, and the
// main thread takes it once more after every worker has gone.
void MakeWxThreadBookkeeping()
{
    EmptyBody first;
    if (first.Create() == 0 && first.Run() == 0)
        first.Stop();
}

void TakeWxThreadBookkeepingLock()
{
    // The main thread's first call registers it under that lock. Private in the headers,
    // hence looked up; without it there is nothing to order.
    using Fn = bool (*)();
    if (auto fn = reinterpret_cast<Fn>(dlsym(RTLD_DEFAULT, "_ZN5wxLog22IsThreadLoggingEnabledEv")))
        fn();
}

// wxWidgets (threads, event handlers, the console application object) for the whole program.
class WxEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // The settings store reads the user's file under HOME: never the real one.
        convtest::UseTestHome();
        m_init = new wxInitializer;
        ASSERT_TRUE(m_init->IsOk());
        // Starts the sanitizer's own helper thread, so that the count includes it.
        std::thread([] {}).join();
        g_baseThreads = ProcessThreadCount();
        MakeWxThreadBookkeeping();
        WaitForThreadCount(g_baseThreads);
    }
    void TearDown() override
    {
        // Detached workers may still be leaving; let them go before wxWidgets shuts down.
        WaitForThreadCount(g_baseThreads);
        TakeWxThreadBookkeepingLock();
        delete m_init;
    }

private:
    wxInitializer* m_init = nullptr;
};

testing::Environment* const g_wxEnvironment = testing::AddGlobalTestEnvironment(new WxEnvironment);
} // namespace

int BaseThreadCount()
{
    return g_baseThreads;
}
