#pragma once
// The start and end of a benchmark that shows windows: a toolkit application on the display
// the caller's X server gives, the program's XRC layouts loaded, settings and log files under
// the benchmark's own folder, which is removed at the end unless KORVANE_BENCH_KEEP is set.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/xrc/xmlres.h>

#include "SrcUserDataDir.h"

namespace bench
{
class WindowBenchApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

// prepare, when given, runs once the toolkit and the settings folder are there.
inline int WindowMain(int argc, char** argv, const char* name, const std::string& root, void (*prepare)() = nullptr)
{
    setenv("HOME", root.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new WindowBenchApp);
    if (!wxEntryStart(argc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "%s needs a display (DISPLAY=%s)\n", name, getenv("DISPLAY") ? getenv("DISPLAY") : "");
        return 1;
    }
    wxFileName::Mkdir(SrcUserDataDir(), 0700, wxPATH_MKDIR_FULL);
    if (prepare)
        prepare();
    wxXmlResource::Get()->InitAllHandlers();
    wxArrayString layouts;
    wxDir::GetAllFiles(wxString(KORVANE_DATA_DIR) + "/xrc", &layouts, "*.xrc", wxDIR_FILES);
    for (const wxString& layout : layouts)
        wxXmlResource::Get()->Load(layout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (!getenv("KORVANE_BENCH_KEEP"))
        std::filesystem::remove_all(root);
    return 0;
}
} // namespace bench
