#include "SrcWindowStart.h"

#include <wx/init.h>

#include "SrcCommandLine.h"
#include "SrcLogMessage.h"
#include "SrcVersion.h"

int SrcRunWindowStart(int& argc, wxChar** argv)
{
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk())
        return SRC_EXIT_FAILURE;
    SrcLogMessage(SrcBanner(), SRC_LOG_INFO);
    return SrcRefuseWindowStart();
}

int SrcRefuseWindowStart()
{
    SrcLogMessage("The main window is not available yet. Window-less runs work: see korvane -h.", SRC_LOG_ERROR);
    return SRC_EXIT_FAILURE;
}
