#pragma once
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

// What the history graph draws on: a device context in the window, a recorder in the tests.
// Pens are one pixel wide; a line leaves out its end point, as the toolkit's lines do.
// Text is drawn in the graph's font, its top left at the given point.
class SrcModHistoryCanvas
{
public:
    enum Pen
    {
        FRAME_PEN,      // 150, 150, 150 solid: channel frames
        GRID_PEN,       // 80, 80, 80 dotted: level and time grid
        LIMIT_PEN,      // 150, 0, 0 dotted: the 3.1 dB line
        ZERO_PEN,       // 0, 120, 0 dotted: the 0 dB line
        MODULATION_PEN, // 255, 50, 0 solid
        INPUT_PEN,      // 150, 100, 50 solid
        RESETS_PEN,     // 250, 200, 0 solid
        ZOOM_FRAME_PEN, // 150, 150, 150 solid
        ZOOM_BAR_PEN,   // 100, 100, 100 solid
        PEN_COUNT
    };
    enum Brush
    {
        BACKGROUND_BRUSH, // black
        ZOOM_BAR_BRUSH,   // 100, 100, 100
        BRUSH_COUNT
    };

    virtual ~SrcModHistoryCanvas() {}

    virtual void GetTextExtent(const wxString& text, int* width, int* height) = 0;
    // Drawing from now on reaches only r (never empty: callers skip empty areas).
    virtual void SetClip(const wxRect& r) = 0;
    virtual void ResetClip() = 0;
    // Fills what the clip lets through (the whole picture without one) with black.
    virtual void Clear() = 0;
    virtual void DrawLine(Pen pen, int x1, int y1, int x2, int y2) = 0;
    // Connected segments through the points, in order.
    virtual void DrawLines(Pen pen, const std::vector<wxPoint>& points) = 0;
    virtual void DrawRectangle(Pen pen, Brush brush, const wxRect& r) = 0;
    // A solid background draws the text on black; otherwise the picture shows through.
    virtual void DrawText(const wxString& text, int x, int y, const wxColour& colour, bool solidBackground) = 0;
};
