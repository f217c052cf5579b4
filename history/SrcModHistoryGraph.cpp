/*
 * Paints the history from three sources: pixel geometry from the layout, scales and ticks from the
 * view, and records from the store's ring. The channels' records are interleaved, so a step of the
 * channel count leads to the next point of the same channel. Draw lays the picture out first and
 * then paints its parts, ending with the curves; UpdateLive adds new segments to the existing
 * picture or falls back to DrawCurves. The zooms and the view position are kept in the store, from
 * where the drawing reads them back. The live and the full drawing compute a point's column by the
 * same formula, so that their points meet.
 */
#include "SrcModHistoryGraph.h"

#include <climits>
#include <cmath>
#include <vector>

namespace
{
const wxColour kLabelColour(150, 150, 150);
const wxColour kZoomTextColour(200, 200, 200);
const wxColour kLimitTextColour(180, 0, 0);
const wxColour kZeroTextColour(0, 180, 0);
const wxColour kTimeTextColour(180, 180, 0);

// The left and right sides of every frame lie at x = 50 and x = w - 46.
const int kLeft = 50;

// Converting a double outside the range of int is undefined in C++, so extreme values are clamped
// first. Fractions are cut towards zero: 2.7 gives 2 and -2.7 gives -2.
int Trunc(double v)
{
    if (!(v > INT_MIN)) // NaN too
        return INT_MIN;
    return v >= INT_MAX ? INT_MAX : static_cast<int>(v);
}

// The same clamping for long long. The bound lies well below the type's maximum of about 9.2e18,
// so a tick index can still be added to a clamped result.
long long TruncLong(double v)
{
    const double limit = 4.0e18;
    if (!(v > -limit))
        return static_cast<long long>(-limit);
    return v >= limit ? static_cast<long long>(limit) : static_cast<long long>(v);
}

// The order must match the pens in DrawAxisTitles, which pairs the two by index.
const char* const kTitles[3] = {"Modulation Level [dB sacd]", "Modulator Input Level [dB sacd]",
                                "Number of Resets during Point"};

// Clips to r when something of it is left; false (and nothing to draw) otherwise.
bool ClipTo(SrcModHistoryCanvas& canvas, const wxRect& r)
{
    // On false the previous clip stays in force, so a caller must either skip its drawing or know
    // beforehand that the rectangle is not empty.
    if (r.width <= 0 || r.height <= 0)
        return false;
    canvas.SetClip(r);
    return true;
}
} // namespace

// Only width and height decide whether the layout is still good. A change of the channel count at
// the same size therefore needs InvalidateLayout first, or the old plot heights stay.
bool SrcModHistoryGraph::CalcLayout(SrcModHistoryCanvas& canvas, int w, int h, const SrcModHistoryStore& store)
{
    if (m_layout.IsFor(w, h))
        return false;
    int textWidth = 0, textHeight = m_layout.TextHeight();
    canvas.GetTextExtent("TgIj\" 1234", &textWidth, &textHeight);
    int titleWidth = 0, percentWidth = 0, height = 0;
    for (const char* title : kTitles)
    {
        int width = 0;
        canvas.GetTextExtent(title, &width, &height);
        if (width > titleWidth)
            titleWidth = width;
    }
    // The zoom indicators print three digits and a percent sign, so this sample has the form of
    // their texts.
    canvas.GetTextExtent("000%", &percentWidth, &height);
    int channels;
    {
        // The lock is held just long enough to copy the channel count; measuring and fitting need
        // no records.
        SrcModHistoryStore::Locked locked(store);
        channels = locked.Data().channels;
    }
    m_layout.Fit(w, h, textHeight, channels, titleWidth, percentWidth);
    // Follows Fit, because the graph width it passes on is a result of the new layout.
    m_view.FitWidth(m_layout.GraphWidth());
    return true;
}

void SrcModHistoryGraph::SetTimeZoom(int percent, int scrollPosition, SrcModHistoryStore& store)
{
    if (percent <= 0)
        percent = 1;
    if (percent > 300)
        percent = 300;
    // One lock covers both steps, so the stored zoom and the view computed from the records change
    // together.
    SrcModHistoryStore::Locked locked(store);
    m_view.SetTimeZoom(percent, locked.Data(), m_layout.GraphWidth(), scrollPosition);
    locked.SetTimeZoom(percent);
}

void SrcModHistoryGraph::SetLevelZoom(int percent, SrcModHistoryStore& store)
{
    if (percent > 300)
        percent = 300;
    if (percent < 2)
        percent = 2;
    {
        // The level scale does not depend on the records, so the lock is released before the view
        // is updated.
        SrcModHistoryStore::Locked locked(store);
        locked.SetLevelZoom(percent);
    }
    m_view.SetLevelZoom(percent);
}

// The view turns the scroll position into a record position, which is stored even when the view
// reports no change.
bool SrcModHistoryGraph::ScrollTo(int pos, SrcModHistoryStore& store)
{
    SrcModHistoryStore::Locked locked(store);
    int view = 0;
    const bool changed = m_view.ScrollTo(pos, locked.Data(), &view);
    locked.SetViewPosition(view);
    return changed;
}

void SrcModHistoryGraph::UpdateLive(SrcModHistoryCanvas& canvas, SrcModHistoryStore& store)
{
    {
        SrcModHistoryStore::Locked locked(store);
        // Must be read before SetViewPosition overwrites it: this is the record from which the new
        // segments continue.
        const long long drawn = locked.Data().viewPosition;
        const SrcModHistoryView::LiveStep step = m_view.PlanLive(locked.Data(), m_layout.GraphWidth());
        if (step.none)
            return;
        locked.SetViewPosition(step.newest);
        m_view.FinishLive(step);
        // Without a jump the points are drawn under the lock already held. A jump leaves the block
        // first, since DrawCurves takes the lock itself.
        if (!step.jump)
        {
            DrawLivePoints(canvas, locked, drawn, step.drawnAt, step.count);
            return;
        }
    }
    // The newest point now lies on the 80 % mark.
    DrawCurves(canvas, store);
}

bool SrcModHistoryGraph::IsCurveShown(int kind) const
{
    return kind == 0 ? m_showInput : kind == 1 ? m_showResets : kind == 2 ? m_showModulation : false;
}

void SrcModHistoryGraph::SetCurveShown(int kind, bool shown)
{
    // An unknown kind gives a null pointer and changes nothing, just as IsCurveShown answers false
    // for it.
    bool* flag = kind == 0 ? &m_showInput : kind == 1 ? &m_showResets : kind == 2 ? &m_showModulation : nullptr;
    if (flag)
        *flag = shown;
}

// Takes k + 1 points per channel, because the point already drawn is the start of the first new
// segment. With two channels, vp = 10 and k = 3, channel index 1 reads records 11, 13, 15 and 17.
void SrcModHistoryGraph::DrawLivePoints(SrcModHistoryCanvas& canvas, const SrcModHistoryStore::Locked& locked,
                                        long long vp, long long s, long long k)
{
    const long long ch = locked.Data().channels;
    const int plotHeight = m_layout.PlotHeight(), zeroOffset = m_view.ZeroOffset();
    const int w = m_layout.ClientRect().width;
    const float resetScale = plotHeight / 100.0f;
    std::vector<wxPoint> line(static_cast<size_t>(k) + 1);
    std::vector<int> xs(line.size());
    // Columns are shared by all channels. With s = 10 and 2 pixels per point, the points fall on x
    // = 70, 72, 74 and so on.
    for (size_t i = 0; i < xs.size(); ++i)
        xs[i] = Trunc(kLeft + static_cast<double>(s + static_cast<long long>(i)) * m_view.PixelsPerPoint());
    for (long long c = 0; c < ch; ++c)
    {
        // The extra 1 puts the plot just below the channel's frame line.
        const int plotTop = m_layout.GraphTop() + 1 + static_cast<int>(c) * m_layout.ChannelHeight();
        if (plotTop > m_layout.ClientRect().height)
            break;
        // One column and two rows inside the clip of a whole curve drawing.
        if (!ClipTo(canvas, wxRect(51, plotTop, w - 48 - 51 + 1, plotHeight - 1)))
            continue;
        // With k = 0 there is one point and no segment to draw; the reset bars below are still
        // handled for it.
        if (k > 0)
            for (int curve = 0; curve < 2; ++curve)
            {
                // The input level comes first, so the modulation level lies on top where the two
                // cross.
                const bool input = curve == 0;
                if (input ? !m_showInput : !m_showModulation)
                    continue;
                for (size_t i = 0; i < line.size(); ++i)
                {
                    const SrcModHistoryPoint r = locked.Ring(vp + c + static_cast<long long>(i) * ch);
                    line[i] = wxPoint(xs[i], plotTop + zeroOffset -
                                                 m_view.LevelPixels(input ? r.inputLevel : r.modulationLevel));
                }
                canvas.DrawLines(input ? SrcModHistoryCanvas::INPUT_PEN : SrcModHistoryCanvas::MODULATION_PEN, line);
            }
        if (!m_showResets)
            continue;
        for (size_t i = 0; i < line.size(); ++i)
        {
            const uint32_t r = locked.Ring(vp + c + static_cast<long long>(i) * ch).resets;
            if (r == 0)
                continue;
            // The newest drawn point's bar again, one row shorter than the new ones'.
            double length = static_cast<double>(r) * resetScale - (i == 0 ? 1.0 : 0.0);
            // The cut also comes before the conversion to int, which a very large reset count
            // would otherwise overflow.
            if (length > plotHeight + 1)
                length = plotHeight + 1;
            canvas.DrawLine(SrcModHistoryCanvas::RESETS_PEN, xs[i], plotTop, xs[i], plotTop + static_cast<int>(length));
        }
    }
    canvas.ResetClip();
}

void SrcModHistoryGraph::Draw(SrcModHistoryCanvas& canvas, int w, int h, SrcModHistoryStore& store)
{
    // Has to come first, since the parts below take their positions from the layout.
    CalcLayout(canvas, w, h, store);
    int timeZoom, levelZoom, channels;
    {
        // Copies what the indicators, frames and scale need and lets go of the lock, because
        // DrawCurves locks the store again.
        SrcModHistoryStore::Locked locked(store);
        timeZoom = locked.Data().timeZoom;
        levelZoom = locked.Data().levelZoom;
        channels = locked.Data().channels;
    }
    // A clip left by an earlier drawing would keep the background from being cleared everywhere.
    canvas.ResetClip();
    canvas.Clear();
    DrawAxisTitles(canvas);
    DrawTimeZoomIndicator(canvas, timeZoom);
    DrawLevelZoomIndicator(canvas, levelZoom);
    DrawChannelSeparators(canvas, channels);
    DrawLevelScale(canvas, channels);
    DrawCurves(canvas, store);
}

void SrcModHistoryGraph::DrawAxisTitles(SrcModHistoryCanvas& canvas)
{
    if (!m_layout.ShowsTitles())
        return;
    static const SrcModHistoryCanvas::Pen pens[3] = {SrcModHistoryCanvas::MODULATION_PEN,
                                                     SrcModHistoryCanvas::INPUT_PEN, SrcModHistoryCanvas::RESETS_PEN};
    const int th = m_layout.TextHeight();
    for (int k = 0; k < 3; ++k)
    {
        // The sample line runs through the middle of its title's row: with a text height of 16,
        // the second row has its text at y = 19 and its line at y = 27.
        const int y = k * th + th / 2 + 3;
        canvas.DrawLine(pens[k], kLeft, y, 70, y);
        canvas.DrawText(kTitles[k], 75, k * th + 3, kLabelColour, false);
    }
}

namespace
{
// The bar's gap to the full indicator: 100 - 100 p / 300, within 1 .. 99.
int IndicatorGap(int percent)
{
    // Examples: 150 percent gives 50 and a gap of 50; 300 gives a gap of 0, raised to 1; 1 percent
    // gives 100, lowered to 99.
    const int k = static_cast<int>(100.0 * percent / 300.0);
    int gap = 100 - k;
    if (gap > 99)
        gap = 99;
    return gap <= 0 ? 1 : gap;
}
} // namespace

void SrcModHistoryGraph::DrawTimeZoomIndicator(SrcModHistoryCanvas& canvas, int percent)
{
    // Clamped again here because the percentage may be a preview that did not pass through
    // SetTimeZoom.
    if (percent < 1)
        percent = 1;
    if (percent > 300)
        percent = 300;
    const wxRect& r = m_layout.TimeZoomRect();
    if (r.IsEmpty())
        return; // not laid out yet, or no room for it
    const int gap = IndicatorGap(percent);
    canvas.DrawRectangle(SrcModHistoryCanvas::ZOOM_FRAME_PEN, SrcModHistoryCanvas::BACKGROUND_BRUSH, r);
    // The left end is fixed and the bar grows to the right. At 300 percent the gap is 1, which
    // leaves a width of r.width - 2, one pixel inside the frame on either side.
    canvas.DrawRectangle(SrcModHistoryCanvas::ZOOM_BAR_PEN, SrcModHistoryCanvas::ZOOM_BAR_BRUSH,
                         wxRect(r.x + 1, r.y + 1, r.width - 1 - gap, r.height - 2));
    const wxString text = wxString::Format("%.3d%c", percent, '%');
    int tw = 0, ht = 0;
    canvas.GetTextExtent(text, &tw, &ht);
    // Subtracting the measured width makes the text end 8 pixels left of the indicator.
    canvas.DrawText(text, r.x - 8 - tw, r.y - 1, kZoomTextColour, true);
}

void SrcModHistoryGraph::DrawLevelZoomIndicator(SrcModHistoryCanvas& canvas, int percent)
{
    if (percent < 2)
        percent = 2;
    if (percent > 300)
        percent = 300;
    const wxRect& r = m_layout.LevelZoomRect();
    if (r.IsEmpty())
        return; // not laid out yet, or no room for it
    const int gap = IndicatorGap(percent);
    canvas.DrawRectangle(SrcModHistoryCanvas::ZOOM_FRAME_PEN, SrcModHistoryCanvas::BACKGROUND_BRUSH, r);
    // Here the bottom is fixed: what the gap adds to the top it takes from the height, so the bar
    // grows upwards with the zoom.
    canvas.DrawRectangle(SrcModHistoryCanvas::ZOOM_BAR_PEN, SrcModHistoryCanvas::ZOOM_BAR_BRUSH,
                         wxRect(r.x + 1, r.y + gap, r.width - 2, r.height - 1 - gap));
    const wxString text = wxString::Format("%.3d%c", percent, '%');
    int tw = 0, ht = 0;
    canvas.GetTextExtent(text, &tw, &ht);
    canvas.DrawText(text, r.x + r.width / 2 - tw / 2, r.y + r.height - 1 + ht, kZoomTextColour, true);
}

// Draws a top line and two sides per channel. When the plots have no height, only the top lines
// remain.
void SrcModHistoryGraph::DrawChannelSeparators(SrcModHistoryCanvas& canvas, int channels)
{
    if (!m_layout.ShowsFrames())
        return;
    const int right = m_layout.ClientRect().width - 46;
    for (int c = 0; c < channels; ++c)
    {
        const int y = m_layout.GraphTop() + c * m_layout.ChannelHeight();
        if (y > m_layout.ClientRect().height)
            break; // the frames below the picture cannot be seen
        canvas.DrawLine(SrcModHistoryCanvas::FRAME_PEN, kLeft, y, right, y);
        if (m_layout.PlotHeight() <= 0)
            continue;
        canvas.DrawLine(SrcModHistoryCanvas::FRAME_PEN, kLeft, y, kLeft, y + m_layout.PlotHeight());
        canvas.DrawLine(SrcModHistoryCanvas::FRAME_PEN, right, y, right, y + m_layout.PlotHeight());
    }
}

void SrcModHistoryGraph::DrawLevelScale(SrcModHistoryCanvas& canvas, int channels)
{
    if (!m_layout.ShowsLevelScale())
        return;
    const int th = m_layout.TextHeight();
    // Half the text height, rounded up: subtracting it centres a label on its level, for example 8
    // pixels for a height of 15.
    const int half = (th + 1) / 2;
    const int plotHeight = m_layout.PlotHeight(), zeroOffset = m_view.ZeroOffset(), limitOffset = m_view.LimitOffset();
    for (int c = 0; c < channels; ++c)
    {
        const int y = m_layout.GraphTop() + c * m_layout.ChannelHeight();
        // The clip begins one text height above the channel, so a channel counts as out of the
        // picture only when that strip is too.
        if (y - th > m_layout.ClientRect().height)
            break;
        if (!ClipTo(canvas, wxRect(0, y - th, 49, th + plotHeight)))
            continue;
        // The strip is wiped before its labels are drawn, so the scale can be redrawn alone
        // without old labels showing through.
        canvas.Clear();
        if (limitOffset < plotHeight)
            canvas.DrawText(wxString::Format("%.1f dB", m_view.LimitLevel()), 5, y + limitOffset - half,
                            kLimitTextColour, false);
        // Only when the two labels cannot overlap.
        if (zeroOffset < plotHeight && Trunc(m_view.LimitLevel() * m_view.PixelsPerDb()) > th)
            canvas.DrawText(wxString::Format("%.1f dB", 0.0), 5, y + zeroOffset - half, kZeroTextColour, false);
        // Each tick from its index: no accumulated drift, and a bounded loop.
        for (int k = 1; k <= plotHeight + 1; ++k)
        {
            // With y = 100, a zero offset of 20, 12 pixels per tick and a tick of 10 dB, k = 2
            // lies at 144 and is labelled -20dB.
            const float f = (y + zeroOffset) + k * m_view.PixelsPerLevelTick();
            // Written as a negated comparison so that a NaN position ends the loop as well.
            if (!(f < y + plotHeight))
                break;
            canvas.DrawText(wxString::Format("%idB", static_cast<int>(-k * m_view.LevelTick())), 5, Trunc(f) - half,
                            kLabelColour, false);
        }
    }
    canvas.ResetClip();
}

// Finds the last tick at or before the left frame and steps right from there. If the view starts
// at 12.5 s with a 5 s tick and 0.125 s per pixel, firstTick is 2 (10 s) and lies 20 pixels left
// of the frame; ticks then follow every 40 pixels at x = 30, 70 and 110, of which the first gets
// no label.
void SrcModHistoryGraph::DrawTimeAxis(SrcModHistoryCanvas& canvas, int chTop, long long firstPoint)
{
    const double t0 = static_cast<double>(firstPoint) * m_view.SecondsPerPoint();
    const long long firstTick = TruncLong(t0 / m_view.TimeTick());
    const int firstTickOffset =
        Trunc((t0 - static_cast<double>(firstTick) * m_view.TimeTick()) / m_view.SecondsPerPixel());
    // Tick i's place and time from its index, in double: adding a float step drifts. A tick
    // spacing below a pixel (only a strange file gives one) still ends after one per pixel.
    const double tickPixels = static_cast<double>(m_view.TimeTick()) / m_view.SecondsPerPixel();
    const double start = static_cast<double>(kLeft) - firstTickOffset;
    const int limit = (m_layout.GraphWidth() > 0 ? m_layout.GraphWidth() : 0) + 2;
    const int right = kLeft + m_layout.GraphWidth();
    for (int i = 0; i <= limit; ++i)
    {
        const double x = start + i * tickPixels;
        if (!(x <= right))
            break;
        const int xi = Trunc(x);
        // The line is drawn even for a tick left of the frame; the clip set by DrawCurves hides it
        // there.
        canvas.DrawLine(SrcModHistoryCanvas::GRID_PEN, xi, chTop, xi, chTop + m_layout.PlotHeight());
        // A label runs right from its tick: one left of the frame, or running past the right
        // one, would show only a cut part of its digits, which reads as another time.
        if (xi < kLeft)
            continue;
        // Computed from whole numbers, so the label does not pick up the rounding of the pixel
        // position.
        const wxString label = SrcModHistoryView::TimeLabel((firstTick + i) * m_view.TimeTickHundredths());
        int tw = 0, ht = 0;
        canvas.GetTextExtent(label, &tw, &ht);
        if (xi + tw <= right)
            canvas.DrawText(label, xi, chTop + m_layout.PlotHeight() - 1, kTimeTextColour, false);
    }
}

void SrcModHistoryGraph::DrawCurves(SrcModHistoryCanvas& canvas, const SrcModHistoryStore& store)
{
    // Held to the end, so the view position and the records read for all channels belong to the
    // same state of the store.
    SrcModHistoryStore::Locked locked(store);
    const SrcModHistoryData& d = locked.Data();
    const long long ch = d.channels;
    const int plotHeight = m_layout.PlotHeight(), zeroOffset = m_view.ZeroOffset(), limitOffset = m_view.LimitOffset();

    // Which points the view shows: the newest drawn record N and n points left of it.
    long long N, n;
    m_view.ShownPoints(d, m_layout.GraphWidth(), &N, &n);

    const int w = m_layout.ClientRect().width, th = m_layout.TextHeight();
    // A line needs two points. When n is 0 the vectors stay empty, and the reset code below has to
    // manage without them.
    const bool showCurves = n > 0;
    std::vector<wxPoint> line;
    if (showCurves)
        line.resize(static_cast<size_t>(n) + 1);
    std::vector<int> xs(line.size());
    for (size_t j = 0; j < xs.size(); ++j)
        xs[j] = Trunc(kLeft + static_cast<double>(j) * m_view.PixelsPerPoint());
    const float resetScale = plotHeight / 100.0f;

    for (long long c = 0; c < ch; ++c)
    {
        const int chTop = m_layout.GraphTop() + 1 + static_cast<int>(c) * m_layout.ChannelHeight();
        if (chTop > m_layout.ClientRect().height)
            break;
        // Spans x = 51 to w - 47, between the two side lines at 50 and w - 46, so clearing it
        // leaves the frame sides standing.
        const wxRect plot(51, chTop, w - 47 - 51 + 1, plotHeight + 1);
        if (plot.width <= 0 || plot.height <= 0)
            continue;
        // Reaches one text height further down, so that the old time labels below the plot are
        // cleared too.
        const wxRect withLabels(plot.x, plot.y, plot.width, plot.height + th);
        // The result can be ignored: the plot was found not empty just above, and this rectangle
        // is no smaller.
        ClipTo(canvas, withLabels);
        canvas.Clear();

        // Level grid; nothing above 0 dB but the 3.1 dB line.
        ClipTo(canvas, plot);
        if (limitOffset < plotHeight)
            canvas.DrawLine(SrcModHistoryCanvas::LIMIT_PEN, kLeft, chTop + limitOffset, w - 46, chTop + limitOffset);
        for (int k = 1; k <= plotHeight + 1; ++k)
        {
            // The same tick spacing as in DrawLevelScale, which keeps the grid lines beside their
            // labels.
            const float f = (chTop + zeroOffset) + k * m_view.PixelsPerLevelTick();
            if (!(f < chTop + plotHeight))
                break;
            canvas.DrawLine(SrcModHistoryCanvas::GRID_PEN, kLeft, Trunc(f), w - 46, Trunc(f));
        }
        // Drawn after the grid, so that the 0 dB line stays visible over it.
        if (zeroOffset < plotHeight)
            canvas.DrawLine(SrcModHistoryCanvas::ZERO_PEN, kLeft, chTop + zeroOffset, w - 46, chTop + zeroOffset);

        ClipTo(canvas, withLabels);
        // N / ch is the number of the newest shown point, and n less is the one at the left frame.
        // The division is reached only with at least one channel, as the loop would not run
        // otherwise.
        DrawTimeAxis(canvas, chTop, N / ch - n);

        // Back to the plot alone, so that curves and bars cannot run into the time labels.
        ClipTo(canvas, plot);
        // With two channels, N = 200 and n = 50, channel index 1 starts at record 101, and its 51
        // points end at record 201.
        const long long first = N - n * ch + c; // record of point 0 of this channel
        if (showCurves)
        {
            for (int curve = 0; curve < 2; ++curve)
            {
                const bool input = curve == 0;
                if (input ? !m_showInput : !m_showModulation)
                    continue;
                for (size_t j = 0; j < line.size(); ++j)
                {
                    const SrcModHistoryPoint r = locked.Ring(first + static_cast<long long>(j) * ch);
                    line[j] = wxPoint(xs[j], chTop + zeroOffset -
                                                 m_view.LevelPixels(input ? r.inputLevel : r.modulationLevel));
                }
                canvas.DrawLines(input ? SrcModHistoryCanvas::INPUT_PEN : SrcModHistoryCanvas::MODULATION_PEN, line);
            }
        }
        // Unlike the curves, a single point is enough for a bar, so n = 0 is let in; a negative n
        // draws nothing.
        if (m_showResets && n >= 0)
        {
            for (long long j = 0; j <= n; ++j)
            {
                const uint32_t r = locked.Ring(first + j * ch).resets;
                if (r == 0)
                    continue;
                // 100 resets fill the plot; more are cut at its bottom.
                double length = static_cast<double>(r) * resetScale - 1.0;
                // Cut while still a double, because a huge count would not fit the int conversion
                // below. With a plot height of 200, 30 resets give a length of 59 and 150 resets
                // are cut to 201.
                if (length > plotHeight + 1)
                    length = plotHeight + 1;
                // With n = 0 the column vector is empty, so point 0 must not be looked up in it;
                // its column is the left frame anyway.
                const int x = j == 0 ? kLeft : xs[static_cast<size_t>(j)];
                canvas.DrawLine(SrcModHistoryCanvas::RESETS_PEN, x, j == 0 ? chTop : chTop + 1, x,
                                chTop + static_cast<int>(length));
            }
        }
        // Comes last so that the curves and bars do not cover the channel's name.
        canvas.DrawText(wxString::Format("Channel %i", static_cast<int>(c) + 1), 55, chTop + th / 2, kLabelColour,
                        false);
    }
    canvas.ResetClip();
}
