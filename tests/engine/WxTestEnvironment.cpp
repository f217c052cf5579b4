#include <gtest/gtest.h>

#include <wx/init.h>

#include "EngineTestSupport.h"

namespace
{
int g_baseThreads = 0;

// wxWidgets (threads, event handlers, the console application object) for the whole program.
class WxEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        m_init = new wxInitializer;
        ASSERT_TRUE(m_init->IsOk());
        g_baseThreads = ProcessThreadCount();
    }
    void TearDown() override
    {
        // Detached workers may still be leaving; let them go before wxWidgets shuts down.
        WaitForThreadCount(g_baseThreads);
        delete m_init;
    }

private:
    wxInitializer* m_init = nullptr;
};

testing::Environment* const g_wxEnvironment = testing::AddGlobalTestEnvironment(new WxEnvironment);
}  // namespace

int BaseThreadCount()
{
    return g_baseThreads;
}
