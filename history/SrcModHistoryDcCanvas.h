#pragma once
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>

#include "SrcModHistoryCanvas.h"

// The history graph's canvas over a device context, in exact pixels: the toolkit's cairo
// contexts would otherwise smear every one-pixel line over two columns.
class SrcModHistoryDcCanvas : public SrcModHistoryCanvas
{
public:
    // pens and brushes: PEN_COUNT and BRUSH_COUNT entries, in the order of the enums; they
    // and the font outlive the canvas.
    SrcModHistoryDcCanvas(wxDC& dc, const wxPen* pens, const wxBrush* brushes, const wxFont& font);
    ~SrcModHistoryDcCanvas() override;

    void GetTextExtent(const wxString& text, int* width, int* height) override;
    void SetClip(const wxRect& r) override;
    void ResetClip() override;
    void Clear() override;
    void DrawLine(Pen pen, int x1, int y1, int x2, int y2) override;
    void DrawLines(Pen pen, const std::vector<wxPoint>& points) override;
    void DrawRectangle(Pen pen, Brush brush, const wxRect& r) override;
    void DrawText(const wxString& text, int x, int y, const wxColour& colour, bool solidBackground) override;

private:
    wxDC& m_dc;
    const wxPen* m_pens;
    const wxBrush* m_brushes;
    bool m_clipped;
    wxRect m_clip;
};
