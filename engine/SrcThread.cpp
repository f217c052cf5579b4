#include "SrcThread.h"

#include <new>

#include "SrcLogMessage.h"

SrcThread::SrcThread() : m_thread(nullptr), m_started(false), m_waited(0) {}

SrcThread::~SrcThread()
{
    Stop();
}

// The library's calls that make, join or delete a thread take its own locks; they are made
// without the owner's mutex, so that the two never nest. Only the controlling thread changes
// m_thread, so it may let go of the mutex in between.

int SrcThread::Create()
{
    JoinEnded(); // an ended thread is the same as none
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_thread)
            return SrcThreadResult::ALREADY_CREATED;
    }
    // Out of memory is a failed creation like any other, not an exception.
    SrcInternalThread* thread = new (std::nothrow) SrcInternalThread(this, &m_mutex);
    if (!thread)
        return SrcThreadResult::CREATE_FAILED;
    if (!thread->Create())
    {
        // No system thread exists, so the object is ours to delete.
        delete thread;
        return SrcThreadResult::CREATE_FAILED;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_thread = thread;
    m_started = false;
    return SrcThreadResult::OK;
}

int SrcThread::Run()
{
    if (JoinEnded())
        return SrcThreadResult::NO_THREAD;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread)
        return SrcThreadResult::NO_THREAD;
    if (m_started)
        return SrcThreadResult::RUN_FAILED;
    m_thread->Run();
    m_started = true;
    return SrcThreadResult::OK;
}

int SrcThread::Pause()
{
    if (JoinEnded())
        return SrcThreadResult::NO_THREAD;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread)
        return SrcThreadResult::NO_THREAD;
    if (!m_started || !m_thread->Pause())
        return SrcThreadResult::PAUSE_FAILED;
    return SrcThreadResult::OK;
}

int SrcThread::Resume()
{
    if (JoinEnded())
        return SrcThreadResult::NO_THREAD;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread)
        return SrcThreadResult::NO_THREAD;
    if (!m_thread->Resume())
        return SrcThreadResult::RESUME_FAILED;
    return SrcThreadResult::OK;
}

int SrcThread::Stop()
{
    if (JoinEnded())
        return SrcThreadResult::NO_THREAD;
    SrcInternalThread* thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread)
            return SrcThreadResult::NO_THREAD;
        thread = m_thread;
        if (!m_started)
        {
            // Run only to end at once without the body, so that it can be joined.
            thread->SetDiscard();
            thread->Run();
            m_started = true;
        }
        thread->SetStopFlag(true);
        // A paused body would never reach its next ShouldStop.
        thread->Resume();
    }
    // The body takes the mutex in ShouldStop on its way out; the pointer stays valid meanwhile.
    thread->Join();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_thread = nullptr;
        m_started = false;
    }
    delete thread;
    return SrcThreadResult::OK;
}

int SrcThread::RequestStop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_thread || HasEnded())
        return SrcThreadResult::NO_THREAD;
    m_thread->SetStopFlag(true);
    return SrcThreadResult::OK;
}

bool SrcThread::IsPaused()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread && !HasEnded() && m_thread->IsPaused();
}

bool SrcThread::ShouldStop()
{
    SrcInternalThread* thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread || m_thread->GetStopFlag())
            return true;
        thread = m_thread;
    }
    // Waits here while paused; the pointer stays valid since the thread is joined before it goes.
    const std::chrono::steady_clock::time_point before = std::chrono::steady_clock::now();
    thread->WaitWhilePaused();
    m_waited += std::chrono::steady_clock::now() - before;
    // A stop that ended a pause takes effect at this boundary, not one block later.
    std::lock_guard<std::mutex> lock(m_mutex);
    return thread->GetStopFlag();
}

bool SrcThread::HasEnded() const
{
    return m_thread && m_started && m_thread->HasEnded();
}

bool SrcThread::JoinEnded()
{
    SrcInternalThread* ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!HasEnded())
            return false;
        ended = m_thread;
        m_thread = nullptr;
        m_started = false;
    }
    // The body touches nothing of ours once it marked its end, so this cannot wait on us.
    ended->Join();
    delete ended;
    return true;
}

SrcInternalThread::SrcInternalThread(SrcThread* owner, std::mutex* ownerMutex)
    : m_stop(false), m_discard(false), m_ended(false), m_owner(owner), m_ownerMutex(ownerMutex), m_handle(),
      m_running(false), m_paused(false)
{
}

SrcInternalThread::~SrcInternalThread() {}

bool SrcInternalThread::Create()
{
    return pthread_create(&m_handle, nullptr, &SrcInternalThread::Start, this) == 0;
}

void SrcInternalThread::Run()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_running = true;
    m_stateChanged.notify_all();
}

bool SrcInternalThread::Pause()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_running || m_paused)
        return false;
    m_paused = true;
    return true;
}

bool SrcInternalThread::Resume()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    if (!m_paused)
        return false;
    m_paused = false;
    m_stateChanged.notify_all();
    return true;
}

bool SrcInternalThread::IsPaused()
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_paused;
}

void SrcInternalThread::WaitWhilePaused()
{
    std::unique_lock<std::mutex> lock(m_stateMutex);
    m_stateChanged.wait(lock, [this] { return !m_paused; });
}

void SrcInternalThread::Join()
{
    pthread_join(m_handle, nullptr);
}

void* SrcInternalThread::Start(void* self)
{
    static_cast<SrcInternalThread*>(self)->Body();
    return nullptr;
}

void SrcInternalThread::Body()
{
    {
        std::unique_lock<std::mutex> lock(m_stateMutex);
        m_stateChanged.wait(lock, [this] { return m_running; });
    }
    m_ownerMutex->lock();
    bool discard = m_discard;
    m_ownerMutex->unlock();
    if (discard)
        return;
    // An exception must not end the thread before the end is marked: Stop would wait forever.
    try
    {
        m_owner->Entry();
    }
    catch (...)
    {
        try
        {
            SrcLogMessage("A thread of the conversion ended on an unexpected error.", SRC_LOG_ERROR);
        }
        catch (...)
        {
        }
    }
    // The last touch of the owner.
    m_ownerMutex->lock();
    m_ended = true;
    m_ownerMutex->unlock();
}
