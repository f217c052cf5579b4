/*
 * Turns the zooms and the graph width into pixel scales, and from these works out which records
 * are drawn and where the newest of them lies. SetTimeZoom, SetLevelZoom and FitWidth set the
 * scales that the other methods divide and multiply by. ScrollTo, ShownPoints and the pair
 * PlanLive and FinishLive share m_pastMark, so each starts from where the last one left the curve.
 * For a live update the order is PlanLive, drawing, FinishLive. Positions in the data are record
 * indices, that is, point times channels, and the channel count must be at least 1.
 */
#include "SrcModHistoryView.h"

#include <climits>

namespace
{
// Converting a double outside the int range is undefined in C++, so such values end at the limits.
// The negated comparison also catches NaN, which would pass a plain v <= INT_MIN test.
int Trunc(double v)
{
    if (!(v > INT_MIN)) // NaN too
        return INT_MIN;
    return v >= INT_MAX ? INT_MAX : static_cast<int>(v);
}

int ClampInt(long long v)
{
    return v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v);
}
} // namespace

// Each bound belongs to the coarser tick: zoom 100 gives 80 hundredths, 101 gives 60.
int SrcModHistoryView::TickHundredthsFor(int timeZoom)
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

float SrcModHistoryView::LevelTickFor(int levelZoom)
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

// At 1000 pixels and 5 pixels a point the mark is at 160 points, 200 points are visible and
// m_pastMark becomes 41. The newest point is thus placed 201 points from the left frame, one more
// than is visible.
void SrcModHistoryView::FitWidth(int graphWidth)
{
    m_zeroOffset = Trunc(m_topLevel * m_pixelsPerDb);
    m_limitOffset = Trunc((m_topLevel - m_limitLevel) * m_pixelsPerDb);
    m_markPoints = Trunc(80.0f * graphWidth / (100.0f * m_pixelsPerPoint));
    m_visiblePoints = Trunc(graphWidth / m_pixelsPerPoint);
    m_pastMark = m_visiblePoints - m_markPoints + 1;
}

void SrcModHistoryView::SetTimeZoom(int percent, const SrcModHistoryData& d, int graphWidth, int scrollPosition)
{
    m_timeTickHundredths = TickHundredthsFor(percent);
    m_timeTick = m_timeTickHundredths / 100.0f;
    // Each value below needs the one before it. At zoom 100, with 65535 samples a point at 2822400
    // Hz, a point lasts about 0.0232 s and takes 5 pixels, a pixel about 0.00464 s, and the 0.8 s
    // tick about 172 pixels.
    m_secondsPerPoint = static_cast<float>(d.samplesPerPoint) / static_cast<float>(d.sampleRate);
    m_pixelsPerPoint = percent / 100.0f * 5.0f;
    m_secondsPerPixel = m_secondsPerPoint / m_pixelsPerPoint;
    m_pixelsPerTimeTick = m_timeTick / m_secondsPerPixel;
    m_markPoints = Trunc(80.0f * graphWidth / (100.0f * m_pixelsPerPoint));
    m_visiblePoints = Trunc(graphWidth / m_pixelsPerPoint);
    const long long points = d.recordCount / d.channels;
    // A scroll position at or behind the last point shortens the distance past the mark. With 200
    // visible, the mark at 160, 50 points and position 60 it is 50 - 160 + 200 - 60 = 30,
    // otherwise 40.
    const long long mark = scrollPosition >= points ? points - m_markPoints + m_visiblePoints - scrollPosition
                                                    : static_cast<long long>(m_visiblePoints) - m_markPoints;
    m_pastMark = mark < 0 ? 0 : mark > INT_MAX ? INT_MAX : static_cast<int>(mark);
}

void SrcModHistoryView::SetLevelZoom(int percent)
{
    m_levelTick = LevelTickFor(percent);
    m_pixelsPerDb = 10.0f * percent / 100.0f;
    m_pixelsPerLevelTick = m_levelTick * m_pixelsPerDb;
    // Both offsets depend on the scale set above and must follow it. At zoom 100 a dB takes 10
    // pixels, so the 0 dB line lies 60 below the top.
    m_zeroOffset = Trunc(m_topLevel * m_pixelsPerDb);
    m_limitOffset = Trunc((m_topLevel - m_limitLevel) * m_pixelsPerDb);
}

void SrcModHistoryView::ScrollbarFor(int pointCount, int* thumb, int* range) const
{
    // With 200 visible, the mark at 160 and 500 points, raw is 539, the thumb 200 and the range
    // 539. At the last position, 339, ScrollTo puts the newest point 1 past the mark.
    const long long raw = static_cast<long long>(m_visiblePoints) - 1 - m_markPoints + pointCount;
    long long t = raw < m_visiblePoints ? raw : m_visiblePoints;
    if (t < 0)
        t = 0;
    long long r = raw < 1 ? 1 : raw > INT_MAX ? INT_MAX : raw;
    // Keeps the thumb smaller than the range. An empty history gives raw 39 here, so thumb 38 of
    // 39.
    if (t >= r)
        t = r - 1;
    *thumb = static_cast<int>(t);
    *range = static_cast<int>(r);
}

int SrcModHistoryView::LineStep() const
{
    // With a tick of about 172 pixels and 5 pixels a point, a line step is 34 points.
    const int step = Trunc(static_cast<double>(m_pixelsPerTimeTick) / m_pixelsPerPoint);
    return step < 0 ? 0 : step;
}

// The result is kept within int but not within the scroll bar's range, so it can be negative or
// lie past the end.
int SrcModHistoryView::ScrollTarget(ScrollKind kind, int pos, int trackPosition) const
{
    switch (kind)
    {
    case SCROLL_LINE_UP: return ClampInt(static_cast<long long>(pos) - LineStep());
    case SCROLL_LINE_DOWN: return ClampInt(static_cast<long long>(pos) + LineStep());
    case SCROLL_PAGE_UP: return ClampInt(static_cast<long long>(pos) - m_visiblePoints);
    case SCROLL_PAGE_DOWN: return ClampInt(static_cast<long long>(pos) + m_visiblePoints);
    case SCROLL_TRACK:
    default: return trackPosition;
    }
}

bool SrcModHistoryView::ScrollTo(int pos, const SrcModHistoryData& d, int* viewPosition)
{
    const long long ch = d.channels, P = d.recordCount / ch, V = m_visiblePoints, M = m_markPoints;
    const long long e = static_cast<long long>(pos) + V;
    long long view, mark;
    if (e >= P)
    {
        // The view reaches the newest point.
        view = d.recordCount - ch;
        // With 500 points, the mark at 160 and pos 339 this gives 1. From pos 340 on it is 0 or
        // negative, and the clamp below holds the newest point on the mark.
        mark = P - M - pos;
    }
    else if (V <= e)
    {
        // With 2 channels, 200 visible and pos 100 the view is record 600, the first channel of
        // point 300.
        view = e * ch;
        mark = V - M;
    }
    else
    {
        // Only a negative pos gets here; it is treated like position 0.
        view = V * ch;
        mark = V - M;
    }
    if (mark < 0)
        mark = 0;
    const int newView = ClampInt(view), newMark = ClampInt(mark);
    // Compared before m_pastMark is overwritten, or a moved mark would go unnoticed. The data is
    // const here, so the caller has to store the new view position itself.
    const bool changed = newView != d.viewPosition || newMark != m_pastMark;
    *viewPosition = newView;
    m_pastMark = newMark;
    return changed;
}

SrcModHistoryView::LiveStep SrcModHistoryView::PlanLive(const SrcModHistoryData& d, int graphWidth)
{
    LiveStep step = {false, false, 0, 0, 0};
    // 64-bit copies, because sums such as recordCount plus capacity can exceed int. With 2
    // channels, view position 10 and 20 records, k is (20 - 10 - 2) / 2 = 4 new points. For an
    // empty array of 8 records, newest is slot 6; once 3 points are stored, a view at 6 gives k =
    // (6 + 8 - 2 - 6) / 2 = 3.
    const long long ch = d.channels, cap = d.capacity, R = d.recordCount, vp = d.viewPosition;
    if (cap <= 0)
    {
        step.none = true;
        return step;
    }
    // The newest stored point; with nothing stored the slot before point 0, the array's end.
    const long long newest = ((cap + R - ch) % cap + cap) % cap;
    // New points since vp, the newest drawn one; vp at or beyond recordCount counts from
    // the array's end (the slot before point 0 after a jump on an empty history).
    const long long k = vp < R ? (R - vp - ch) / ch : (R + cap - ch - vp) / ch;
    const long long span = static_cast<long long>(m_markPoints) + m_pastMark;
    // A view ahead of the history (only a file can say so) jumps as well.
    bool jump = k < 0 || Trunc((k + span) * static_cast<double>(m_pixelsPerPoint)) > graphWidth;
    long long s = span;
    if (!jump)
    {
        // With 2 channels and vp 40, only 20 points precede the newest drawn one. If span is 160,
        // a left-aligned curve goes on at 20.
        if (vp < span * ch)
        {
            // Fewer points precede vp than its drawn place implies: a short history
            // drawn from the left frame goes on there, any other view jumps.
            if (m_leftAligned)
                s = vp / ch;
            else
                jump = true;
        }
        else
            m_leftAligned = false;
    }
    step.jump = jump;
    step.drawnAt = s;
    step.count = k;
    step.newest = ClampInt(newest);
    return step;
}

void SrcModHistoryView::FinishLive(const LiveStep& step)
{
    if (step.none)
        return;
    // PlanLive leaves m_pastMark alone, so this must run once for each step drawn. After 4 points
    // drawn at 30 past the mark it is 34, where the next step begins.
    m_pastMark = step.jump ? 0 : ClampInt(m_pastMark + step.count);
}

// Not a plain query: it can change m_pastMark and m_leftAligned, and both steer the next PlanLive.
void SrcModHistoryView::ShownPoints(const SrcModHistoryData& d, int graphWidth, long long* newest, long long* count)
{
    const long long ch = d.channels;
    const long long M = m_markPoints, V = m_visiblePoints;
    long long span = M + m_pastMark;
    // The two points of slack let the 201 points set by FitWidth pass: 199 * 5 = 995 fits into
    // 1000 pixels. A span of 203 gives 1005 and moves the newest point back onto the mark.
    if ((span - 2) * static_cast<double>(m_pixelsPerPoint) > graphWidth)
    {
        m_pastMark = 0;
        span = M;
    }
    long long N, n;
    if (d.viewPosition >= span * ch)
    {
        m_leftAligned = false;
        N = d.viewPosition;
        n = span;
    }
    else if (span * ch < d.recordCount - ch)
    {
        // The history is long enough but the view lies too near its start, so the drawing shows
        // the first stretch, up to point V.
        N = V * ch;
        n = V;
    }
    else
    {
        const long long P = d.recordCount / ch;
        if (P > V || P - 1 <= M)
        {
            m_leftAligned = !m_leftAligned;
            N = d.viewPosition;
            n = d.viewPosition / ch;
        }
        else
        {
            // The history reaches past the mark and still fits the graph, so all of it is shown.
            // 181 points of 2 channels give record 360 with 180 points left of it.
            N = (P - 1) * ch;
            n = P - 1;
        }
    }
    *newest = N;
    *count = n;
}

int SrcModHistoryView::LevelPixels(float level) const
{
    const float v = level * m_pixelsPerDb;
    // Written so that NaN fails it too. An empty record's -200000 dB at 10 pixels a dB would be
    // -2000000 and ends at -1000000.
    if (!(v > -1.0e6f))
        return -1000000;
    return v > 1.0e6f ? 1000000 : static_cast<int>(v);
}

wxString SrcModHistoryView::TimeLabel(long long hundredths)
{
    const bool negative = hundredths < 0;
    // Negated as unsigned, because the most negative value has no positive counterpart in long
    // long. 12345 gives "2:3:45" and -80 gives "-0:0:80"; minutes run on past 59.
    const unsigned long long t = negative ? 0ULL - static_cast<unsigned long long>(hundredths) : hundredths;
    return wxString::Format("%s%llu:%llu:%llu", negative ? "-" : "", t / 6000, t / 100 % 60, t % 100);
}
