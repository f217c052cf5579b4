// The screen's pixels straight from the X server. The toolkit's screen device context is no use
// for this on GTK 3: it keeps serving the picture it first read, so every later screenshot of a
// process would show stale contents.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

#include <wx/image.h>
#include <wx/utils.h>

#include "GuiTestSupport.h"

namespace
{
int Shift(unsigned long mask)
{
    int shift = 0;
    while (mask && !(mask & 1))
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
}  // namespace

bool guitest::GrabScreen(const wxRect& wanted, wxImage& out)
{
    Display* display = wxGetX11Display();
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes screen;
    if (!XGetWindowAttributes(display, root, &screen))
        return false;
    // Outside the root window XGetImage fails with an X error.
    const wxRect r = wanted.Intersect(wxRect(0, 0, screen.width, screen.height));
    if (r.width <= 0 || r.height <= 0)
        return false;
    XImage* image = XGetImage(display, root, r.x, r.y, static_cast<unsigned>(r.width), static_cast<unsigned>(r.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    const unsigned long masks[3] = {image->red_mask, image->green_mask, image->blue_mask};
    int shifts[3], maxima[3];
    for (int c = 0; c < 3; ++c)
    {
        shifts[c] = Shift(masks[c]);
        maxima[c] = static_cast<int>(masks[c] >> shifts[c]);
    }
    out.Create(r.width, r.height, false);
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
        {
            const unsigned long p = XGetPixel(image, x, y);
            unsigned char rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = static_cast<unsigned char>(
                    maxima[c] ? ((p & masks[c]) >> shifts[c]) * 255 / static_cast<unsigned long>(maxima[c]) : 0);
            out.SetRGB(x, y, rgb[0], rgb[1], rgb[2]);
        }
    XDestroyImage(image);
    return true;
}
