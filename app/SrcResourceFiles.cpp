/*
 * Turns a resource location into a sorted list of files and loads them into the toolkit's global
 * resource object. Loading relies on the listing: when that finds nothing, the load fails before
 * the handlers are registered. A file that does not load is logged and the rest are still tried.
 */
#include "SrcResourceFiles.h"

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xrc/xmlres.h>

#include "SrcLogMessage.h"

bool SrcListResourceFiles(const wxString& location, wxArrayString& files)
{
    files.clear();
    if (location.empty())
        return false;
    const wxFileName fn(location);
    if (!fn.IsAbsolute())
        return false;
    // Tried before the mask, so an existing file whose name holds "*" or "?" is taken as itself.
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
    // A folder scan gives no fixed order; sorting keeps the load order the same from start to
    // start.
    files.Sort();
    return !files.empty();
}

bool SrcLoadResourceFiles(const wxString& location)
{
    wxArrayString files;
    if (!SrcListResourceFiles(location, files))
    {
        SrcLogMessage("No resource file found at \"" + location + "\".", SRC_LOG_ERROR);
        return false;
    }
    wxXmlResource::Get()->InitAllHandlers();
    bool all = true;
    for (const wxString& file : files)
    {
        bool loaded;
        {
            // The toolkit would show its own box; the start-up shows one of its own.
            wxLogNull quiet;
            // As a file name, never as a file-system location: "#" or ":" in it mean nothing.
            loaded = wxXmlResource::Get()->LoadFile(wxFileName(file));
        }
        if (!loaded)
        {
            SrcLogMessage("The resource file \"" + file + "\" can not be loaded.", SRC_LOG_ERROR);
            all = false;
        }
    }
    return all;
}
