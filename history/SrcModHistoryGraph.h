#pragma once
#include <wx/gdicmn.h>

#include "SrcModHistoryCanvas.h"
#include "SrcModHistoryStore.h"

// The geometry and drawing of the modulation level history graph, without a window: one
// plot per channel (frame top at graphTop + c * channelHeight, left side x = 50, right side
// x = w - 46), a legend, the two zoom indicators, the level scale left of the plots and the
// curve areas (grid, time axis, input and modulation level curves, reset bars).
//
// A point j drawn of n lies at x = 50 + j * pixelsPerPoint; a level v (dB) at
// y = plot top + zeroOffset - v * pixelsPerDb, so 6 dB is the plot's top; r resets hang
// r * plotHeight / 100 pixels from the plot top.
//
// GUI thread only. Every record is read through the store's lock; the view fields here
// belong to the GUI thread. Degenerate sizes (a panel a few pixels wide or high, many
// channels) draw what fits and never divide by zero or loop without bound.
class SrcModHistoryGraph
{
public:
    SrcModHistoryGraph();
    virtual ~SrcModHistoryGraph() {}

    // Lays the picture out for a client area of w x h unless that is clientRect already;
    // true when it did (the caller then updates the scroll bar).
    bool CalcLayout(SrcModHistoryCanvas& canvas, int w, int h, const SrcModHistoryStore& store);
    // Sets a zoom (clamped to 1..300 and 2..300 percent) and everything that follows from it;
    // scrollPosition is the scroll bar's position. They lock the store's mutex.
    void SetTimeZoom(int percent, int scrollPosition, SrcModHistoryStore& store);
    void SetLevelZoom(int percent, SrcModHistoryStore& store);
    // The scroll bar for pointCount stored points.
    void ScrollbarFor(int pointCount, int* thumb, int* range) const;

    // Scrolling. The scroll position is a point index: outside the end, the first point shown.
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
    // Moves the view to scroll position pos (locks the store); true when the view changed,
    // so that the curve areas need drawing.
    bool ScrollTo(int pos, SrcModHistoryStore& store);
    // The live update: draws the points appended since the newest drawn one, without
    // clearing, and makes the newest stored point the view; when they would pass the right
    // frame the view jumps (the newest point onto the 80 % mark) and the curve areas are
    // drawn whole. Records are read only through the ring, under the store's lock; the
    // caller must not hold it.
    void UpdateLive(SrcModHistoryCanvas& canvas, SrcModHistoryStore& store);

    // The whole picture: layout, background, legend, indicators, frames, scale, curves.
    void Draw(SrcModHistoryCanvas& canvas, int w, int h, SrcModHistoryStore& store);
    void DrawAxisTitles(SrcModHistoryCanvas& canvas);
    // The percentage need not be the zoom: a drag previews its value.
    void DrawTimeZoomIndicator(SrcModHistoryCanvas& canvas, int percent);
    void DrawLevelZoomIndicator(SrcModHistoryCanvas& canvas, int percent);
    void DrawChannelSeparators(SrcModHistoryCanvas& canvas, int channels);
    void DrawLevelScale(SrcModHistoryCanvas& canvas, int channels);
    // Holds the store's mutex for the whole drawing; the caller must not hold it.
    void DrawCurves(SrcModHistoryCanvas& canvas, const SrcModHistoryStore& store);

    // "m:s:hs" of a time in hundredths of a second, fields unpadded; "-" before a negative one.
    static wxString TimeLabel(long long hundredths);
    static int TimeTickHundredths(int timeZoom);
    static float LevelTickFor(int levelZoom);
    // Pixels of a level above the 0 dB line; NaN and the far ends are kept within a million,
    // which the clipping cuts anyway.
    int LevelPixels(float level) const;

    // The view (time side, level side, where the newest point is drawn) and the layout.
    float pixelsPerPoint;
    float pixelsPerTimeTick;
    float secondsPerPoint;
    float secondsPerPixel;
    float timeTick;
    int timeTickHundredths;
    int visiblePoints;
    float topLevel;
    float limitLevel;
    float levelTick;
    float pixelsPerDb;
    float pixelsPerLevelTick;
    int pastMark;
    int firstTickOffset;
    float firstTickTime;
    bool leftAligned;
    wxRect clientRect;
    int graphHeight;
    int channelHeight;
    int graphTop;
    int zeroOffset;
    int limitOffset;
    int plotHeight;
    int graphWidth;
    int markPoints;
    wxRect timeZoomRect;
    wxRect levelZoomRect;
    int textHeight;
    // Which curves are drawn; the legend shows all three whatever they say.
    bool showModulation;
    bool showInput;
    bool showResets;

private:
    // The live update's points from the newest drawn one vp (drawn s points from the left
    // frame) to the k new ones. Caller holds the lock.
    void DrawLivePoints(SrcModHistoryCanvas& canvas, const SrcModHistoryStore::Locked& locked, long long vp,
                        long long s, long long k);
    void DrawTimeAxis(SrcModHistoryCanvas& canvas, int chTop, long long firstPoint);
};
