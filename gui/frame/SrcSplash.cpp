#include "SrcSplash.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/splash.h>
#include <wx/time.h>
#include <wx/utils.h>
#include <wx/weakref.h>

bool SrcLoadSplashImage(const wxString& path, wxBitmap& image)
{
    if (path.empty())
        return false;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxLogNull quiet;
    return image.LoadFile(path, wxBITMAP_TYPE_PNG) && image.IsOk();
}

wxSplashScreen* SrcShowSplash(const wxBitmap& image, int milliseconds)
{
    // Null as soon as the splash has deleted itself.
    wxWeakRef<wxSplashScreen> splash =
        new wxSplashScreen(image, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_TIMEOUT, milliseconds, nullptr, wxID_ANY,
                           wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxSTAY_ON_TOP);
    // The toolkit draws a new window only when the X server has mapped it, some events later: until
    // then the splash is an empty box. So events are handled until it has been painted (or has
    // already gone, when its time is that short).
    const wxLongLong end = wxGetLocalTimeMillis() + 2000;
    bool painted = false;
    const auto onPaint = [&painted](wxPaintEvent& event)
    {
        painted = true;
        event.Skip();
    };
    splash->GetSplashWindow()->Bind(wxEVT_PAINT, onPaint);
    while (splash && !painted && wxGetLocalTimeMillis() < end)
    {
        wxYield();
        if (!painted)
            wxMilliSleep(5);
    }
    if (splash)
        splash->GetSplashWindow()->Unbind(wxEVT_PAINT, onPaint);
    return splash;
}
