/*
 * Builds the start-up shared by the window-less runs and answers a window start with an error
 * status.
 */
#include <wx/app.h>

#include "SrcLogMessage.h"
#include "SrcMainApp.h"

template class SrcMainAppBase<wxAppConsole>;

bool SrcConsoleApp::StartWindows(const wxString&, const wxString&)
{
    SrcLogMessage("The main window needs a window start.", SRC_LOG_ERROR);
    m_result.exitStatus = SRC_EXIT_FAILURE;
    return false;
}
