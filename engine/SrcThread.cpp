#include "SrcThread.h"

#include <new>

#include "SrcLogMessage.h"

SrcThread::SrcThread() : m_thread(nullptr), m_started(false), m_mutex(wxMUTEX_DEFAULT), m_waited(0) {}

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
        wxMutexLocker lock(m_mutex);
        if (m_thread)
            return SrcThreadResult::ALREADY_CREATED;
    }
    // Out of memory is a failed creation like any other, not an exception.
    SrcInternalThread* thread = new (std::nothrow) SrcInternalThread(this, &m_mutex);
    if (!thread)
        return SrcThreadResult::CREATE_FAILED;
    if (thread->Create() != wxTHREAD_NO_ERROR)
    {
        // No system thread exists, so the object is ours to delete.
        delete thread;
        return SrcThreadResult::CREATE_FAILED;
    }
    wxMutexLocker lock(m_mutex);
    m_thread = thread;
    m_started = false;
    return SrcThreadResult::OK;
}

int SrcThread::Run()
{
    if (JoinEnded())
        return SrcThreadResult::NO_THREAD;
    SrcInternalThread* unrunnable;
    {
        wxMutexLocker lock(m_mutex);
        if (!m_thread)
            return SrcThreadResult::NO_THREAD;
        if (m_started)
            return SrcThreadResult::RUN_FAILED;
        if (m_thread->Run() == wxTHREAD_NO_ERROR)
        {
            m_started = true;
            return SrcThreadResult::OK;
        }
        unrunnable = m_thread;
        m_thread = nullptr;
    }
    // Cannot be run, so it cannot be joined either: the library's start routine deletes a
    // thread that was cancelled before it ran.
    unrunnable->Delete();
    return SrcThreadResult::RUN_FAILED;
}

int SrcThread::Pause()
{
    if (JoinEnded())
        return SrcThreadResult::NO_THREAD;
    wxMutexLocker lock(m_mutex);
    if (!m_thread)
        return SrcThreadResult::NO_THREAD;
    if (!m_started || !m_thread->IsRunning() || m_thread->Pause() != wxTHREAD_NO_ERROR)
        return SrcThreadResult::PAUSE_FAILED;
    return SrcThreadResult::OK;
}

int SrcThread::Resume()
{
    if (JoinEnded())
        return SrcThreadResult::NO_THREAD;
    wxMutexLocker lock(m_mutex);
    if (!m_thread)
        return SrcThreadResult::NO_THREAD;
    if (!m_thread->IsPaused() || m_thread->Resume() != wxTHREAD_NO_ERROR)
        return SrcThreadResult::RESUME_FAILED;
    return SrcThreadResult::OK;
}

int SrcThread::Stop()
{
    if (JoinEnded())
        return SrcThreadResult::NO_THREAD;
    SrcInternalThread* thread;
    {
        wxMutexLocker lock(m_mutex);
        if (!m_thread)
            return SrcThreadResult::NO_THREAD;
        thread = m_thread;
        if (!m_started)
        {
            // Run only to end at once without the body, so that it can be joined.
            thread->SetDiscard();
            if (thread->Run() != wxTHREAD_NO_ERROR)
            {
                m_thread = nullptr;
                thread->Delete(); // as in Run
                return SrcThreadResult::OK;
            }
            m_started = true;
        }
        thread->SetStopFlag(true);
        // A paused body would never reach its next ShouldStop.
        if (thread->IsPaused())
            thread->Resume();
    }
    // The body takes the mutex in ShouldStop on its way out; the pointer stays valid meanwhile.
    thread->Wait(wxTHREAD_WAIT_BLOCK);
    {
        wxMutexLocker lock(m_mutex);
        m_thread = nullptr;
        m_started = false;
    }
    delete thread;
    return SrcThreadResult::OK;
}

int SrcThread::RequestStop()
{
    wxMutexLocker lock(m_mutex);
    if (!m_thread || HasEnded())
        return SrcThreadResult::NO_THREAD;
    m_thread->SetStopFlag(true);
    return SrcThreadResult::OK;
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
    const std::chrono::steady_clock::time_point before = std::chrono::steady_clock::now();
    bool cancelled = thread->TestDestroy();
    m_waited += std::chrono::steady_clock::now() - before;
    // A stop that ended a pause takes effect at this boundary, not one block later.
    wxMutexLocker lock(m_mutex);
    return cancelled || thread->GetStopFlag();
}

bool SrcThread::HasEnded() const
{
    return m_thread && m_started && m_thread->HasEnded();
}

bool SrcThread::JoinEnded()
{
    SrcInternalThread* ended;
    {
        wxMutexLocker lock(m_mutex);
        if (!HasEnded())
            return false;
        ended = m_thread;
        m_thread = nullptr;
        m_started = false;
    }
    // The body touches nothing of ours once it marked its end, so this cannot wait on us.
    ended->Wait(wxTHREAD_WAIT_BLOCK);
    delete ended;
    return true;
}

SrcInternalThread::SrcInternalThread(SrcThread* owner, wxMutex* ownerMutex)
    : wxThread(wxTHREAD_JOINABLE), m_stop(false), m_discard(false), m_ended(false), m_owner(owner),
      m_ownerMutex(ownerMutex)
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
