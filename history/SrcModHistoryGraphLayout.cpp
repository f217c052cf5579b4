#include "SrcModHistoryGraphLayout.h"

void SrcModHistoryGraphLayout::Fit(int w, int h, int textHeight, int channels, int titleWidth, int percentWidth)
{
    m_laidOut = true;
    m_clientRect = wxRect(0, 0, w, h);
    m_textHeight = textHeight;
    m_graphHeight = h - 46;
    m_channelHeight = m_graphHeight / channels;
    m_graphWidth = w - 96;
    m_graphTop = 45;
    m_plotHeight = m_channelHeight - textHeight - 2;

    // Each indicator with its percentage: the time's left of it, the level's under it.
    const wxRect client(0, 0, w > 0 ? w : 0, h > 0 ? h : 0);
    const wxRect time(w - 146, 10, 102, 13), level(w - 29, 45, 13, 101);
    const wxRect timeText(time.x - 8 - percentWidth, time.y - 1, percentWidth, textHeight);
    const wxRect levelText(level.x + level.width / 2 - percentWidth / 2, level.y + level.height - 1 + textHeight,
                           percentWidth, textHeight);
    const bool timeFits = client.Contains(time) && client.Contains(timeText);
    m_timeZoomRect = timeFits ? time : wxRect(0, 0, 0, 0);
    m_levelZoomRect = client.Contains(level) && client.Contains(levelText) ? level : wxRect(0, 0, 0, 0);

    // The legend's rows: a sample line from x = 50 to 70 and its title from x = 75.
    const wxRect legend(50, 0, 75 - 50 + titleWidth, 3 * textHeight + 3);
    m_showTitles = client.Contains(legend) && (!timeFits || legend.GetRight() < timeText.x);
    // The frames' top lines need a row above the client's bottom, their sides x = w - 46 right
    // of x = 50; the scale's strip starts a text line above the first frame.
    m_showFrames = m_graphWidth > 0 && m_graphTop < h;
    m_showLevelScale = m_showFrames && m_graphTop - textHeight >= 0;
}
