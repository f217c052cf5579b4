#pragma once
#include <wx/app.h>

#include "SrcCommandLine.h"

// How a start-up ended, for the exported entry: a start-up that ends without an event loop
// leaves its exit status here.
struct SrcStartResult
{
    bool eventLoopEntered = false;
    int exitStatus = SRC_EXIT_FAILURE;
};

// The application object of every window-less run: the banner, the command line, the settings and
// resource look-up, then the console event loop that serves the window-less runner.
class SrcMainApp : public wxAppConsole
{
public:
    explicit SrcMainApp(SrcStartResult& result);

    bool OnInit() override;
    int OnExit() override;
    void OnFatalException() override {}
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
    bool OnCmdLineHelp(wxCmdLineParser& parser) override;
    bool OnCmdLineError(wxCmdLineParser& parser) override;

    SrcCommandLine commandLine;

private:
    SrcStartResult& result;
    bool parserEnded = false;  // help or a parse error ended start-up
};
