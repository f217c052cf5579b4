// Screen pixels for the window tests' screenshots, read from the X server the tests run on.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "GuiTestSupport.h"

namespace
{
// The position of a mask's lowest bit and its width, to take one colour out of a pixel.
int Shift(unsigned long mask)
{
    int s = 0;
    while (mask && !(mask & 1))
        mask >>= 1, ++s;
    return s;
}

unsigned char Channel(unsigned long pixel, unsigned long mask)
{
    if (!mask)
        return 0;
    const unsigned long v = (pixel & mask) >> Shift(mask);
    const unsigned long max = mask >> Shift(mask);
    return static_cast<unsigned char>(v * 255 / max);
}
} // namespace

bool guitest::CaptureScreen(const wxRect& r, wxImage& image)
{
    static Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    const wxRect screen(0, 0, DisplayWidth(display, DefaultScreen(display)),
                        DisplayHeight(display, DefaultScreen(display)));
    const wxRect area = r.Intersect(screen);
    if (area.width <= 0 || area.height <= 0)
        return false;
    // What the toolkit drew on its own connection is on the screen once the server has seen it.
    XSync(display, False);
    XImage* pixels = XGetImage(display, root, area.x, area.y, static_cast<unsigned>(area.width),
                               static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!pixels)
        return false;
    image.Create(area.width, area.height, false);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x)
        {
            const unsigned long p = XGetPixel(pixels, x, y);
            image.SetRGB(x, y, Channel(p, pixels->red_mask), Channel(p, pixels->green_mask),
                         Channel(p, pixels->blue_mask));
        }
    XDestroyImage(pixels);
    return true;
}
