#include "SrcResourceFiles.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

bool SrcListResourceFiles(const wxString& location, wxArrayString& files)
{
    files.clear();
    if (location.empty())
        return false;
    const wxFileName fn(location);
    if (!fn.IsAbsolute())
        return false;
    if (wxFileExists(location))
    {
        files.Add(location);
        return true;
    }
    const wxString folder = fn.GetPath();
    const wxString mask = fn.GetFullName();
    if (mask.empty() || !wxDirExists(folder))
        return false;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return false;
    wxString name;
    for (bool more = dir.GetFirst(&name, mask, wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&name))
        files.Add(folder + wxFILE_SEP_PATH + name);
    files.Sort();
    return !files.empty();
}
