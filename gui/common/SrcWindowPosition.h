#pragma once
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;

// Window places in the settings store, four ints per window name: "winpos/" + name + "-x", "-y"
// (the window's position on the screen) and "-dx", "-dy" (its client size). GUI thread only.

// Where a stored position puts a window on a screen of the given size: an edge at or beyond the
// screen's width (height) comes back to 100 pixels inside it, so the window can still be reached;
// negative values become 0.
wxPoint SrcRestoredPosition(const wxPoint& stored, const wxSize& screen);

// The client size a window with a stored size gets: the stored one, but never smaller than what
// its contents need (fitted). A missing stored size is -1 and so gives the fitted size.
wxSize SrcRestoredClientSize(const wxSize& stored, const wxSize& fitted);

// Stores the window's position and client size; values below 0 are stored as 0.
void SrcSaveWindowPosition(wxWindow* window, const wxString& name);

// Moves the window to its stored position when both "-x" and "-y" are stored. With withSize it
// then fits the window to its contents, makes that its minimum size and gives it its stored
// client size (SrcRestoredClientSize; both "-dx" and "-dy" or neither count).
void SrcRestoreWindowPosition(wxWindow* window, const wxString& name, bool withSize);
