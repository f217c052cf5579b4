#pragma once
#include <wx/gdicmn.h>

#include "SrcModHistoryCanvas.h"
#include "SrcModHistoryGraphLayout.h"
#include "SrcModHistoryStore.h"
#include "SrcModHistoryView.h"

// The modulation level history graph without a window: its layout (SrcModHistoryGraphLayout),
// its view (SrcModHistoryView) and the painting of both: one plot per channel, a legend, the
// two zoom indicators, the level scale left of the plots and the curve areas (grid, time
// axis, input and modulation level curves, reset bars). r resets hang r * plotHeight / 100
// pixels from the plot top.
//
// GUI thread only. Every record is read through the store's lock; the layout and view belong
// to the GUI thread. Degenerate sizes (a panel a few pixels wide or high, many channels) draw
// only what fits inside the client area, as the layout decides, and never divide by zero or
// loop without bound.
class SrcModHistoryGraph
{
public:
    virtual ~SrcModHistoryGraph() {}

    // Lays the picture out for a client area of w x h unless it is laid out for that already;
    // true when it did (the caller then updates the scroll bar).
    bool CalcLayout(SrcModHistoryCanvas& canvas, int w, int h, const SrcModHistoryStore& store);
    // The next CalcLayout lays out whatever the size.
    void InvalidateLayout() { m_layout.Invalidate(); }
    // Sets a zoom (clamped to 1..300 and 2..300 percent) and everything that follows from it;
    // scrollPosition is the scroll bar's position. They lock the store's mutex.
    void SetTimeZoom(int percent, int scrollPosition, SrcModHistoryStore& store);
    void SetLevelZoom(int percent, SrcModHistoryStore& store);
    // Moves the view to scroll position pos (locks the store); true when the view changed,
    // so that the curve areas need drawing.
    bool ScrollTo(int pos, SrcModHistoryStore& store);
    // The live update: draws the points appended since the newest drawn one, without
    // clearing, and makes the newest stored point the view; when they would pass the right
    // frame the view jumps (the newest point onto the 80 % mark) and the curve areas are
    // drawn whole. Records are read only through the ring, under the store's lock; the
    // caller must not hold it.
    void UpdateLive(SrcModHistoryCanvas& canvas, SrcModHistoryStore& store);

    // Curves by kind: 0 the input level, 1 the resets, 2 the modulation level; others none.
    // The legend shows all three whatever they say.
    bool IsCurveShown(int kind) const;
    void SetCurveShown(int kind, bool shown);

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

    const SrcModHistoryGraphLayout& Layout() const { return m_layout; }
    const SrcModHistoryView& View() const { return m_view; }
    SrcModHistoryView& View() { return m_view; }

private:
    // The live update's points from the newest drawn one vp (drawn s points from the left
    // frame) to the k new ones. Caller holds the lock.
    void DrawLivePoints(SrcModHistoryCanvas& canvas, const SrcModHistoryStore::Locked& locked, long long vp,
                        long long s, long long k);
    void DrawTimeAxis(SrcModHistoryCanvas& canvas, int chTop, long long firstPoint);

    SrcModHistoryGraphLayout m_layout;
    SrcModHistoryView m_view;
    bool m_showModulation = true;
    bool m_showInput = true;
    bool m_showResets = true;
};
