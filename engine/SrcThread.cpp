#include "SrcThread.h"

#include <new>

#include <wx/utils.h>

#include "SrcLogMessage.h"

SrcThread::SrcThread() : m_thread(nullptr), m_started(false), m_mutex(wxMUTEX_DEFAULT) {}

SrcThread::~SrcThread()
{
    Stop();
}

int SrcThread::Create()
{
    wxMutexLocker lock(m_mutex);
    if (m_thread)
        return SrcThreadResult::AlreadyCreated;
    // Out of memory is a failed creation like any other, not an exception.
    m_thread = new (std::nothrow) SrcInternalThread(this, &m_mutex, &m_thread);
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
    if (!m_thread)
        return SrcThreadResult::NoThread;
    if (m_started)
        return SrcThreadResult::RunFailed;
    if (m_thread->Run() != wxTHREAD_NO_ERROR)
    {
        // A thread that never runs would never clear m_thread: nobody could stop it.
        DiscardUnstarted();
        return SrcThreadResult::RunFailed;
    }
    m_started = true;
    return SrcThreadResult::Ok;
}

int SrcThread::Pause()
{
    wxMutexLocker lock(m_mutex);
    if (!m_thread)
        return SrcThreadResult::NoThread;
    if (!m_started || !m_thread->IsRunning() || m_thread->Pause() != wxTHREAD_NO_ERROR)
        return SrcThreadResult::PauseFailed;
    return SrcThreadResult::Ok;
}

int SrcThread::Resume()
{
    wxMutexLocker lock(m_mutex);
    if (!m_thread)
        return SrcThreadResult::NoThread;
    if (!m_thread->IsPaused() || m_thread->Resume() != wxTHREAD_NO_ERROR)
        return SrcThreadResult::ResumeFailed;
    return SrcThreadResult::Ok;
}

int SrcThread::Stop()
{
    {
        wxMutexLocker lock(m_mutex);
        if (!m_thread)
            return SrcThreadResult::NoThread;
        if (!m_started)
        {
            DiscardUnstarted();
            return SrcThreadResult::Ok;
        }
        m_thread->SetStopFlag(true);
        // A paused body would never reach its next ShouldStop.
        if (m_thread->IsPaused())
            m_thread->Resume();
    }
    for (;;)
    {
        {
            wxMutexLocker lock(m_mutex);
            if (!m_thread)
                break;
        }
        wxMilliSleep(1);
    }
    return SrcThreadResult::Ok;
}

int SrcThread::RequestStop()
{
    wxMutexLocker lock(m_mutex);
    if (!m_thread)
        return SrcThreadResult::NoThread;
    m_thread->SetStopFlag(true);
    return SrcThreadResult::Ok;
}

bool SrcThread::IsPaused()
{
    wxMutexLocker lock(m_mutex);
    return m_thread && m_thread->IsPaused();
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
    // Waits here while paused; the pointer stays valid since only this thread clears it.
    bool cancelled = thread->TestDestroy();
    // A stop that ended a pause takes effect at this boundary, not one block later.
    wxMutexLocker lock(m_mutex);
    return cancelled || thread->GetStopFlag();
}

void SrcThread::DiscardUnstarted()
{
    // Wakes the waiting system thread, which then deletes its object without running Entry.
    m_thread->Delete();
    m_thread = nullptr;
    m_started = false;
}

SrcInternalThread::SrcInternalThread(SrcThread* owner, wxMutex* ownerMutex, SrcInternalThread** ownerSlot)
    : wxThread(wxTHREAD_DETACHED), m_stop(false), m_owner(owner), m_ownerMutex(ownerMutex), m_ownerSlot(ownerSlot)
{
}

SrcInternalThread::~SrcInternalThread() {}

wxThread::ExitCode SrcInternalThread::Entry()
{
    int result = 0;
    // An exception must not end the thread before the slot is cleared: Stop would wait forever.
    try
    {
        result = m_owner->Entry();
    }
    catch (...)
    {
        SrcLogMessage("A thread of the conversion ended on an unexpected error.", SRC_LOG_ERROR);
    }
    // The last touch of the owner: once the slot is null the owner may be destroyed.
    m_ownerMutex->Lock();
    *m_ownerSlot = nullptr;
    m_ownerMutex->Unlock();
    return reinterpret_cast<ExitCode>(static_cast<wxIntPtr>(result));
}
