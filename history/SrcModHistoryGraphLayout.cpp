#include "SrcModHistoryGraphLayout.h"

void SrcModHistoryGraphLayout::Fit(int w, int h, int textHeight, int channels)
{
    m_clientRect = wxRect(0, 0, w, h);
    m_textHeight = textHeight;
    m_graphHeight = h - 46;
    m_channelHeight = m_graphHeight / channels;
    m_graphWidth = w - 96;
    m_graphTop = 45;
    m_plotHeight = m_channelHeight - textHeight - 2;
    m_timeZoomRect = wxRect(w - 146, 10, 102, 13);
    m_levelZoomRect = wxRect(w - 29, 45, 13, 101);
}
