#include "SrcThread.h"

#include <new>

#include "SrcLogMessage.h"

SrcThread::SrcThread() : m_thread(nullptr), m_started(false), m_mutex(wxMUTEX_DEFAULT) {}

SrcThread::~SrcThread()
{
    Stop();
}

int SrcThread::Create()
{
    wxMutexLocker lock(m_mutex);
    ReapEnded();
    if (m_thread)
        return SrcThreadResult::AlreadyCreated;
    // Out of memory is a failed creation like any other, not an exception.
    m_thread = new (std::nothrow) SrcInternalThread(this, &m_mutex);
    m_started = false;
    if (!m_thread)
        return SrcThreadResult::CreateFailed;
    if (m_thread->Create() != wxTHREAD_NO_ERROR)
    {
        // No system thread exists, so the object is ours to delete.
        delete m_thread;
        m_thread = nullptr;
        return SrcThreadResult::CreateFailed;
    }
    return SrcThreadResult::Ok;
}

int SrcThread::Run()
{
    wxMutexLocker lock(m_mutex);
    ReapEnded();
    if (!m_thread)
        return SrcThreadResult::NoThread;
    if (m_started)
        return SrcThreadResult::RunFailed;
    if (m_thread->Run() != wxTHREAD_NO_ERROR)
    {
        // Cannot be run, so it cannot be joined either: the library's start routine deletes
        // a thread that was cancelled before it ran.
        m_thread->Delete();
        m_thread = nullptr;
        return SrcThreadResult::RunFailed;
    }
    m_started = true;
    return SrcThreadResult::Ok;
}

int SrcThread::Pause()
{
    wxMutexLocker lock(m_mutex);
    ReapEnded();
    if (!m_thread)
        return SrcThreadResult::NoThread;
    if (!m_started || !m_thread->IsRunning() || m_thread->Pause() != wxTHREAD_NO_ERROR)
        return SrcThreadResult::PauseFailed;
    return SrcThreadResult::Ok;
}

int SrcThread::Resume()
{
    wxMutexLocker lock(m_mutex);
    ReapEnded();
    if (!m_thread)
        return SrcThreadResult::NoThread;
    if (!m_thread->IsPaused() || m_thread->Resume() != wxTHREAD_NO_ERROR)
        return SrcThreadResult::ResumeFailed;
    return SrcThreadResult::Ok;
}

int SrcThread::Stop()
{
    SrcInternalThread* thread;
    {
        wxMutexLocker lock(m_mutex);
        if (HasEnded())
        {
            ReapEnded();
            return SrcThreadResult::NoThread;
        }
        if (!m_thread)
            return SrcThreadResult::NoThread;
        if (!m_started)
        {
            // Run only to end at once without the body, so that it can be joined.
            m_thread->SetDiscard();
            if (m_thread->Run() != wxTHREAD_NO_ERROR)
            {
                m_thread->Delete();
                m_thread = nullptr;
                return SrcThreadResult::Ok;
            }
        }
        m_thread->SetStopFlag(true);
        // A paused body would never reach its next ShouldStop.
        if (m_thread->IsPaused())
            m_thread->Resume();
        thread = m_thread;
    }
    // Without the mutex: the worker takes it on its way out. Only the controlling thread
    // replaces m_thread, so the pointer stays valid meanwhile.
    thread->Wait(wxTHREAD_WAIT_BLOCK);
    wxMutexLocker lock(m_mutex);
    delete m_thread;
    m_thread = nullptr;
    m_started = false;
    return SrcThreadResult::Ok;
}

int SrcThread::RequestStop()
{
    wxMutexLocker lock(m_mutex);
    if (!m_thread || HasEnded())
        return SrcThreadResult::NoThread;
    m_thread->SetStopFlag(true);
    return SrcThreadResult::Ok;
}

bool SrcThread::IsPaused()
{
    wxMutexLocker lock(m_mutex);
    return m_thread && !HasEnded() && m_thread->IsPaused();
}

bool SrcThread::ShouldStop()
{
    SrcInternalThread* thread;
    {
        wxMutexLocker lock(m_mutex);
        if (!m_thread || m_thread->GetStopFlag())
            return true;
        thread = m_thread;
    }
    // Waits here while paused; the pointer stays valid since the thread is joined before it goes.
    bool cancelled = thread->TestDestroy();
    // A stop that ended a pause takes effect at this boundary, not one block later.
    wxMutexLocker lock(m_mutex);
    return cancelled || thread->GetStopFlag();
}

bool SrcThread::HasEnded() const
{
    return m_thread && m_started && m_thread->HasEnded();
}

void SrcThread::ReapEnded()
{
    if (!HasEnded())
        return;
    // The body set its end flag under this mutex and touches nothing of ours after it, so
    // joining here cannot wait on us.
    m_thread->Wait(wxTHREAD_WAIT_BLOCK);
    delete m_thread;
    m_thread = nullptr;
    m_started = false;
}

SrcInternalThread::SrcInternalThread(SrcThread* owner, wxMutex* ownerMutex)
    : wxThread(wxTHREAD_JOINABLE), m_stop(false), m_discard(false), m_ended(false), m_owner(owner), m_ownerMutex(ownerMutex)
{
}

SrcInternalThread::~SrcInternalThread() {}

wxThread::ExitCode SrcInternalThread::Entry()
{
    int result = 0;
    m_ownerMutex->Lock();
    bool discard = m_discard;
    m_ownerMutex->Unlock();
    if (discard)
        return nullptr;
    // An exception must not end the thread before the end is marked: Stop would wait forever.
    try
    {
        result = m_owner->Entry();
    }
    catch (...)
    {
        SrcLogMessage("A thread of the conversion ended on an unexpected error.", SRC_LOG_ERROR);
    }
    // The last touch of the owner.
    m_ownerMutex->Lock();
    m_ended = true;
    m_ownerMutex->Unlock();
    return reinterpret_cast<ExitCode>(static_cast<wxIntPtr>(result));
}
