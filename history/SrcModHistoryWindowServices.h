#pragma once
#include <functional>

#include <wx/iconbndl.h>
#include <wx/string.h>

class wxWindow;

// What the history windows take from the program around them: its icons and the window
// places kept in the settings store, which live with the main window's code. Start-up
// installs them (SrcModHistoryFrame::Install). A missing one is skipped: the window then
// shows the toolkit's own icon, and keeps the place and size it was made with.
struct SrcModHistoryWindowServices
{
    wxIconBundle icons;
    // Moves the window to the place stored under name, with its size when withSize.
    std::function<void(wxWindow* window, const wxString& name, bool withSize)> restorePosition;
    // Stores the window's place and size under name.
    std::function<void(wxWindow* window, const wxString& name)> savePosition;

    // The installed ones. GUI thread.
    static SrcModHistoryWindowServices& Installed()
    {
        static SrcModHistoryWindowServices services;
        return services;
    }
};
