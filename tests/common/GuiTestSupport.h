#pragma once
// Support for window tests: waiting on a condition while the toolkit runs, and screenshots.
#include <chrono>
#include <functional>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/toplevel.h>
#include <wx/utils.h>
#include <wx/window.h>

#ifndef KORVANE_SCREENSHOT_DIR
#define KORVANE_SCREENSHOT_DIR "screenshots"
#endif

namespace guitest
{

// Handles the toolkit's events once: pending events, idle handlers, X events.
inline void Pump()
{
    if (wxTheApp)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->Yield(true);
    }
}

// Pumps events until cond holds or timeoutMs passes; generous time-outs, never fixed sleeps,
// so a loaded machine only makes the test slower.
inline bool WaitFor(const std::function<bool()>& cond, int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        Pump();
        wxMilliSleep(5);
    }
    return true;
}

// Lets a shown window reach the screen: mapped, laid out, painted.
inline void Settle(wxWindow* w, int rounds = 20)
{
    WaitFor([w] { return w->IsShownOnScreen(); }, 5000);
    for (int i = 0; i < rounds; ++i)
    {
        if (w)
            w->Update();
        Pump();
        wxMilliSleep(10);
    }
}

// Saves what the screen shows of the window (frame decorations excepted) as
// KORVANE_SCREENSHOT_DIR/name.png. Returns false when nothing could be saved.
inline bool SaveScreenshot(wxWindow* w, const wxString& name)
{
    if (!w)
        return false;
    wxWindow* top = wxGetTopLevelParent(w);
    Settle(top ? top : w);
    wxFileName::Mkdir(KORVANE_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxRect r = w->GetScreenRect();
    if (r.width <= 0 || r.height <= 0)
        return false;
    wxBitmap bitmap(r.width, r.height, 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
    }
    return bitmap.SaveFile(wxString(KORVANE_SCREENSHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

}  // namespace guitest
