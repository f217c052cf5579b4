// The library's only exported function: the host executable loads libkorvane.so and calls it.
#include <wx/app.h>
#include <wx/init.h>

#include "SrcArguments.h"
#include "SrcCommandLine.h"
#include "SrcMainApp.h"
#include "SrcWindowStart.h"

__attribute__((visibility("default"))) int main(int argc, char** argv)
{
    SrcArguments args(argc, argv);
    // Decided before the toolkit starts, so no run but a window start ever needs a display.
    if (SrcCommandLine::IsWindowStart(args.Argc(), args.Argv()))
        return SrcRunWindowStart(args.Argc(), args.Argv());

    SrcStartResult result;
    wxAppConsole::SetInstance(new SrcConsoleApp(result));
    const int loopStatus = wxEntry(args.Argc(), args.Argv());
    return result.eventLoopEntered ? loopStatus : result.exitStatus;
}
