#pragma once
#include <wx/gdicmn.h>

// Where the parts of the history graph lie in a client area of w x h pixels: one plot per
// channel, frame top at GraphTop() + c * ChannelHeight(), left side x = 50, right side
// x = w - 46; the two zoom indicators at the top right and the right side. Sizes may be zero
// or negative for a tiny area.
//
// Nothing is drawn outside the client area: what does not fit whole is left out, the legend
// first (it also gives way to the time zoom indicator), then the level scale, then the frames
// and plots; a zoom indicator that does not fit has an empty rectangle, so it is neither drawn
// nor dragged.
class SrcModHistoryGraphLayout
{
public:
    // True when the layout is for a client area of w x h already.
    bool IsFor(int w, int h) const { return m_laidOut && m_clientRect == wxRect(0, 0, w, h); }
    // Lays out w x h for text of textHeight pixels and channels >= 1 plots; titleWidth is the
    // widest legend title's width, percentWidth a zoom percentage's.
    void Fit(int w, int h, int textHeight, int channels, int titleWidth, int percentWidth);
    // The next Fit is needed whatever the size (after a new history or a new font).
    void Invalidate()
    {
        m_laidOut = false;
        m_clientRect = wxRect();
    }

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
    bool ShowsTitles() const { return m_showTitles; }
    bool ShowsLevelScale() const { return m_showLevelScale; }
    // The frames, and the plots within them.
    bool ShowsFrames() const { return m_showFrames; }

private:
    bool m_laidOut = false;
    wxRect m_clientRect{0, 0, 0, 0};
    int m_graphHeight = 0;
    int m_channelHeight = 0;
    int m_graphTop = 0;
    int m_plotHeight = 0;
    int m_graphWidth = 0;
    int m_textHeight = 0;
    wxRect m_timeZoomRect{0, 0, 0, 0};
    wxRect m_levelZoomRect{0, 0, 0, 0};
    bool m_showTitles = false;
    bool m_showLevelScale = false;
    bool m_showFrames = false;
};
