#include "SrcMainApp.h"

#include <wx/arrstr.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/splash.h>
#include <wx/weakref.h>

#include "SrcLogMessage.h"
#include "SrcMainFrame.h"
#include "SrcModHistoryFrame.h"
#include "SrcPreferences.h"
#include "SrcProgramIcons.h"
#include "SrcResourceFiles.h"
#include "SrcSplash.h"
#include "SrcWindowPosition.h"

template class SrcMainAppBase<wxApp>;

namespace
{
void StartFailed(const wxString& text)
{
    wxMessageBox(text, "Error.", wxOK | wxICON_INFORMATION);
}

const char* const RESOURCES_MISSING = "Can not find resources (*.xrc). Please check your installation.";

// Whether another window start of this user (this HOME) runs. The lock lies in the settings
// folder, where that start writes its log files and settings.
bool AnotherWindowStartRuns(std::unique_ptr<wxSingleInstanceChecker>& instance)
{
    const wxString folder = wxFileName(SrcPreferences::DefaultUserFile()).GetPath();
    if (!wxDirExists(folder))
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    instance.reset(new wxSingleInstanceChecker());
    // A lock that cannot be made stops nobody: the window start goes on as before.
    if (!instance->Create("window.lock", folder))
        return false;
    return instance->IsAnotherRunning();
}
} // namespace

const char* const SrcMainApp::ALREADY_RUNNING = "Korvane is already running: use its window, or close it first.";

bool SrcMainApp::StartWindows(const wxString& xrcLocation, const wxString& splashPath)
{
    // There is no console window to hide here: the terminal, if any, is the user's.
    m_result.exitStatus = SRC_EXIT_FAILURE;
    if (AnotherWindowStartRuns(m_instance))
    {
        m_instance.reset();
        SrcLogMessage(ALREADY_RUNNING, SRC_LOG_ERROR);
        wxMessageBox(ALREADY_RUNNING, "Error", wxOK | wxICON_ERROR);
        return false;
    }
    if (!SrcLoadResourceFiles(xrcLocation))
    {
        StartFailed(RESOURCES_MISSING);
        return false;
    }
    wxBitmap splashImage;
    if (!SrcLoadSplashImage(splashPath, splashImage))
    {
        SrcLogMessage("The splash image \"" + splashPath + "\" can not be loaded.", SRC_LOG_ERROR);
        StartFailed("Can not find splash screen resource. Please check your installation.");
        return false;
    }
    // Drawn before the main window is built. It deletes itself when its time is up; the reference
    // then becomes null.
    wxWeakRef<wxSplashScreen> splash = SrcShowSplash(splashImage, SPLASH_MILLISECONDS);

    // P2D conversions with history on, and the View command, make the history window through
    // the engine's factory; it takes the program's icons and window places.
    SrcModHistoryWindowServices history;
    history.icons = SrcProgramIcons();
    history.restorePosition = SrcRestoreWindowPosition;
    history.savePosition = SrcSaveWindowPosition;
    SrcModHistoryFrame::Install(history);

    SrcMainFrame* frame = new SrcMainFrame("Korvane", wxPoint(50, 50), wxSize(450, 600));
    if (!frame->IsComplete())
    {
        frame->Destroy();
        if (splash)
            splash->Destroy();
        StartFailed(RESOURCES_MISSING);
        return false;
    }
    frame->Show();
    SetTopWindow(frame);
    // Held last parameter first: they load in command-line order and the last one decides the mode.
    const wxArrayString& files = m_commandLine.m_configurationFiles;
    for (size_t i = files.size(); i-- > 0;)
        frame->LoadConfigurationFile(wxFileName(files[i], wxPATH_NATIVE));
    m_result.eventLoopEntered = true;
    return true;
}
