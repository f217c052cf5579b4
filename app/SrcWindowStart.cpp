#include "SrcWindowStart.h"

#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "SrcCommandLine.h"
#include "SrcLogMessage.h"
#include "SrcMainApp.h"

wxString SrcNoDisplayText(const wxString& display)
{
    if (display.empty())
        return "Cannot open the display: DISPLAY is not set. A window start needs one; see korvane -h for runs "
               "without a window.";
    return "Cannot open the display: \"" + display +
           "\" does not answer. A window start needs one; see korvane -h "
           "for runs without a window.";
}

int SrcRunWindowStart(int& argc, wxChar** argv)
{
    SrcStartResult result;
    wxApp::SetInstance(new SrcMainApp(result));
    bool started;
    {
        // The toolkit reports a display it cannot open with a box of its own, which cannot open either.
        wxLogNull quiet;
        started = wxEntryStart(argc, argv);
    }
    if (!started)
    {
        wxString display;
        wxGetEnv("DISPLAY", &display);
        SrcLogMessage(SrcNoDisplayText(display), SRC_LOG_ERROR);
        return SRC_EXIT_FAILURE;
    }
    int status;
    if (wxTheApp->CallOnInit())
    {
        status = wxTheApp->OnRun();
        wxTheApp->OnExit();
    }
    else
        status = result.exitStatus;
    wxEntryCleanup();
    return status;
}
