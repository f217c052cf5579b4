/*
 * Writes a window's place as four numbers under keys built from its name, and reads them back to
 * put the window there. Position and size are restored independently, and the size only on
 * request.
 */
#include "SrcWindowPosition.h"

#include <algorithm>

#include <wx/gdicmn.h>
#include <wx/settings.h>

#include "SrcPreferences.h"

void SaveWindowPosition(wxWindow* window, const wxString& name)
{
    if (!window)
        return;
    const wxSize size = window->GetClientSize();
    const wxPoint at = window->GetPosition();
    SrcPreferences& store = ThePreferences();
    store.Write("winpos/" + name + "-x", static_cast<long>(std::max(at.x, 0)));
    store.Write("winpos/" + name + "-y", static_cast<long>(std::max(at.y, 0)));
    store.Write("winpos/" + name + "-dx", static_cast<long>(std::max(size.x, 0)));
    store.Write("winpos/" + name + "-dy", static_cast<long>(std::max(size.y, 0)));
}

void RestoreWindowPosition(wxWindow* window, const wxString& name, bool withSize)
{
    if (!window)
        return;
    SrcPreferences& store = ThePreferences();
    int x = 0, y = 0;
    if (store.Read("winpos/" + name + "-x", &x) && store.Read("winpos/" + name + "-y", &y))
    {
        int width = 0, height = 0;
        wxDisplaySize(&width, &height);
        // At the edge itself the window would lie wholly off the screen.
        if (x >= width)
            x = width - 100;
        if (y >= height)
            y = height - 100;
        // The lower bound comes last because backing off by 100 goes negative on a screen smaller
        // than that.
        window->Move(std::max(x, 0), std::max(y, 0));
    }
    if (!withSize)
        return;
    window->Fit();
    window->SetMinSize(window->GetSize());
    int dx = -1, dy = -1;
    // One missing value discards both, and -1 then loses to the minimum size below.
    if (!store.Read("winpos/" + name + "-dx", &dx) || !store.Read("winpos/" + name + "-dy", &dy))
        dx = dy = -1;
    // An empty client area converts to the size of the window's borders alone. A 400x300 minimum
    // with 16x40 borders leaves a 384x260 minimum client size.
    const wxSize minimum = window->ClientToWindowSize(wxSize(0, 0));
    const wxSize minClient = window->GetMinSize() - minimum;
    window->SetClientSize(std::max(dx, minClient.x), std::max(dy, minClient.y));
}
