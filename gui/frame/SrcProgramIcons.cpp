/*
 * Tries one PNG per size from the data folder and bundles those that load, so the result can be
 * empty.
 */
#include "SrcProgramIcons.h"

#include <wx/image.h>
#include <wx/log.h>

#include "SrcDataDir.h"
#include "SrcLogMessage.h"

wxIconBundle SrcProgramIcons()
{
    // The image class owns the handler; the test keeps a later call from adding a second one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxIconBundle icons;
    for (int size : {16, 32, 48, 64, 128})
    {
        const wxString path = wxString::Format("%s/images/korvane-%d.png", SrcDataDir(), size);
        wxIcon icon;
        bool loaded;
        {
            wxLogNull quiet;
            loaded = icon.LoadFile(path, wxBITMAP_TYPE_PNG);
        }
        if (loaded)
            icons.AddIcon(icon);
        else
            SrcLogMessage("The icon \"" + path + "\" can not be loaded. Please check your installation.",
                          SRC_LOG_WARNING);
    }
    return icons;
}
