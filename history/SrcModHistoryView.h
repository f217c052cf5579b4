#pragma once
#include <wx/string.h>

#include "SrcModHistoryData.h"

// The view of the history graph: how many pixels a point and a dB take at the zooms, which
// points are shown and where the newest drawn one lies, and the scroll bar that follows.
//
// A point j drawn of n lies at x = 50 + j * PixelsPerPoint(); a level v (dB) at
// y = plot top + ZeroOffset() - v * PixelsPerDb(), so 6 dB is the plot's top. The newest
// drawn point lies PastMark() points right of the 80 % mark, MarkPoints() points from the
// left frame. Scroll positions are point indices: outside the end, the first point shown.
//
// GUI thread only; the history's data is passed in by the graph, which holds its lock.
class SrcModHistoryView
{
public:
    // Zooms already clamped: percent 1..300 for the time, 2..300 for the levels.
    // scrollPosition is the scroll bar's.
    void SetTimeZoom(int percent, const SrcModHistoryData& data, int graphWidth, int scrollPosition);
    void SetLevelZoom(int percent);
    // What follows from a new graph width.
    void FitWidth(int graphWidth);

    // The scroll bar for pointCount stored points.
    void ScrollbarFor(int pointCount, int* thumb, int* range) const;
    enum ScrollKind
    {
        SCROLL_LINE_UP,
        SCROLL_LINE_DOWN,
        SCROLL_PAGE_UP,
        SCROLL_PAGE_DOWN,
        SCROLL_TRACK
    };
    // One time tick in points: what a line step moves (0 when a tick is shorter than a point).
    int LineStep() const;
    // Where a scroll of that kind moves position pos to; a track goes to trackPosition.
    int ScrollTarget(ScrollKind kind, int pos, int trackPosition) const;
    // The view position (record index) for scroll position pos; moves the mark with it.
    // True when the view or the mark changed.
    bool ScrollTo(int pos, const SrcModHistoryData& data, int* viewPosition);

    // A live update from the newest drawn point (the data's view position) to the newest
    // stored one: either count new points drawn from drawnAt points right of the left
    // frame, or a jump that draws the curve areas whole with the newest point on the mark.
    struct LiveStep
    {
        bool none;         // nothing can be stored, so there is nothing to follow
        bool jump;         // draw the curve areas whole
        long long drawnAt; // place of the newest drawn point, in points from the left frame
        long long count;   // new points
        int newest;        // the new view position: the newest stored record
    };
    LiveStep PlanLive(const SrcModHistoryData& data, int graphWidth);
    // After the live step was drawn.
    void FinishLive(const LiveStep& step);

    // The points a whole drawing of the curve areas shows: the newest drawn record and the
    // number of points left of it.
    void ShownPoints(const SrcModHistoryData& data, int graphWidth, long long* newest, long long* count);

    // "m:s:hs" of a time in hundredths of a second, fields unpadded; "-" before a negative one.
    static wxString TimeLabel(long long hundredths);
    static int TickHundredthsFor(int timeZoom);
    static float LevelTickFor(int levelZoom);
    // Pixels of a level above the 0 dB line; NaN and the far ends are kept within a million,
    // which the clipping cuts anyway.
    int LevelPixels(float level) const;

    float PixelsPerPoint() const { return m_pixelsPerPoint; }
    float PixelsPerTimeTick() const { return m_pixelsPerTimeTick; }
    float SecondsPerPoint() const { return m_secondsPerPoint; }
    float SecondsPerPixel() const { return m_secondsPerPixel; }
    float TimeTick() const { return m_timeTick; } // seconds
    int TimeTickHundredths() const { return m_timeTickHundredths; }
    int VisiblePoints() const { return m_visiblePoints; }
    int MarkPoints() const { return m_markPoints; }
    int PastMark() const { return m_pastMark; }
    // Points past the mark, for a view that is not drawn from a live update (0: on the mark).
    void SetPastMark(int points) { m_pastMark = points; }
    // A short history is drawn from the left frame while it does not reach the mark.
    bool LeftAligned() const { return m_leftAligned; }
    float TopLevel() const { return m_topLevel; }
    float LimitLevel() const { return m_limitLevel; }
    float LevelTick() const { return m_levelTick; }
    float PixelsPerDb() const { return m_pixelsPerDb; }
    float PixelsPerLevelTick() const { return m_pixelsPerLevelTick; }
    int ZeroOffset() const { return m_zeroOffset; }
    int LimitOffset() const { return m_limitOffset; }

private:
    float m_pixelsPerPoint = 5.0f;
    float m_pixelsPerTimeTick = 0.0f;
    float m_secondsPerPoint = 0.0f;
    float m_secondsPerPixel = 0.0f;
    float m_timeTick = 0.8f;
    int m_timeTickHundredths = 80;
    int m_visiblePoints = 0;
    int m_markPoints = 0;
    int m_pastMark = 0;
    bool m_leftAligned = true;
    float m_topLevel = 6.0f;
    float m_limitLevel = 3.1f;
    float m_levelTick = 3.0f;
    float m_pixelsPerDb = 10.0f;
    float m_pixelsPerLevelTick = 30.0f;
    int m_zeroOffset = 0;
    int m_limitOffset = 0;
};
