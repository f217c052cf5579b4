#include "SrcWindowStart.h"

#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

#include "SrcCommandLine.h"
#include "SrcLogMessage.h"
#include "SrcMainApp.h"
#include "SrcMultiBytePath.h"

namespace
{
// Names the display that could not be opened ($DISPLAY, empty when unset).
wxString NoDisplayText(const wxString& display)
{
    const wxString why = display.empty() ? wxString("DISPLAY is not set.") : "\"" + display + "\" does not answer.";
    return "Cannot open the display: " + why + " A window start needs one; see korvane -h for runs without a window.";
}
} // namespace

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
        SrcLogMessage(NoDisplayText(display), SRC_LOG_ERROR);
        return SRC_EXIT_FAILURE;
    }
    // The toolkit's start sets a file-name conversion of the locale's; paths are UTF-8 here.
    SrcMultiBytePath::UseForFileNames();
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
