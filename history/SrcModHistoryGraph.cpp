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

int Trunc(double v)
{
    if (!(v > INT_MIN)) // NaN too
        return INT_MIN;
    return v >= INT_MAX ? INT_MAX : static_cast<int>(v);
}

long long TruncLong(double v)
{
    const double limit = 4.0e18;
    if (!(v > -limit))
        return static_cast<long long>(-limit);
    return v >= limit ? static_cast<long long>(limit) : static_cast<long long>(v);
}

// Clips to r when something of it is left; false (and nothing to draw) otherwise.
bool ClipTo(SrcModHistoryCanvas& canvas, const wxRect& r)
{
    if (r.width <= 0 || r.height <= 0)
        return false;
    canvas.SetClip(r);
    return true;
}
} // namespace

SrcModHistoryGraph::SrcModHistoryGraph()
    : pixelsPerPoint(5.0f), pixelsPerTimeTick(0.0f), secondsPerPoint(0.0f), secondsPerPixel(0.0f), timeTick(0.8f),
      timeTickHundredths(80), visiblePoints(0), topLevel(6.0f), limitLevel(3.1f), levelTick(3.0f), pixelsPerDb(10.0f),
      pixelsPerLevelTick(30.0f), pastMark(0), firstTickOffset(0), firstTickTime(0.0f), leftAligned(true),
      clientRect(0, 0, 0, 0), graphHeight(0), channelHeight(0), graphTop(0), zeroOffset(0), limitOffset(0),
      plotHeight(0), graphWidth(0), markPoints(0), timeZoomRect(0, 0, 0, 0), levelZoomRect(0, 0, 0, 0), textHeight(0),
      showModulation(true), showInput(true), showResets(true)
{
}

int SrcModHistoryGraph::TimeTickHundredths(int timeZoom)
{
    if (timeZoom > 150)
        return 40;
    if (timeZoom > 100)
        return 60;
    if (timeZoom > 50)
        return 80;
    if (timeZoom > 20)
        return 200;
    if (timeZoom > 10)
        return 400;
    if (timeZoom > 5)
        return 800;
    if (timeZoom > 2)
        return 2000;
    return timeZoom == 2 ? 4000 : 8000;
}

float SrcModHistoryGraph::LevelTickFor(int levelZoom)
{
    if (levelZoom > 100)
        return 3.0f;
    if (levelZoom > 50)
        return 6.0f;
    if (levelZoom > 25)
        return 12.0f;
    if (levelZoom > 10)
        return 24.0f;
    if (levelZoom > 5)
        return 48.0f;
    return levelZoom > 2 ? 96.0f : 192.0f;
}

bool SrcModHistoryGraph::CalcLayout(SrcModHistoryCanvas& canvas, int w, int h, const SrcModHistoryStore& store)
{
    const wxRect client(0, 0, w, h);
    if (client == clientRect)
        return false;
    clientRect = client;
    int textWidth = 0;
    canvas.GetTextExtent("TgIj\" 1234", &textWidth, &textHeight);
    int channels;
    {
        SrcModHistoryStore::Locked locked(store);
        channels = locked.Data().channels;
    }
    graphHeight = h - 46;
    channelHeight = graphHeight / channels;
    graphWidth = w - 96;
    graphTop = 45;
    zeroOffset = Trunc(topLevel * pixelsPerDb);
    limitOffset = Trunc((topLevel - limitLevel) * pixelsPerDb);
    plotHeight = channelHeight - textHeight - 2;
    markPoints = Trunc(80.0f * graphWidth / (100.0f * pixelsPerPoint));
    timeZoomRect = wxRect(w - 146, 10, 102, 13);
    levelZoomRect = wxRect(w - 29, 45, 13, 101);
    visiblePoints = Trunc(graphWidth / pixelsPerPoint);
    pastMark = visiblePoints - markPoints + 1;
    return true;
}

void SrcModHistoryGraph::SetTimeZoom(int percent, int scrollPosition, SrcModHistoryStore& store)
{
    if (percent <= 0)
        percent = 1;
    if (percent > 300)
        percent = 300;
    timeTickHundredths = TimeTickHundredths(percent);
    timeTick = timeTickHundredths / 100.0f;
    SrcModHistoryStore::Locked locked(store);
    const SrcModHistoryData& d = locked.Data();
    secondsPerPoint = static_cast<float>(d.samplesPerPoint) / static_cast<float>(d.sampleRate);
    pixelsPerPoint = percent / 100.0f * 5.0f;
    secondsPerPixel = secondsPerPoint / pixelsPerPoint;
    pixelsPerTimeTick = timeTick / secondsPerPixel;
    markPoints = Trunc(80.0f * graphWidth / (100.0f * pixelsPerPoint));
    visiblePoints = Trunc(graphWidth / pixelsPerPoint);
    locked.SetTimeZoom(percent);
    const long long points = d.recordCount / d.channels;
    const long long mark = scrollPosition >= points ? points - markPoints + visiblePoints - scrollPosition
                                                    : static_cast<long long>(visiblePoints) - markPoints;
    pastMark = mark < 0 ? 0 : mark > INT_MAX ? INT_MAX : static_cast<int>(mark);
}

void SrcModHistoryGraph::SetLevelZoom(int percent, SrcModHistoryStore& store)
{
    if (percent > 300)
        percent = 300;
    if (percent < 2)
        percent = 2;
    {
        SrcModHistoryStore::Locked locked(store);
        locked.SetLevelZoom(percent);
    }
    levelTick = LevelTickFor(percent);
    pixelsPerDb = 10.0f * percent / 100.0f;
    pixelsPerLevelTick = levelTick * pixelsPerDb;
    zeroOffset = Trunc(topLevel * pixelsPerDb);
    limitOffset = Trunc((topLevel - limitLevel) * pixelsPerDb);
}

void SrcModHistoryGraph::ScrollbarFor(int pointCount, int* thumb, int* range) const
{
    const long long raw = static_cast<long long>(visiblePoints) - 1 - markPoints + pointCount;
    long long t = raw < visiblePoints ? raw : visiblePoints;
    if (t < 0)
        t = 0;
    long long r = raw < 1 ? 1 : raw > INT_MAX ? INT_MAX : raw;
    if (t >= r)
        t = r - 1;
    *thumb = static_cast<int>(t);
    *range = static_cast<int>(r);
}

namespace
{
int ClampInt(long long v)
{
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}
} // namespace

int SrcModHistoryGraph::LineStep() const
{
    const int step = Trunc(static_cast<double>(pixelsPerTimeTick) / pixelsPerPoint);
    return step < 0 ? 0 : step;
}

int SrcModHistoryGraph::ScrollTarget(ScrollKind kind, int pos, int trackPosition) const
{
    switch (kind)
    {
    case SCROLL_LINE_UP: return ClampInt(static_cast<long long>(pos) - LineStep());
    case SCROLL_LINE_DOWN: return ClampInt(static_cast<long long>(pos) + LineStep());
    case SCROLL_PAGE_UP: return ClampInt(static_cast<long long>(pos) - visiblePoints);
    case SCROLL_PAGE_DOWN: return ClampInt(static_cast<long long>(pos) + visiblePoints);
    case SCROLL_TRACK:
    default: return trackPosition;
    }
}

bool SrcModHistoryGraph::ScrollTo(int pos, SrcModHistoryStore& store)
{
    SrcModHistoryStore::Locked locked(store);
    const SrcModHistoryData& d = locked.Data();
    const long long ch = d.channels, P = d.recordCount / ch, V = visiblePoints, M = markPoints;
    const long long e = static_cast<long long>(pos) + V;
    long long view, mark;
    if (e >= P)
    {
        // The view reaches the newest point.
        view = d.recordCount - ch;
        mark = P - M - pos;
    }
    else if (V <= e)
    {
        view = e * ch;
        mark = V - M;
    }
    else
    {
        view = V * ch;
        mark = V - M;
    }
    if (mark < 0)
        mark = 0;
    const int newView = ClampInt(view), newMark = ClampInt(mark);
    const bool changed = newView != d.viewPosition || newMark != pastMark;
    locked.SetViewPosition(newView);
    pastMark = newMark;
    return changed;
}

void SrcModHistoryGraph::UpdateLive(SrcModHistoryCanvas& canvas, SrcModHistoryStore& store)
{
    {
        SrcModHistoryStore::Locked locked(store);
        const SrcModHistoryData& d = locked.Data();
        const long long ch = d.channels, cap = d.capacity, R = d.recordCount, vp = d.viewPosition;
        if (cap <= 0)
            return; // nothing can be stored, so there is nothing to follow
        // The newest stored point; with nothing stored the slot before point 0, the array's end.
        const long long newest = ((cap + R - ch) % cap + cap) % cap;
        // New points since vp, the newest drawn one; vp at or beyond recordCount counts from
        // the array's end (the slot before point 0 after a jump on an empty history).
        const long long k = vp < R ? (R - vp - ch) / ch : (R + cap - ch - vp) / ch;
        const long long span = static_cast<long long>(markPoints) + pastMark;
        // A view ahead of the history (only a file can say so) jumps as well.
        bool jump = k < 0 || Trunc((k + span) * static_cast<double>(pixelsPerPoint)) > graphWidth;
        long long s = span;
        if (!jump)
        {
            if (vp < span * ch)
            {
                // Fewer points precede vp than its drawn place implies: a short history
                // drawn from the left frame goes on there, any other view jumps.
                if (leftAligned)
                    s = vp / ch;
                else
                    jump = true;
            }
            else
                leftAligned = false;
        }
        locked.SetViewPosition(ClampInt(newest));
        if (!jump)
        {
            DrawLivePoints(canvas, locked, vp, s, k);
            pastMark = ClampInt(pastMark + k);
            return;
        }
        pastMark = 0;
    }
    // The newest point now lies on the 80 % mark.
    DrawCurves(canvas, store);
}

void SrcModHistoryGraph::DrawLivePoints(SrcModHistoryCanvas& canvas, const SrcModHistoryStore::Locked& locked,
                                        long long vp, long long s, long long k)
{
    const long long ch = locked.Data().channels;
    const int w = clientRect.width;
    const float resetScale = plotHeight / 100.0f;
    std::vector<wxPoint> line(static_cast<size_t>(k) + 1);
    std::vector<int> xs(line.size());
    for (size_t i = 0; i < xs.size(); ++i)
        xs[i] = Trunc(kLeft + static_cast<double>(s + static_cast<long long>(i)) * pixelsPerPoint);
    for (long long c = 0; c < ch; ++c)
    {
        const int plotTop = graphTop + 1 + static_cast<int>(c) * channelHeight;
        if (plotTop > clientRect.height)
            break;
        // One column and two rows inside the clip of a whole curve drawing.
        if (!ClipTo(canvas, wxRect(51, plotTop, w - 48 - 51 + 1, plotHeight - 1)))
            continue;
        if (k > 0)
            for (int curve = 0; curve < 2; ++curve)
            {
                const bool input = curve == 0;
                if (input ? !showInput : !showModulation)
                    continue;
                for (size_t i = 0; i < line.size(); ++i)
                {
                    const ModHistoryPoint r = locked.Ring(vp + c + static_cast<long long>(i) * ch);
                    line[i] =
                        wxPoint(xs[i], plotTop + zeroOffset - LevelPixels(input ? r.inputLevel : r.modulationLevel));
                }
                canvas.DrawLines(input ? SrcModHistoryCanvas::INPUT_PEN : SrcModHistoryCanvas::MODULATION_PEN, line);
            }
        if (!showResets)
            continue;
        for (size_t i = 0; i < line.size(); ++i)
        {
            const uint32_t r = locked.Ring(vp + c + static_cast<long long>(i) * ch).resets;
            if (r == 0)
                continue;
            // The newest drawn point's bar again, one row shorter than the new ones'.
            double length = static_cast<double>(r) * resetScale - (i == 0 ? 1.0 : 0.0);
            if (length > plotHeight + 1)
                length = plotHeight + 1;
            canvas.DrawLine(SrcModHistoryCanvas::RESETS_PEN, xs[i], plotTop, xs[i], plotTop + static_cast<int>(length));
        }
    }
    canvas.ResetClip();
}

void SrcModHistoryGraph::Draw(SrcModHistoryCanvas& canvas, int w, int h, SrcModHistoryStore& store)
{
    CalcLayout(canvas, w, h, store);
    int timeZoom, levelZoom, channels;
    {
        SrcModHistoryStore::Locked locked(store);
        timeZoom = locked.Data().timeZoom;
        levelZoom = locked.Data().levelZoom;
        channels = locked.Data().channels;
    }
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
    static const char* const titles[3] = {"Modulation Level [dB sacd]", "Modulator Input Level [dB sacd]",
                                          "Number of Resets during Point"};
    static const SrcModHistoryCanvas::Pen pens[3] = {SrcModHistoryCanvas::MODULATION_PEN,
                                                     SrcModHistoryCanvas::INPUT_PEN, SrcModHistoryCanvas::RESETS_PEN};
    const int th = textHeight;
    for (int k = 0; k < 3; ++k)
    {
        const int y = k * th + th / 2 + 3;
        canvas.DrawLine(pens[k], kLeft, y, 70, y);
        canvas.DrawText(titles[k], 75, k * th + 3, kLabelColour, false);
    }
}

namespace
{
// The bar's gap to the full indicator: 100 - 100 p / 300, within 1 .. 99.
int IndicatorGap(int percent)
{
    const int k = static_cast<int>(100.0 * percent / 300.0);
    int gap = 100 - k;
    if (gap > 99)
        gap = 99;
    return gap <= 0 ? 1 : gap;
}
} // namespace

void SrcModHistoryGraph::DrawTimeZoomIndicator(SrcModHistoryCanvas& canvas, int percent)
{
    if (percent < 1)
        percent = 1;
    if (percent > 300)
        percent = 300;
    const wxRect& r = timeZoomRect;
    if (r.IsEmpty())
        return; // not laid out yet
    const int gap = IndicatorGap(percent);
    canvas.DrawRectangle(SrcModHistoryCanvas::ZOOM_FRAME_PEN, SrcModHistoryCanvas::BACKGROUND_BRUSH, r);
    canvas.DrawRectangle(SrcModHistoryCanvas::ZOOM_BAR_PEN, SrcModHistoryCanvas::ZOOM_BAR_BRUSH,
                         wxRect(r.x + 1, r.y + 1, r.width - 1 - gap, r.height - 2));
    const wxString text = wxString::Format("%.3d%c", percent, '%');
    int tw = 0, ht = 0;
    canvas.GetTextExtent(text, &tw, &ht);
    canvas.DrawText(text, r.x - 8 - tw, r.y - 1, kZoomTextColour, true);
}

void SrcModHistoryGraph::DrawLevelZoomIndicator(SrcModHistoryCanvas& canvas, int percent)
{
    if (percent < 2)
        percent = 2;
    if (percent > 300)
        percent = 300;
    const wxRect& r = levelZoomRect;
    if (r.IsEmpty())
        return; // not laid out yet
    const int gap = IndicatorGap(percent);
    canvas.DrawRectangle(SrcModHistoryCanvas::ZOOM_FRAME_PEN, SrcModHistoryCanvas::BACKGROUND_BRUSH, r);
    canvas.DrawRectangle(SrcModHistoryCanvas::ZOOM_BAR_PEN, SrcModHistoryCanvas::ZOOM_BAR_BRUSH,
                         wxRect(r.x + 1, r.y + gap, r.width - 2, r.height - 1 - gap));
    const wxString text = wxString::Format("%.3d%c", percent, '%');
    int tw = 0, ht = 0;
    canvas.GetTextExtent(text, &tw, &ht);
    canvas.DrawText(text, r.x + r.width / 2 - tw / 2, r.y + r.height - 1 + ht, kZoomTextColour, true);
}

void SrcModHistoryGraph::DrawChannelSeparators(SrcModHistoryCanvas& canvas, int channels)
{
    const int right = clientRect.width - 46;
    for (int c = 0; c < channels; ++c)
    {
        const int y = graphTop + c * channelHeight;
        if (y > clientRect.height)
            break; // the frames below the picture cannot be seen
        canvas.DrawLine(SrcModHistoryCanvas::FRAME_PEN, kLeft, y, right, y);
        if (plotHeight <= 0)
            continue;
        canvas.DrawLine(SrcModHistoryCanvas::FRAME_PEN, kLeft, y, kLeft, y + plotHeight);
        canvas.DrawLine(SrcModHistoryCanvas::FRAME_PEN, right, y, right, y + plotHeight);
    }
}

void SrcModHistoryGraph::DrawLevelScale(SrcModHistoryCanvas& canvas, int channels)
{
    const int th = textHeight;
    const int half = (th + 1) / 2;
    for (int c = 0; c < channels; ++c)
    {
        const int y = graphTop + c * channelHeight;
        if (y - th > clientRect.height)
            break;
        if (!ClipTo(canvas, wxRect(0, y - th, 49, th + plotHeight)))
            continue;
        canvas.Clear();
        if (limitOffset < plotHeight)
            canvas.DrawText(wxString::Format("%.1f dB", limitLevel), 5, y + limitOffset - half, kLimitTextColour,
                            false);
        // Only when the two labels cannot overlap.
        if (zeroOffset < plotHeight && Trunc(limitLevel * pixelsPerDb) > th)
            canvas.DrawText(wxString::Format("%.1f dB", 0.0), 5, y + zeroOffset - half, kZeroTextColour, false);
        // Each tick from its index: no accumulated drift, and a bounded loop.
        for (int k = 1; k <= plotHeight + 1; ++k)
        {
            const float f = (y + zeroOffset) + k * pixelsPerLevelTick;
            if (!(f < y + plotHeight))
                break;
            canvas.DrawText(wxString::Format("%idB", static_cast<int>(-k * levelTick)), 5, Trunc(f) - half,
                            kLabelColour, false);
        }
    }
    canvas.ResetClip();
}

int SrcModHistoryGraph::LevelPixels(float level) const
{
    const float v = level * pixelsPerDb;
    if (!(v > -1.0e6f))
        return -1000000;
    return v > 1.0e6f ? 1000000 : static_cast<int>(v);
}

wxString SrcModHistoryGraph::TimeLabel(long long hundredths)
{
    const bool negative = hundredths < 0;
    const unsigned long long t = negative ? 0ULL - static_cast<unsigned long long>(hundredths) : hundredths;
    return wxString::Format("%s%llu:%llu:%llu", negative ? "-" : "", t / 6000, t / 100 % 60, t % 100);
}

void SrcModHistoryGraph::DrawTimeAxis(SrcModHistoryCanvas& canvas, int chTop, long long firstPoint)
{
    const double t0 = static_cast<double>(firstPoint) * secondsPerPoint;
    const long long firstTick = TruncLong(t0 / timeTick);
    firstTickTime = static_cast<float>(firstTick * static_cast<double>(timeTick));
    firstTickOffset = Trunc((t0 - static_cast<double>(firstTick) * timeTick) / secondsPerPixel);
    // Tick i's place and time from its index, in double: adding a float step drifts. A tick
    // spacing below a pixel (only a strange file gives one) still ends after one per pixel.
    const double tickPixels = static_cast<double>(timeTick) / secondsPerPixel;
    const double start = static_cast<double>(kLeft) - firstTickOffset;
    const int limit = (graphWidth > 0 ? graphWidth : 0) + 2;
    for (int i = 0; i <= limit; ++i)
    {
        const double x = start + i * tickPixels;
        if (!(x <= graphWidth + kLeft))
            break;
        const int xi = Trunc(x);
        canvas.DrawLine(SrcModHistoryCanvas::GRID_PEN, xi, chTop, xi, chTop + plotHeight);
        canvas.DrawText(TimeLabel((firstTick + i) * timeTickHundredths), xi, chTop + plotHeight - 1, kTimeTextColour,
                        false);
    }
}

void SrcModHistoryGraph::DrawCurves(SrcModHistoryCanvas& canvas, const SrcModHistoryStore& store)
{
    SrcModHistoryStore::Locked locked(store);
    const SrcModHistoryData& d = locked.Data();
    const long long ch = d.channels;
    const long long M = markPoints, V = visiblePoints;

    // Which points the view shows: the newest drawn record N and n points left of it.
    long long span = M + pastMark;
    if ((span - 2) * static_cast<double>(pixelsPerPoint) > graphWidth)
    {
        pastMark = 0;
        span = M;
    }
    long long N, n;
    if (d.viewPosition >= span * ch)
    {
        leftAligned = false;
        N = d.viewPosition;
        n = span;
    }
    else if (span * ch < d.recordCount - ch)
    {
        N = V * ch;
        n = V;
    }
    else
    {
        const long long P = d.recordCount / ch;
        if (P > V || P - 1 <= M)
        {
            leftAligned = !leftAligned;
            N = d.viewPosition;
            n = d.viewPosition / ch;
        }
        else
        {
            N = (P - 1) * ch;
            n = P - 1;
        }
    }

    const int w = clientRect.width, th = textHeight;
    const bool showCurves = n > 0;
    std::vector<wxPoint> line;
    if (showCurves)
        line.resize(static_cast<size_t>(n) + 1);
    std::vector<int> xs(line.size());
    for (size_t j = 0; j < xs.size(); ++j)
        xs[j] = Trunc(kLeft + static_cast<double>(j) * pixelsPerPoint);
    const float resetScale = plotHeight / 100.0f;

    for (long long c = 0; c < ch; ++c)
    {
        const int chTop = graphTop + 1 + static_cast<int>(c) * channelHeight;
        if (chTop > clientRect.height)
            break;
        const wxRect plot(51, chTop, w - 47 - 51 + 1, plotHeight + 1);
        if (plot.width <= 0 || plot.height <= 0)
            continue;
        const wxRect withLabels(plot.x, plot.y, plot.width, plot.height + th);
        ClipTo(canvas, withLabels);
        canvas.Clear();

        // Level grid; nothing above 0 dB but the 3.1 dB line.
        ClipTo(canvas, plot);
        if (limitOffset < plotHeight)
            canvas.DrawLine(SrcModHistoryCanvas::LIMIT_PEN, kLeft, chTop + limitOffset, w - 46, chTop + limitOffset);
        for (int k = 1; k <= plotHeight + 1; ++k)
        {
            const float f = (chTop + zeroOffset) + k * pixelsPerLevelTick;
            if (!(f < chTop + plotHeight))
                break;
            canvas.DrawLine(SrcModHistoryCanvas::GRID_PEN, kLeft, Trunc(f), w - 46, Trunc(f));
        }
        if (zeroOffset < plotHeight)
            canvas.DrawLine(SrcModHistoryCanvas::ZERO_PEN, kLeft, chTop + zeroOffset, w - 46, chTop + zeroOffset);

        ClipTo(canvas, withLabels);
        DrawTimeAxis(canvas, chTop, N / ch - n);

        ClipTo(canvas, plot);
        const long long first = N - n * ch + c; // record of point 0 of this channel
        if (showCurves)
        {
            for (int curve = 0; curve < 2; ++curve)
            {
                const bool input = curve == 0;
                if (input ? !showInput : !showModulation)
                    continue;
                for (size_t j = 0; j < line.size(); ++j)
                {
                    const ModHistoryPoint r = locked.Ring(first + static_cast<long long>(j) * ch);
                    line[j] =
                        wxPoint(xs[j], chTop + zeroOffset - LevelPixels(input ? r.inputLevel : r.modulationLevel));
                }
                canvas.DrawLines(input ? SrcModHistoryCanvas::INPUT_PEN : SrcModHistoryCanvas::MODULATION_PEN, line);
            }
        }
        if (showResets && n >= 0)
        {
            for (long long j = 0; j <= n; ++j)
            {
                const uint32_t r = locked.Ring(first + j * ch).resets;
                if (r == 0)
                    continue;
                // 100 resets fill the plot; more are cut at its bottom.
                double length = static_cast<double>(r) * resetScale - 1.0;
                if (length > plotHeight + 1)
                    length = plotHeight + 1;
                const int x = j == 0 ? kLeft : xs[static_cast<size_t>(j)];
                canvas.DrawLine(SrcModHistoryCanvas::RESETS_PEN, x, j == 0 ? chTop : chTop + 1, x,
                                chTop + static_cast<int>(length));
            }
        }
        canvas.DrawText(wxString::Format("Channel %i", static_cast<int>(c) + 1), 55, chTop + th / 2, kLabelColour,
                        false);
    }
    canvas.ResetClip();
}
