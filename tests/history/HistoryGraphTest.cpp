#include <gtest/gtest.h>

#include <algorithm>

#include "GraphFixture.h"

using namespace histtest;

TEST(HistoryGraph, LayoutOfATwoChannelPicture)
{
    Fixture f(600, 300);
    RecordingCanvas canvas;
    ASSERT_TRUE(f.graph.CalcLayout(canvas, 600, 300, f.store));
    const SrcModHistoryGraph& g = f.graph;
    EXPECT_EQ(g.Layout().GraphWidth(), 504);
    EXPECT_EQ(g.Layout().GraphHeight(), 254);
    EXPECT_EQ(g.Layout().ChannelHeight(), 127);
    EXPECT_EQ(g.Layout().GraphTop(), 45);
    EXPECT_EQ(g.Layout().TextHeight(), 13);
    EXPECT_EQ(g.Layout().PlotHeight(), 127 - 13 - 2);
    EXPECT_EQ(g.View().ZeroOffset(), 60);
    EXPECT_EQ(g.View().LimitOffset(), 29);
    EXPECT_EQ(g.View().VisiblePoints(), 100);
    EXPECT_EQ(g.View().MarkPoints(), 80);
    EXPECT_EQ(g.View().PastMark(), 21);
    EXPECT_EQ(g.Layout().TimeZoomRect(), wxRect(454, 10, 102, 13));
    EXPECT_EQ(g.Layout().LevelZoomRect(), wxRect(571, 45, 13, 101));
    // The same size again lays nothing out; a cleared rectangle does.
    EXPECT_FALSE(f.graph.CalcLayout(canvas, 600, 300, f.store));
    f.graph.InvalidateLayout();
    EXPECT_TRUE(f.graph.CalcLayout(canvas, 600, 300, f.store));
}

TEST(HistoryGraph, ZoomsChooseTheirTicks)
{
    struct Case
    {
        int asked, timeZoom, hundredths;
    } times[] = {{0, 1, 8000},   {1, 1, 8000},   {2, 2, 4000},   {5, 5, 2000},  {50, 50, 200},
                 {100, 100, 80}, {150, 150, 60}, {151, 151, 40}, {301, 300, 40}};
    Fixture f(600, 300);
    for (const Case& c : times)
    {
        f.graph.SetTimeZoom(c.asked, 0, f.store);
        SrcModHistoryStore::Locked locked(f.store);
        EXPECT_EQ(locked.Data().timeZoom, c.timeZoom) << c.asked;
        EXPECT_EQ(f.graph.View().TimeTickHundredths(), c.hundredths) << c.asked;
        EXPECT_FLOAT_EQ(f.graph.View().PixelsPerPoint(), c.timeZoom * 0.05f);
    }
    struct Level
    {
        int asked, levelZoom;
        float tick;
        int zero;
    } levels[] = {{1, 2, 192, 1},    {25, 25, 24, 15},   {26, 26, 12, 15},
                  {100, 100, 6, 60}, {300, 300, 3, 180}, {1000, 300, 3, 180}};
    for (const Level& l : levels)
    {
        f.graph.SetLevelZoom(l.asked, f.store);
        SrcModHistoryStore::Locked locked(f.store);
        EXPECT_EQ(locked.Data().levelZoom, l.levelZoom) << l.asked;
        EXPECT_EQ(f.graph.View().LevelTick(), l.tick) << l.asked;
        EXPECT_EQ(f.graph.View().ZeroOffset(), l.zero) << l.asked;
    }
    // 65536 samples a point at 2822400 Hz: a 0.8 s tick is about 172.3 pixels at 100 %.
    f.graph.SetTimeZoom(100, 0, f.store);
    EXPECT_NEAR(f.graph.View().PixelsPerTimeTick(), 172.27, 0.01);
}

TEST(HistoryGraph, ScrollBarOfAThousandPoints)
{
    Fixture f(600, 300);
    RecordingCanvas canvas;
    f.graph.CalcLayout(canvas, 600, 300, f.store);
    int thumb = 0, range = 0;
    f.graph.View().ScrollbarFor(1000, &thumb, &range);
    EXPECT_EQ(range, 1019);
    EXPECT_EQ(thumb, 100);
    f.graph.View().ScrollbarFor(0, &thumb, &range);
    EXPECT_EQ(range, 19);
    EXPECT_EQ(thumb, 18);
}

TEST(HistoryGraph, LegendIndicatorsAndFrames)
{
    Fixture f(600, 300, 1, 2);
    const RecordingCanvas canvas = f.Draw();
    const std::vector<Op> lines = canvas.Of(Op::LINE, SrcModHistoryCanvas::MODULATION_PEN);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].points[0], wxPoint(50, 9)); // 13 / 2 + 3
    EXPECT_EQ(canvas.TextAt("Number of Resets during Point"), wxPoint(75, 29));

    // Indicators at 1 % and 2 %: a bar 2 pixels wide, and one 1 pixel high.
    const std::vector<Op> bars = canvas.Of(Op::RECT, SrcModHistoryCanvas::ZOOM_BAR_PEN);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].rect, wxRect(455, 11, 2, 11));
    EXPECT_EQ(bars[1].rect, wxRect(572, 144, 11, 1));
    EXPECT_EQ(canvas.TextAt("001%"), wxPoint(454 - 8 - 24, 9));
    EXPECT_EQ(canvas.TextAt("002%"), wxPoint(571 + 6 - 12, 45 + 100 + 13));

    RecordingCanvas full;
    f.graph.DrawTimeZoomIndicator(full, 300);
    f.graph.DrawLevelZoomIndicator(full, 300);
    EXPECT_EQ(full.Of(Op::RECT, SrcModHistoryCanvas::ZOOM_BAR_PEN)[0].rect.width, 100);
    EXPECT_EQ(full.Of(Op::RECT, SrcModHistoryCanvas::ZOOM_BAR_PEN)[1].rect.height, 99);
    EXPECT_EQ(full.Texts(), (std::vector<std::string>{"300%", "300%"}));

    // Frames: a top line and two sides per channel, no bottom line.
    const std::vector<Op> frames = canvas.Of(Op::LINE, SrcModHistoryCanvas::FRAME_PEN);
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[3].points[0], wxPoint(50, 172));
    EXPECT_EQ(frames[3].points[1], wxPoint(554, 172));
    EXPECT_EQ(frames[5].points[1], wxPoint(554, 172 + 112));
}

TEST(HistoryGraph, LevelScaleLabelsStayInThePlot)
{
    {
        // Plots of 212 pixels: 3.1 dB on its line, 0.0 dB, and every 6 dB below that fits.
        Fixture f(600, 500);
        const RecordingCanvas canvas = f.Draw();
        EXPECT_EQ(canvas.TextAt("3.1 dB"), wxPoint(5, 45 + 29 - 7));
        EXPECT_EQ(canvas.TextAt("0.0 dB"), wxPoint(5, 45 + 60 - 7));
        EXPECT_EQ(canvas.TextAt("-6dB"), wxPoint(5, 45 + 60 + 60 - 7));
        EXPECT_EQ(canvas.TextAt("-12dB"), wxPoint(5, 45 + 60 + 120 - 7));
        EXPECT_EQ(canvas.Text("-18dB"), nullptr); // 45 + 60 + 180 lies below the plot
        // The grid lines below 0 dB, per channel, and the labels' lines one pixel lower.
        std::vector<int> grid;
        for (const Op& op : canvas.Of(Op::LINE, SrcModHistoryCanvas::GRID_PEN))
            if (op.points[0].y == op.points[1].y)
                grid.push_back(op.points[0].y);
        EXPECT_EQ(grid, (std::vector<int>{46 + 120, 46 + 180, 46 + 227 + 120, 46 + 227 + 180}));
    }
    {
        // 300 %: the 0 dB line (180 pixels down) does not fit a small plot, the 3.1 dB one (87) does.
        Fixture f(600, 300, 100, 300);
        const RecordingCanvas canvas = f.Draw();
        EXPECT_NE(canvas.Text("3.1 dB"), nullptr);
        EXPECT_EQ(canvas.Text("0.0 dB"), nullptr);
        EXPECT_EQ(canvas.Text("-3dB"), nullptr);
        EXPECT_TRUE(canvas.Of(Op::LINE, SrcModHistoryCanvas::ZERO_PEN).empty());
        EXPECT_EQ(canvas.Of(Op::LINE, SrcModHistoryCanvas::LIMIT_PEN).size(), 2u);
    }
}

TEST(HistoryGraph, AfterInitOnlyGridTimeAxisAndLabels)
{
    Fixture f(600, 300);
    const RecordingCanvas canvas = f.Draw();
    EXPECT_TRUE(canvas.Of(Op::LINES).empty());
    EXPECT_TRUE(canvas.Of(Op::LINE, SrcModHistoryCanvas::RESETS_PEN).size() == 1u); // the legend's
    // Ticks every 0.8 s (172.27 pixels) from 0:0:0 at the left frame.
    std::vector<std::string> labels;
    std::vector<int> xs;
    for (const Op& op : canvas.Of(Op::TEXT))
        if (op.colour == wxColour(180, 180, 0) && op.points[0].y < 172)
        {
            labels.push_back(op.text);
            xs.push_back(op.points[0].x);
        }
    EXPECT_EQ(labels, (std::vector<std::string>{"0:0:0", "0:0:80", "0:1:60"}));
    EXPECT_EQ(xs, (std::vector<int>{50, 222, 394}));
    EXPECT_EQ(canvas.TextAt("Channel 2"), wxPoint(55, 45 + 1 + 127 + 6));
}

TEST(HistoryGraph, CurvePointsAndResetBars)
{
    Fixture f(600, 300);
    Statuses s(2);
    for (int p = 0; p < 20; ++p)
    {
        s.Add(0, -10.0f, p == 4 ? 3.0f : -1.5f, p == 4 ? 50 : 0);
        s.Add(1, -20.0f, -2.0f, p == 19 ? 100 : 0);
    }
    f.store.AppendPoints(s.buffer);
    f.ShowNewest();
    const RecordingCanvas canvas = f.Draw();
    const std::vector<Op> input = canvas.Of(Op::LINES, SrcModHistoryCanvas::INPUT_PEN);
    const std::vector<Op> modulation = canvas.Of(Op::LINES, SrcModHistoryCanvas::MODULATION_PEN);
    ASSERT_EQ(input.size(), 2u);
    ASSERT_EQ(modulation.size(), 2u);
    // A short history grows from the left frame: point j at 50 + 5 j.
    ASSERT_EQ(input[0].points.size(), 20u);
    const int top0 = 46, top1 = 46 + 127;
    EXPECT_EQ(input[0].points[0], wxPoint(50, top0 + 60 + 100));
    EXPECT_EQ(input[1].points[19], wxPoint(145, top1 + 60 + 200));
    EXPECT_EQ(modulation[0].points[4], wxPoint(70, top0 + 60 - 30));
    EXPECT_EQ(modulation[0].points[5], wxPoint(75, top0 + 60 + 15));
    EXPECT_EQ(input[0].clip, wxRect(51, top0, 503, 113));
    // 50 resets hang half the plot (112 / 2 - 1 pixels), 100 the whole plot.
    const std::vector<Op> bars = canvas.Of(Op::LINE, SrcModHistoryCanvas::RESETS_PEN);
    ASSERT_EQ(bars.size(), 3u); // the legend's sample, then one per channel
    EXPECT_EQ(bars[1].points[0], wxPoint(70, top0 + 1));
    EXPECT_EQ(bars[1].points[1], wxPoint(70, top0 + 55));
    EXPECT_EQ(bars[2].points[1], wxPoint(145, top1 + 111));

    // Switched-off curves are not drawn, the legend stays.
    f.graph.SetCurveShown(0, false);
    f.graph.SetCurveShown(1, false);
    const RecordingCanvas off = f.Draw();
    EXPECT_TRUE(off.Of(Op::LINES, SrcModHistoryCanvas::INPUT_PEN).empty());
    EXPECT_EQ(off.Of(Op::LINES, SrcModHistoryCanvas::MODULATION_PEN).size(), 2u);
    EXPECT_EQ(off.Of(Op::LINE, SrcModHistoryCanvas::RESETS_PEN).size(), 1u);
    EXPECT_NE(off.Text("Modulator Input Level [dB sacd]"), nullptr);
}

TEST(HistoryGraph, LongHistoryShowsTheNewestPointsRightOfTheMark)
{
    Fixture f(600, 300);
    AppendRamp(f.store, 2, 1000);
    f.ShowNewest();
    const RecordingCanvas canvas = f.Draw();
    const std::vector<Op> input = canvas.Of(Op::LINES, SrcModHistoryCanvas::INPUT_PEN);
    ASSERT_EQ(input.size(), 2u);
    // pastMark 21 after the layout: 101 points left of the newest (point 999), which lies at 555.
    ASSERT_EQ(input[0].points.size(), 102u);
    EXPECT_EQ(input[0].points.back().x, 555);
    EXPECT_EQ(input[0].points.front().y, 46 + 60 + 898 * 10);
    // Ticks from their index: every label is a whole multiple of 0.8 s.
    for (const Op& op : canvas.Of(Op::TEXT))
        if (op.colour == wxColour(180, 180, 0))
        {
            unsigned m, sec, hs;
            ASSERT_EQ(std::sscanf(op.text.c_str(), "%u:%u:%u", &m, &sec, &hs), 3) << op.text;
            EXPECT_EQ((m * 6000 + sec * 100 + hs) % 80, 0u) << op.text;
        }
}

// A label runs right from its tick: it is drawn whole between the frames or not at all, never
// as the cut tail of a tick left of the frame or the cut head of one near the right frame.
TEST(HistoryGraph, TimeLabelsAreWholeBetweenTheFrames)
{
    Fixture f(600, 300);
    AppendRamp(f.store, 2, 1100);
    const int right = 600 - 46;
    int leftOfFrame = 0, leftOutAtTheRight = 0;
    for (int newest = 1000; newest < 1040; newest += 3)
    {
        SCOPED_TRACE(newest);
        {
            SrcModHistoryStore::Locked locked(f.store);
            locked.SetViewPosition(newest * 2);
        }
        const RecordingCanvas canvas = f.Draw();
        std::vector<int> ticks;
        for (const Op& op : canvas.Of(Op::LINE, SrcModHistoryCanvas::GRID_PEN))
            if (op.points[0].x == op.points[1].x && op.points[0].y == 46)
                ticks.push_back(op.points[0].x);
        std::vector<int> labels;
        for (const Op& op : canvas.Of(Op::TEXT))
            if (op.colour == wxColour(180, 180, 0) && op.points[0].y < 172)
            {
                labels.push_back(op.points[0].x);
                EXPECT_GE(op.points[0].x, 50) << op.text;
                EXPECT_LE(op.points[0].x + 6 * static_cast<int>(op.text.size()), right) << op.text;
            }
        for (int x : ticks)
        {
            const bool labelled = std::find(labels.begin(), labels.end(), x) != labels.end();
            leftOfFrame += x < 50;
            leftOutAtTheRight += !labelled && x > right - 42;
            // Every label here has at most 7 characters.
            if (x >= 50 && x <= right - 42)
            {
                EXPECT_TRUE(labelled) << x;
            }
        }
    }
    EXPECT_GT(leftOfFrame, 0);
    EXPECT_GT(leftOutAtTheRight, 0);
}

TEST(HistoryGraph, TimeLabels)
{
    struct Case
    {
        long long hundredths;
        const char* text;
    } cases[] = {{0, "0:0:0"}, {80, "0:0:80"}, {6540, "1:5:40"}, {-160, "-0:1:60"}, {360000, "60:0:0"}};
    for (const Case& c : cases)
        EXPECT_EQ(SrcModHistoryView::TimeLabel(c.hundredths), c.text);
}

namespace
{
// What an operation can cover: its points (a line's end point too), its rectangle or its
// text's box as the recording canvas measures text, cut by the clip it was drawn under; a
// clear covers its clip.
wxRect Covered(const Op& op)
{
    wxRect box;
    if (op.kind == Op::CLEAR)
        return op.clipped ? op.clip : wxRect();
    if (op.kind == Op::RECT)
        box = op.rect;
    else if (op.kind == Op::TEXT)
        box = wxRect(op.points[0], wxSize(6 * static_cast<int>(op.text.size()), 13));
    else if (!op.points.empty())
    {
        int left = op.points[0].x, right = left, top = op.points[0].y, bottom = top;
        for (const wxPoint& p : op.points)
        {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        box = wxRect(wxPoint(left, top), wxPoint(right, bottom));
    }
    return op.clipped ? box.Intersect(op.clip) : box;
}

void ExpectWithin(const RecordingCanvas& canvas, const wxRect& client)
{
    for (size_t i = 0; i < canvas.ops.size(); ++i)
    {
        const Op& op = canvas.ops[i];
        const wxRect r = Covered(op);
        if (r.IsEmpty())
            continue;
        EXPECT_TRUE(client.Contains(r)) << "operation " << i << " (kind " << op.kind << ", \"" << op.text
                                        << "\") covers " << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
}

bool HasIndicator(const RecordingCanvas& canvas, int y)
{
    for (const Op& op : canvas.Of(Op::RECT, SrcModHistoryCanvas::ZOOM_FRAME_PEN))
        if (op.rect.y == y)
            return true;
    return false;
}
} // namespace

// Sizes no one would choose still draw, in a bounded number of operations, without a zero
// division and never outside the client area: what has no room is left out, the legend first,
// then the scale and the frames. The text is 6 pixels a character: the widest title ends at
// x = 261, left of the time percentage from a width of 439 on.
TEST(HistoryGraph, DegenerateSizesDrawOnlyWhatFits)
{
    struct Case
    {
        int w, h, channels;
        bool titles, timeZoom, levelZoom, frames, scale;
    } cases[] = {
        {0, 0, 2, false, false, false, false, false},    {1, 1, 2, false, false, false, false, false},
        {1, 600, 2, false, false, false, false, false},  {5, 300, 2, false, false, false, false, false},
        {40, 800, 2, false, false, true, false, false},  {96, 600, 2, false, false, true, false, false},
        {97, 600, 2, false, false, true, true, true},    {200, 600, 2, false, true, true, true, true},
        {438, 300, 2, false, true, true, true, true},    {439, 300, 2, true, true, true, true, true},
        {600, 1, 2, false, false, false, false, false},  {1000, 5, 2, false, false, false, false, false},
        {600, 30, 2, false, true, false, false, false},  {600, 45, 2, true, true, false, false, false},
        {600, 46, 2, true, true, false, true, false},    {600, 170, 2, true, true, false, true, true},
        {97, 50, 3, false, false, false, true, false},   {600, 300, 1, true, true, true, true, true},
        {600, 300, 1000, true, true, true, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << ", " << c.channels << " channels");
        Fixture f(c.w, c.h, 100, 100, c.channels);
        AppendRamp(f.store, c.channels, 300);
        f.ShowNewest();
        const wxRect client(0, 0, c.w, c.h);
        for (int zoom : {1, 100, 300})
        {
            f.graph.SetTimeZoom(zoom, 0, f.store);
            f.graph.InvalidateLayout();
            const RecordingCanvas canvas = f.Draw();
            EXPECT_LT(canvas.ops.size(), 20000u);
            ExpectWithin(canvas, client);
            EXPECT_EQ(canvas.Text("Modulation Level [dB sacd]") != nullptr, c.titles);
            EXPECT_EQ(HasIndicator(canvas, 10), c.timeZoom);
            EXPECT_EQ(HasIndicator(canvas, 45), c.levelZoom);
            EXPECT_EQ(!canvas.Of(Op::LINE, SrcModHistoryCanvas::FRAME_PEN).empty(), c.frames);
            EXPECT_EQ(canvas.Text("3.1 dB") != nullptr, c.scale);
            // An indicator without room cannot be grabbed either.
            EXPECT_EQ(!f.graph.Layout().TimeZoomRect().IsEmpty(), c.timeZoom);
            EXPECT_EQ(!f.graph.Layout().LevelZoomRect().IsEmpty(), c.levelZoom);

            // The live update of new points, and the parts the zoom handlers draw alone.
            AppendRamp(f.store, c.channels, 7, 300);
            RecordingCanvas live;
            f.graph.UpdateLive(live, f.store);
            f.graph.DrawTimeZoomIndicator(live, 250);
            f.graph.DrawLevelZoomIndicator(live, 250);
            f.graph.DrawLevelScale(live, c.channels);
            ExpectWithin(live, client);
        }
    }
    // A picture laid out for a big area and then for none draws nothing.
    Fixture f(600, 300);
    f.Draw();
    f.width = f.height = 0;
    f.graph.InvalidateLayout();
    const RecordingCanvas none = f.Draw();
    ExpectWithin(none, wxRect(0, 0, 0, 0));
}

// A file can hold any rate and point length within the limits; the time axis stays bounded
// and its labels whole multiples of the tick.
TEST(HistoryGraph, TickLoopIsBoundedForAnyTimeScale)
{
    struct Case
    {
        int samplesPerPoint, sampleRate;
    } cases[] = {{SrcModHistoryStore::MAX_SAMPLES_PER_POINT, 1}, {1, SrcModHistoryStore::MAX_SAMPLE_RATE}};
    for (const Case& c : cases)
    {
        SrcModHistoryStore store(1600);
        store.Init(2, c.samplesPerPoint, c.sampleRate);
        AppendRamp(store, 2, 3000);
        {
            SrcModHistoryStore::Locked locked(store);
            locked.SetViewPosition(locked.Data().recordCount - 2);
        }
        SrcModHistoryGraph graph;
        graph.SetLevelZoom(100, store);
        for (int zoom : {1, 300})
        {
            graph.SetTimeZoom(zoom, 0, store);
            graph.InvalidateLayout();
            RecordingCanvas canvas;
            graph.Draw(canvas, 1000, 400, store);
            size_t ticks = 0;
            for (const Op& op : canvas.Of(Op::TEXT))
                ticks += op.colour == wxColour(180, 180, 0);
            EXPECT_LE(ticks, 2u * (904 + 3)) << c.samplesPerPoint << " " << zoom;
        }
    }
}
