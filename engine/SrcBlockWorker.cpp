#include "SrcBlockWorker.h"

#include "SrcLogMessage.h"

SrcBlockWorker::SrcBlockWorker()
    : m_started(false), m_letGo(false), m_busy(false), m_result(true), m_held(nullptr), m_start(), m_done()
{
}

SrcBlockWorker::~SrcBlockWorker()
{
    LetGo();
    StopBeforeDestruction();
}

void SrcBlockWorker::LetGo()
{
    if (!m_started || m_letGo)
        return;
    Wait();
    RequestStop();
    m_start.Post();
    m_letGo = true;
}

void SrcBlockWorker::Start(std::function<bool()> task)
{
    Wait();
    m_task = std::move(task);
    m_held = SrcHeldLogLines();
    if (!m_started)
        m_started = Create() == SrcThreadResult::OK && Run() == SrcThreadResult::OK;
    m_busy = true;
    if (!m_started)
    {
        // Without a thread the task runs here, but stays pending until Wait like a threaded
        // one: a caller that sees no pending task does the work itself and would do it twice.
        m_result = m_task();
        return;
    }
    m_start.Post();
}

bool SrcBlockWorker::Wait()
{
    if (m_busy)
    {
        if (m_started)
            m_done.Wait();
        m_busy = false;
    }
    const bool result = m_result;
    m_result = true;
    return result;
}

int SrcBlockWorker::Entry()
{
    for (;;)
    {
        m_start.Wait();
        if (ShouldStop())
            return 0;
        // The controlling thread waits for done whatever the task does.
        try
        {
            SrcLogHold hold(m_held);
            m_result = m_task ? m_task() : false;
        }
        catch (...)
        {
            m_result = false;
        }
        m_done.Post();
    }
}
