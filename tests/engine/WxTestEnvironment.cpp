#include <gtest/gtest.h>

#include <wx/init.h>

#include "EngineTestSupport.h"

namespace
{
// wxWidgets (threads, event handlers, the console application object) for the whole program.
class WxEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        m_init = new wxInitializer;
        ASSERT_TRUE(m_init->IsOk());
        m_threads = ProcessThreadCount();
    }
    void TearDown() override
    {
        // Detached workers may still be leaving; let them go before wxWidgets shuts down.
        WaitForThreadCount(m_threads);
        delete m_init;
    }

private:
    wxInitializer* m_init = nullptr;
    int m_threads = 0;
};

testing::Environment* const g_wxEnvironment = testing::AddGlobalTestEnvironment(new WxEnvironment);
}  // namespace
