/*
 * Remembers where a press caught a zoom indicator and works out zooms from the distance moved
 * since.
 */
#include "SrcModHistoryZoomDrag.h"

#include <climits>

bool SrcModHistoryZoomDrag::Press(const wxPoint& p, const wxRect& timeIndicator, const wxRect& levelIndicator)
{
    if (timeIndicator.Contains(p))
    {
        m_time = true;
        m_startX = p.x;
    }
    if (levelIndicator.Contains(p))
    {
        m_level = true;
        m_startY = p.y;
    }
    return HoldsAny();
}

int SrcModHistoryZoomDrag::TimeZoomAt(const wxPoint& p, int zoom) const
{
    return Moved(zoom, static_cast<long long>(p.x) - m_startX);
}

int SrcModHistoryZoomDrag::LevelZoomAt(const wxPoint& p, int zoom) const
{
    // Screen y grows downward, so the start comes first: a drag up from 200 to 190 adds 10.
    return Moved(zoom, static_cast<long long>(m_startY) - p.y);
}

int SrcModHistoryZoomDrag::Moved(int value, long long offset)
{
    const long long v = value + offset;
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}
