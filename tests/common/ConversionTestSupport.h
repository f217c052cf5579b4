#pragma once
// What the conversion tests share: the temporary folder, a settings store away from the real
// HOME, and a catcher of a conversion's events that needs no event loop.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include <wx/event.h>

#include "SrcConversionBase.h"
#include "SrcPreferences.h"
#include "TempFolder.h"

namespace convtest
{

// The settings store of this process lives in a folder of its own, never in the real HOME.
inline void UseTestHome()
{
    static std::string home;
    if (!home.empty())
        return;
    home = testing::TempDir() + "korvane-home-XXXXXX";
    if (!mkdtemp(&home[0]))
        return;
    setenv("HOME", home.c_str(), 1);
    SrcClosePreferences();
}

// Catches the conversion's events as they are posted, on whichever thread posts them.
class EventCatcher : public wxEvtHandler
{
public:
    // A broken run fails the wait after timeoutSeconds instead of hanging the test.
    explicit EventCatcher(int timeoutSeconds) : m_timeout(timeoutSeconds) {}
    void QueueEvent(wxEvent* event) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (event->GetEventType() == SrcEvtJobDone)
                ++jobsDone;
            else if (event->GetEventType() == SrcEvtAllJobsDone)
                ++allDone;
        }
        delete event;
        m_cv.notify_all();
    }
    bool WaitAllDone()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(m_timeout), [this] { return allDone > 0; });
    }
    int jobsDone = 0;
    int allDone = 0;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_timeout;
};

inline size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

} // namespace convtest
