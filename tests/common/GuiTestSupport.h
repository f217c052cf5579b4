#pragma once
// Support for window tests: waiting on a condition while the toolkit runs, and screenshots.
#include <chrono>
#include <functional>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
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

// Reads the screen's pixels in r (clipped to the screen) straight from the X server into image.
// The toolkit's screen DC is no use for this: it keeps serving what it read the first time.
// Defined in GuiScreenshot.cpp, away from the X headers' macros.
bool CaptureScreen(const wxRect& r, wxImage& image);

// Saves what the screen shows of the window (frame decorations excepted) as
// KORVANE_SCREENSHOT_DIR/name.png. Returns false when nothing could be saved.
inline bool SaveScreenshot(wxWindow* w, const wxString& name)
{
    if (!w)
        return false;
    wxWindow* top = wxGetTopLevelParent(w);
    Settle(top ? top : w);
    wxFileName::Mkdir(KORVANE_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxImage image;
    if (!CaptureScreen(w->GetScreenRect(), image))
        return false;
    return image.SaveFile(wxString(KORVANE_SCREENSHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
}

} // namespace guitest
