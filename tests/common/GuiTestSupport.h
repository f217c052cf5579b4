#pragma once
// Support for window tests: waiting on a condition while the toolkit runs, and screenshots.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/gdicmn.h>
#include <wx/image.h>
#include <wx/textentry.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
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

inline wxPoint Centre(wxWindow* w)
{
    const wxRect r = w->GetScreenRect();
    return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
}

// Moves the pointer onto a point and waits until the toolkit has seen it there.
inline void PointAt(const wxPoint& at)
{
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    WaitFor([&] { return wxGetMousePosition() == at; }, 5000);
    Pump();
}

// Where a click lands: the middle of a control, or its left end, where a radio or check box has
// its mark.
enum class ClickAt
{
    Middle,
    Mark
};

// A click with the mouse, as a person makes it; then waits until done() holds or, without a
// condition, lets the toolkit handle what the click caused. A missing or disabled control fails
// the test: a user cannot click it.
inline bool Click(wxWindow* control, const std::function<bool()>& done = {}, ClickAt at = ClickAt::Middle)
{
    if (!control || !control->IsEnabled())
    {
        ADD_FAILURE() << "a user cannot click a missing or disabled control";
        return false;
    }
    const wxRect r = control->GetScreenRect();
    PointAt(at == ClickAt::Mark ? wxPoint(r.x + 9, r.y + r.height / 2) : Centre(control));
    wxUIActionSimulator sim;
    sim.MouseClick();
    if (done)
        return WaitFor(done, 10000);
    for (int i = 0; i < 10; ++i)
        Pump();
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

// Reads the screen's pixels in r (clipped to the screen) straight from the X server into image,
// for pictures of the whole screen; the toolkit's screen DC keeps serving what it read first.
// Defined in GuiScreenshot.cpp, away from the X headers' macros.
bool CaptureScreen(const wxRect& r, wxImage& image);

// Saves what the window shows as KORVANE_SCREENSHOT_DIR/name.png. Frames are read from the
// screen, since their menu bar lies outside what their own DC reaches; everything else is read
// from the window itself, whose idea of its place on a screen without a window manager can be
// off. Returns false when nothing could be saved.
inline bool SaveScreenshot(wxWindow* w, const wxString& name)
{
    if (!w)
        return false;
    Settle(w);
    const wxSize size = w->GetSize();
    if (size.x <= 0 || size.y <= 0)
        return false;
    wxFileName::Mkdir(KORVANE_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    const wxString path = wxString(KORVANE_SCREENSHOT_DIR) + "/" + name + ".png";
    if (dynamic_cast<wxFrame*>(w))
    {
        wxImage image;
        return CaptureScreen(w->GetScreenRect(), image) && image.SaveFile(path, wxBITMAP_TYPE_PNG);
    }
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxWindowDC window(w);
        wxMemoryDC memory(bitmap);
        memory.Blit(0, 0, size.x, size.y, &window, 0, 0);
    }
    return bitmap.SaveFile(path, wxBITMAP_TYPE_PNG);
}

// Gives control the keyboard focus, as a click into it would.
inline bool FocusOn(wxWindow* control)
{
    control->SetFocus();
    return guitest::WaitFor(
        [control]
        {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && (focus == control || focus->GetParent() == control);
        },
        10000);
}

// Types text over the whole content of a text control or combo box, as a person does: pointer
// on it, select everything, type. Enter is not pressed. A control that does not end up showing
// the text fails the test.
inline bool TypeInto(wxWindow* control, const wxString& text)
{
    wxTextEntry* entry = dynamic_cast<wxTextEntry*>(control);
    if (!entry)
    {
        ADD_FAILURE() << "no control to type \"" << text << "\" into";
        return false;
    }
    PointAt(Centre(control));
    if (!FocusOn(control))
    {
        ADD_FAILURE() << "no focus: \"" << text << "\" not typed";
        return false;
    }
    wxUIActionSimulator sim;
    sim.Char('a', wxMOD_CONTROL);
    guitest::WaitFor(
        [entry]
        {
            long from = 0, to = 0;
            entry->GetSelection(&from, &to);
            return entry->GetValue().empty() || (from == 0 && to == entry->GetLastPosition());
        },
        5000);
    if (text.empty())
        sim.Char(WXK_BACK);
    else
        sim.Text(text.utf8_str());
    if (WaitFor([entry, text] { return entry->GetValue() == text; }, 10000))
        return true;
    ADD_FAILURE() << "typed \"" << text << "\", shows \"" << entry->GetValue() << "\"";
    return false;
}

// Picks the item with this label from a choice with the keyboard, as a person
// would: Home, then Down until it shows. Each key is given time to take effect
// (the editor may refill the choice in between), unlike the simulator's Select.
inline bool PickItem(wxChoice* choice, const wxString& label)
{
    if (!FocusOn(choice))
        return false;
    wxUIActionSimulator sim;
    auto press = [&](int key)
    {
        const int before = choice->GetSelection();
        sim.Char(key);
        return guitest::WaitFor([&] { return choice->GetSelection() != before; }, 5000);
    };
    if (choice->GetSelection() != 0 && !press(WXK_HOME))
        return false;
    for (unsigned steps = 0; choice->GetStringSelection() != label; ++steps)
        if (steps > choice->GetCount() || !press(WXK_DOWN))
            return false;
    guitest::Pump();
    return choice->GetStringSelection() == label;
}

} // namespace guitest
