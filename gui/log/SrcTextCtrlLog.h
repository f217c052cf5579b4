#pragma once
#include <wx/textctrl.h>

#include "SrcAsyncCerrRedirect.h"
#include "SrcAsyncCoutRedirect.h"

// The log window's text control. The resource loader makes it through the class registry (the
// resource declares the subclass "SrcTextCtrlLog") and then creates its window. Constructing it
// redirects the standard output and error streams into it and into cout.log and cerr.log in the
// user data folder, both started anew; destroying it gives the streams their own buffers back,
// the error stream's first. One log control at a time.
class SrcTextCtrlLog : public wxTextCtrl
{
public:
    SrcTextCtrlLog();
    ~SrcTextCtrlLog() override = default;

    // Declared in this order: destroyed error stream first.
    SrcAsyncCoutRedirect m_coutRedirect;
    SrcAsyncCerrRedirect m_cerrRedirect;

private:
    // Shows the next pass of the lines still waiting, of both streams.
    void OnIdle(wxIdleEvent& event);

    wxDECLARE_DYNAMIC_CLASS(SrcTextCtrlLog);
};
