#pragma once
// The program's resource files for window tests, loaded as the window start loads them, and a
// test home whose settings and log files are the test's own.
#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/xrc/xmlres.h>

#include "ConversionTestSupport.h"
#include "SrcUserDataDir.h"

namespace guitest
{
inline wxString ResourceFile(const wxString& name)
{
    return wxString(KORVANE_DATA_DIR) + "/xrc/" + name;
}

// Loads every .xrc of the build's data folder once; true when all of them loaded.
inline bool LoadProgramResources()
{
    static int loaded = -1;
    if (loaded < 0)
    {
        wxXmlResource::Get()->InitAllHandlers();
        wxArrayString files;
        wxDir::GetAllFiles(wxString(KORVANE_DATA_DIR) + "/xrc", &files, "*.xrc", wxDIR_FILES);
        loaded = !files.empty();
        for (const wxString& f : files)
            loaded = wxXmlResource::Get()->Load(f) && loaded;
    }
    return loaded > 0;
}

// HOME in a temporary folder, with the user data folder made, so log files and window places
// never touch the real ones.
inline void UseTestHomeWithDataDir()
{
    convtest::UseTestHome();
    wxFileName::Mkdir(SrcUserDataDir(), 0700, wxPATH_MKDIR_FULL);
}
} // namespace guitest
