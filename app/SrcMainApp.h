#pragma once
#include <memory>

#include <wx/app.h>
#include <wx/snglinst.h>

#include "SrcCommandLine.h"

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
