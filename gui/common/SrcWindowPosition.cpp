/*
 * Stores a window's position and client size in the preferences under its name and puts them back
 * later. Two helpers do the arithmetic on plain values, while the save and restore functions deal
 * with the window and the store. Both directions build their keys with the same function, so they
 * stay in step.
 */
#include "SrcWindowPosition.h"

#include <algorithm>

#include <wx/gdicmn.h>
#include <wx/window.h>

#include "SrcPreferences.h"

namespace
{
wxString Key(const wxString& name, const char* part)
{
    return "winpos/" + name + part;
}

// Both values or neither: a half-stored place is no place.
bool ReadPair(const wxString& name, const char* first, const char* second, wxPoint& value)
{
    // Held in locals until both reads succeed, so on failure the caller's value keeps its default.
    int a = 0, b = 0;
    SrcPreferences& store = SrcThePreferences();
    if (!store.Read(Key(name, first), &a) || !store.Read(Key(name, second), &b))
        return false;
    value = wxPoint(a, b);
    return true;
}
} // namespace

wxPoint SrcRestoredPosition(const wxPoint& stored, const wxSize& screen)
{
    wxPoint p = stored;
    // On a screen 1920 wide, a stored x of 1920 becomes 1820, while 1919 stays.
    if (p.x >= screen.x)
        p.x = screen.x - 100;
    if (p.y >= screen.y)
        p.y = screen.y - 100;
    return wxPoint(std::max(p.x, 0), std::max(p.y, 0));
}

wxSize SrcRestoredClientSize(const wxSize& stored, const wxSize& fitted)
{
    // Each axis is decided on its own: stored 800x200 with fitted 300x250 gives 800x250.
    return wxSize(std::max(stored.x, fitted.x), std::max(stored.y, fitted.y));
}

void SrcSaveWindowPosition(wxWindow* window, const wxString& name)
{
    if (!window)
        return;
    const wxSize size = window->GetClientSize();
    const wxPoint pos = window->GetPosition();
    SrcPreferences& store = SrcThePreferences();
    store.Write(Key(name, "-x"), static_cast<long>(std::max(pos.x, 0)));
    store.Write(Key(name, "-y"), static_cast<long>(std::max(pos.y, 0)));
    store.Write(Key(name, "-dx"), static_cast<long>(std::max(size.x, 0)));
    store.Write(Key(name, "-dy"), static_cast<long>(std::max(size.y, 0)));
}

void SrcRestoreWindowPosition(wxWindow* window, const wxString& name, bool withSize)
{
    if (!window)
        return;
    wxPoint pos;
    if (ReadPair(name, "-x", "-y", pos))
        window->Move(SrcRestoredPosition(pos, wxGetDisplaySize()));
    if (!withSize)
        return;
    // Fitting has to come first, since both the minimum size and the fitted client size below are
    // read from its result.
    window->Fit();
    window->SetMinSize(window->GetSize());
    // Compared as client sizes: the stored size is one, and a frame's bars are not content.
    const wxSize fitted = window->GetClientSize();
    wxPoint stored(-1, -1);
    // The result can be ignored: without a full pair, stored stays at -1 and the fitted size wins
    // on both axes.
    ReadPair(name, "-dx", "-dy", stored);
    window->SetClientSize(SrcRestoredClientSize(wxSize(stored.x, stored.y), fitted));
}
