#pragma once
#include <iostream>
#include <memory>

#include <wx/app.h>
#include <wx/snglinst.h>

#include "SrcCommandLine.h"
#include "SrcLogMessage.h"
#include "SrcPreferences.h"
#include "SrcVersion.h"

// How a start-up ended, for the exported entry: a start-up that ends without an event loop
// leaves its exit status here.
struct SrcStartResult
{
    bool eventLoopEntered = false;
    int exitStatus = SRC_EXIT_FAILURE;
};

// The start-up that every run shares: the banner, the command line, the settings and the
// resource location, then either the window-less run or StartWindows. Over the toolkit's console
// application object for window-less runs (they need no display) and over its GUI application
// object for a window start.
template <class ToolkitApp> class SrcMainAppBase : public ToolkitApp
{
public:
    explicit SrcMainAppBase(SrcStartResult& startResult) : m_result(startResult) {}

    bool OnInit() override;
    int OnExit() override;
    // Saves and closes the settings store while the application object still serves the toolkit:
    // the merge on saving asks it for the standard paths.
    void CleanUp() override;
    void OnFatalException() override {}
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    bool OnCmdLineHelp(wxCmdLineParser& parser) override;
    bool OnCmdLineError(wxCmdLineParser& parser) override;

    SrcCommandLine m_commandLine;

protected:
    // The command line asked for the main window: resources, splash, main window. False ends the
    // program with result.exitStatus.
    virtual bool StartWindows(const wxString& xrcLocation, const wxString& splashPath) = 0;

    SrcStartResult& m_result;

private:
    bool m_parserEnded = false; // help or a parse error ended start-up
};

// The application object of every window-less run; the event loop serves the window-less runner.
class SrcConsoleApp final : public SrcMainAppBase<wxAppConsole>
{
public:
    using SrcMainAppBase::SrcMainAppBase;

protected:
    // Never reached: the entry starts only window-less runs with this object.
    bool StartWindows(const wxString& xrcLocation, const wxString& splashPath) override;
};

// The application object of a window start: shows the splash, opens the main window with its
// log window and loads the .src files named on the command line; the event loop runs until the
// main window is closed.
class SrcMainApp final : public SrcMainAppBase<wxApp>
{
public:
    using SrcMainAppBase::SrcMainAppBase;

    enum
    {
        SPLASH_MILLISECONDS = 3000,
    };

    // The line and the box of a window start while another one of the same user runs.
    static const char* const ALREADY_RUNNING;

protected:
    // Ends at once, with the box, when another window start of this user runs: its log files
    // and settings are the first one's.
    bool StartWindows(const wxString& xrcLocation, const wxString& splashPath) override;

private:
    // Held while the windows run, so that a second window start knows of this one.
    std::unique_ptr<wxSingleInstanceChecker> m_instance;
};

// The start-up both application objects share. Each is made in the library that runs it
// (SrcConsoleApp.cpp, SrcMainApp.cpp), so the window-less program never refers to the window toolkit.
template <class ToolkitApp> bool SrcMainAppBase<ToolkitApp>::OnInit()
{
    // Before the command line is read, so the default verbosity writes it whatever -V says.
    SrcLogMessage(SrcBanner(), SRC_LOG_INFO);
    if (!ToolkitApp::OnInit())
    {
        // Help and parse errors have set the status themselves; otherwise Run has decided it.
        if (!m_parserEnded)
            m_result.exitStatus = m_commandLine.m_exitStatus;
        return false;
    }
    this->SetVendorName("Quelmar Labs");
    this->SetAppName("Korvane");

    wxString xrcLocation, splashPath;
    SrcThePreferences().Read("/Settings/XrcDir", &xrcLocation);
    SrcThePreferences().Read("/Settings/ImgDir", &splashPath);
    if (m_commandLine.m_handledOnCommandLine)
    {
        // Only windows use the resources: a window-less run does not even load them.
        m_result.eventLoopEntered = true;
        return true;
    }
    return StartWindows(xrcLocation, splashPath);
}

template <class ToolkitApp> int SrcMainAppBase<ToolkitApp>::OnExit()
{
    // A window-less run ends when its last configuration has finished, without a farewell.
    if (!m_commandLine.m_handledOnCommandLine)
        SrcLogMessage("Good bye.", SRC_LOG_INFO);
    return 0;
}

template <class ToolkitApp> void SrcMainAppBase<ToolkitApp>::CleanUp()
{
    // After the toolkit's own clean-up: closing windows may still save their places.
    ToolkitApp::CleanUp();
    SrcClosePreferences();
}

template <class ToolkitApp> void SrcMainAppBase<ToolkitApp>::OnInitCmdLine(wxCmdLineParser& parser)
{
    m_commandLine.InitParser(parser);
}

template <class ToolkitApp> bool SrcMainAppBase<ToolkitApp>::OnCmdLineParsed(wxCmdLineParser& parser)
{
    return m_commandLine.Run(parser);
}

template <class ToolkitApp> bool SrcMainAppBase<ToolkitApp>::OnCmdLineHelp(wxCmdLineParser&)
{
    // The converted text lives in the string, so the string must outlive the write.
    const wxString help = SrcCommandLine::GetHelpText();
    const wxScopedCharBuffer text = help.utf8_str();
    std::cout.write(text.data(), static_cast<std::streamsize>(text.length()));
    std::cout.flush();
    m_result.exitStatus = SRC_EXIT_SUCCESS;
    m_parserEnded = true;
    return false;
}

template <class ToolkitApp> bool SrcMainAppBase<ToolkitApp>::OnCmdLineError(wxCmdLineParser&)
{
    std::cout << "Command line parser error. Refer to help (-h) for more information." << std::endl;
    m_result.exitStatus = SRC_EXIT_USAGE;
    m_parserEnded = true;
    return false;
}

extern template class SrcMainAppBase<wxAppConsole>;
extern template class SrcMainAppBase<wxApp>;
