#pragma once
#include <wx/datetime.h>
#include <wx/frame.h>

// The log window: a frame of its own, child of the main window, holding the log panel
// "SRC_LOG_FRAME" with its SrcTextCtrlLog, which shows everything written to the standard output
// and error streams. Closing it by the user only hides it.
class SrcFrameLog : public wxFrame
{
public:
    enum
    {
        FONT_POINTS = 8,
    };
    static constexpr const char* TITLE = "Korvane Log";
    static constexpr const char* NAME = "SRC_LOG_FRAME"; // window name and panel resource
    static constexpr const char* DEFAULT_BACK = "#000000";
    static constexpr const char* DEFAULT_TEXT = "#BCBA5F";

    SrcFrameLog() = default;

    // Builds the window, not shown, with parent as its parent (placed beside it until a place is
    // stored under "log"), and writes the banner through the redirection. False, after logging
    // what is missing, when the resources lack the log panel or its text control: the window
    // then shows nothing and the streams are not redirected.
    bool Create(wxWindow* parent);

    // The user's close hides the window; a close that cannot be vetoed only stores its place.
    void OnClose(wxCloseEvent& event);

    // The colour stored under key; fallback when the key is missing or its text does not parse.
    static wxColour ReadColour(const wxString& key, const wxString& fallback);

    // The start banner, its lines ending with line feeds; launched is the time of the last line.
    static wxString Banner(const wxDateTime& launched);

private:
    wxDECLARE_EVENT_TABLE();
};
