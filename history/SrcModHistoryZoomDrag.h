#pragma once
#include <wx/gdicmn.h>

// A left drag on the history graph's zoom indicators: one percent a pixel, rightward for the
// time zoom, upward for the level zoom. The zooms themselves are the store's; this keeps
// which indicator is held and where its drag began. GUI thread.
class SrcModHistoryZoomDrag
{
public:
    // Holds whichever indicator p lies on; true when one is held afterwards.
    bool Press(const wxPoint& p, const wxRect& timeIndicator, const wxRect& levelIndicator);
    bool HoldsTime() const { return m_time; }
    bool HoldsLevel() const { return m_level; }
    bool HoldsAny() const { return m_time || m_level; }
    // The zoom a drag to p gives from zoom, the zoom at the press.
    int TimeZoomAt(const wxPoint& p, int zoom) const;
    int LevelZoomAt(const wxPoint& p, int zoom) const;
    void ReleaseTime() { m_time = false; }
    void ReleaseLevel() { m_level = false; }

    // A zoom or position moved by offset, within the int range; the zoom setters and the
    // scroll bar clamp it to theirs.
    static int Moved(int value, long long offset);

private:
    bool m_time = false;
    bool m_level = false;
    int m_startX = 0;
    int m_startY = 0;
};
