#include "SrcMainApp.h"

#include <iostream>

#include <wx/arrstr.h>

#include "SrcLogMessage.h"
#include "SrcPreferences.h"
#include "SrcResourceFiles.h"
#include "SrcVersion.h"
#include "SrcWindowStart.h"

SrcMainApp::SrcMainApp(SrcStartResult& result) : result(result) {}

bool SrcMainApp::OnInit()
{
    // Before the command line is read, so the default verbosity writes it whatever -V says.
    SrcLogMessage(SrcBanner(), SRC_LOG_INFO);
    if (!wxAppConsole::OnInit())
    {
        // Help and parse errors have set the status themselves; otherwise Run has decided it.
        if (!parserEnded)
            result.exitStatus = commandLine.exitStatus;
        return false;
    }
    SetVendorName("Quelmar Labs");
    SetAppName("Korvane");

    wxString xrcDir, imgDir;
    ThePreferences().Read("/Settings/XrcDir", &xrcDir);
    ThePreferences().Read("/Settings/ImgDir", &imgDir);
    // Only windows use the resources; a window-less run just notes whether they are there.
    wxArrayString resourceFiles;
    const bool resourcesFound = SrcListResourceFiles(xrcDir, resourceFiles);
    (void)resourcesFound;

    if (commandLine.handledOnCommandLine)
    {
        result.eventLoopEntered = true;
        return true;
    }
    result.exitStatus = SrcRefuseWindowStart();
    return false;
}

int SrcMainApp::OnExit()
{
    // A window-less run ends when its last configuration has finished, without a farewell.
    if (!commandLine.handledOnCommandLine)
        SrcLogMessage("Good bye.", SRC_LOG_INFO);
    return 0;
}

void SrcMainApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    commandLine.InitParser(parser);
}

bool SrcMainApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    return commandLine.Run(parser);
}

bool SrcMainApp::OnCmdLineHelp(wxCmdLineParser&)
{
    // The converted text lives in the string, so the string must outlive the write.
    const wxString help = SrcCommandLine::GetHelpText();
    const wxScopedCharBuffer text = help.utf8_str();
    std::cout.write(text.data(), static_cast<std::streamsize>(text.length()));
    std::cout.flush();
    result.exitStatus = SRC_EXIT_SUCCESS;
    parserEnded = true;
    return false;
}

bool SrcMainApp::OnCmdLineError(wxCmdLineParser&)
{
    std::cout << "Command line parser error. Refer to help (-h) for more information." << std::endl;
    result.exitStatus = SRC_EXIT_USAGE;
    parserEnded = true;
    return false;
}
