#pragma once
#include <wx/gdicmn.h>

// Where the parts of the history graph lie in a client area of w x h pixels: one plot per
// channel, frame top at GraphTop() + c * ChannelHeight(), left side x = 50, right side
// x = w - 46; the two zoom indicators at the top right and the right side. Sizes may be zero
// or negative for a tiny area; the painting then draws what fits.
class SrcModHistoryGraphLayout
{
public:
    // True when the layout is for a client area of w x h already.
    bool IsFor(int w, int h) const { return m_clientRect == wxRect(0, 0, w, h); }
    // Lays out w x h for text of textHeight pixels and channels >= 1 plots.
    void Fit(int w, int h, int textHeight, int channels);
    // The next Fit is needed whatever the size (after a new history or a new font).
    void Invalidate() { m_clientRect = wxRect(); }

    const wxRect& ClientRect() const { return m_clientRect; }
    int GraphHeight() const { return m_graphHeight; }
    int ChannelHeight() const { return m_channelHeight; }
    int GraphTop() const { return m_graphTop; }
    // Height of a plot: its channel's share less a text line for the time labels.
    int PlotHeight() const { return m_plotHeight; }
    int GraphWidth() const { return m_graphWidth; }
    int TextHeight() const { return m_textHeight; }
    const wxRect& TimeZoomRect() const { return m_timeZoomRect; }
    const wxRect& LevelZoomRect() const { return m_levelZoomRect; }

private:
    wxRect m_clientRect{0, 0, 0, 0};
    int m_graphHeight = 0;
    int m_channelHeight = 0;
    int m_graphTop = 0;
    int m_plotHeight = 0;
    int m_graphWidth = 0;
    int m_textHeight = 0;
    wxRect m_timeZoomRect{0, 0, 0, 0};
    wxRect m_levelZoomRect{0, 0, 0, 0};
};
