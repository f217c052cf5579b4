// The library's only exported function: the host executable loads libkorvane.so and calls it.
#include <dlfcn.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <wx/app.h>
#include <wx/init.h>

#include "SrcArguments.h"
#include "SrcCommandLine.h"
#include "SrcJobLimits.h"
#include "SrcMainApp.h"
#include "SrcMemoryReserve.h"
#include "host/KorvaneLoad.h"

namespace
{
// The window toolkit's libraries take longer to load than a short run takes, so only a window
// start loads them, with the window library beside this one. Returns the exit status.
int HandOverToWindows(int argc, char** argv)
{
    Dl_info self;
    if (!dladdr(reinterpret_cast<void*>(&HandOverToWindows), &self) || !self.dli_fname)
    {
        std::fprintf(stderr, "korvane: can not find the program's own folder.\n");
        return 127;
    }
    std::string path(self.dli_fname);
    path.erase(path.rfind('/') + 1);
    return KorvaneRunLibrary(path + "libkorvane_window.so", argc, argv);
}
} // namespace

__attribute__((visibility("default"))) int main(int argc, char** argv)
{
    // A reader of the output that goes away ends nothing: the run goes on and its status tells.
    signal(SIGPIPE, SIG_IGN);
    SrcFitMallocToLimits();
    SrcArguments args(argc, argv);
    // Decided before the toolkit starts, so no run but a window start ever needs a display.
    if (SrcCommandLine::IsWindowStart(args.Argc(), args.Argv()))
        return HandOverToWindows(argc, argv);
    // Before the first thread, so that every allocation of the run finds it.
    SrcArmMemoryReserve();

    SrcStartResult result;
    wxAppConsole::SetInstance(new SrcConsoleApp(result));
    const int loopStatus = wxEntry(args.Argc(), args.Argv());
    return result.eventLoopEntered ? loopStatus : result.exitStatus;
}
