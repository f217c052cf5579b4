/*
 * Draws the history graph on a wxDC with pens and brushes picked by enum value from arrays the
 * caller owns. The constructor sets the font, the background and the transparent text mode, and
 * each drawing call selects its own pen, brush or text colour first. SetClip and ResetClip keep
 * m_clipped and m_clip in step with the context, because Clear takes its area from them.
 */
#include "SrcModHistoryDcCanvas.h"

#include <wx/graphics.h>

SrcModHistoryDcCanvas::SrcModHistoryDcCanvas(wxDC& dc, const wxPen* pens, const wxBrush* brushes, const wxFont& font)
    : m_dc(dc), m_pens(pens), m_brushes(brushes), m_clipped(false)
{
#if wxUSE_GRAPHICS_CONTEXT
    if (wxGraphicsContext* gc = m_dc.GetGraphicsContext())
        gc->SetAntialiasMode(wxANTIALIAS_NONE);
#endif
    m_dc.SetFont(font);
    m_dc.SetBackground(m_brushes[BACKGROUND_BRUSH]);
    m_dc.SetTextBackground(*wxBLACK);
    m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}

SrcModHistoryDcCanvas::~SrcModHistoryDcCanvas()
{
    // The context belongs to the caller, so no clip is left behind to limit what is drawn on it
    // next.
    m_dc.DestroyClippingRegion();
}

void SrcModHistoryDcCanvas::GetTextExtent(const wxString& text, int* width, int* height)
{
    wxCoord w = 0, h = 0;
    m_dc.GetTextExtent(text, &w, &h);
    *width = w;
    *height = h;
}

void SrcModHistoryDcCanvas::SetClip(const wxRect& r)
{
    // wxDC intersects a new region with the current one, so the old one goes first or r would be
    // cut down by it.
    m_dc.DestroyClippingRegion();
    m_dc.SetClippingRegion(r);
    m_clipped = true;
    m_clip = r;
}

void SrcModHistoryDcCanvas::ResetClip()
{
    m_dc.DestroyClippingRegion();
    m_clipped = false;
}

void SrcModHistoryDcCanvas::Clear()
{
    // A filled rectangle rather than the context's Clear, which not every context clips.
    const wxSize size = m_dc.GetSize();
    // m_clip keeps its last rectangle after ResetClip, so only m_clipped says whether it counts.
    const wxRect area = m_clipped ? m_clip : wxRect(0, 0, size.x, size.y);
    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(m_brushes[BACKGROUND_BRUSH]);
    m_dc.DrawRectangle(area);
}

void SrcModHistoryDcCanvas::DrawLine(Pen pen, int x1, int y1, int x2, int y2)
{
    m_dc.SetPen(m_pens[pen]);
    m_dc.DrawLine(x1, y1, x2, y2);
}

void SrcModHistoryDcCanvas::DrawLines(Pen pen, const std::vector<wxPoint>& points)
{
    if (points.size() < 2)
        return;
    m_dc.SetPen(m_pens[pen]);
    m_dc.DrawLines(static_cast<int>(points.size()), points.data());
}

void SrcModHistoryDcCanvas::DrawRectangle(Pen pen, Brush brush, const wxRect& r)
{
    m_dc.SetPen(m_pens[pen]);
    m_dc.SetBrush(m_brushes[brush]);
    m_dc.DrawRectangle(r);
}

void SrcModHistoryDcCanvas::DrawText(const wxString& text, int x, int y, const wxColour& colour, bool solidBackground)
{
    m_dc.SetTextForeground(colour);
    m_dc.SetBackgroundMode(solidBackground ? wxBRUSHSTYLE_SOLID : wxBRUSHSTYLE_TRANSPARENT);
    m_dc.DrawText(text, x, y);
    if (solidBackground)
        m_dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
}
