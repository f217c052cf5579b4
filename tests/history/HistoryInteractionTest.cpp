#include <gtest/gtest.h>

#include <climits>

#include "GraphFixture.h"
#include "SrcModHistoryFileCommands.h"
#include "SrcModHistoryWheel.h"

using namespace histtest;

// Scrolling, the wheel, the live update and the file commands, without a window. A graph of
// 600 x 300 pixels is 504 wide: 100 points in view and the 80 % mark after 80 at 100 %.

TEST(HistoryInteraction, LineAndPageStepsPerZoom)
{
    Fixture f(600, 300);
    f.LayOut();
    struct Case
    {
        int zoom, line;
    } cases[] = {{100, 34}, {300, 17}, {1, 3445}, {150, 25}, {151, 17}};
    for (const Case& c : cases)
    {
        f.graph.SetTimeZoom(c.zoom, 0, f.store);
        EXPECT_EQ(f.graph.View().LineStep(), c.line) << c.zoom;
    }
    f.graph.SetTimeZoom(100, 0, f.store);
    typedef SrcModHistoryView G;
    struct Move
    {
        G::ScrollKind kind;
        int pos, track, to;
    } moves[] = {{G::SCROLL_LINE_DOWN, 10, 0, 44},
                 {G::SCROLL_LINE_UP, 10, 0, -24},
                 {G::SCROLL_PAGE_DOWN, 10, 0, 110},
                 {G::SCROLL_PAGE_UP, 10, 0, -90},
                 {G::SCROLL_TRACK, 10, 512, 512},
                 {G::SCROLL_PAGE_DOWN, INT_MAX - 5, 0, INT_MAX},
                 {G::SCROLL_LINE_UP, INT_MIN + 5, 0, INT_MIN}};
    for (const Move& m : moves)
        EXPECT_EQ(f.graph.View().ScrollTarget(m.kind, m.pos, m.track), m.to) << m.kind << " from " << m.pos;
}

TEST(HistoryInteraction, ScrollPositionsResolveTheView)
{
    Fixture f(600, 300);
    AppendRamp(f.store, 2, 1000);
    f.LayOut();
    struct Case
    {
        int pos;
        bool changed;
        int view, pastMark;
    } cases[] = {
        {0, true, 200, 20},    // points 0 to 100
        {0, false, 200, 20},   // the same view: nothing to draw
        {500, true, 1200, 20}, // points 500 to 600
        {919, true, 1998, 1},  // the last reachable position: the newest point one past the mark
        {950, true, 1998, 0},  // beyond it the newest point stays on the mark
        {-5, true, 200, 20},   // before the start: the first points
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(f.graph.ScrollTo(c.pos, f.store), c.changed) << c.pos;
        EXPECT_EQ(f.ViewPosition(), c.view) << c.pos;
        EXPECT_EQ(f.graph.View().PastMark(), c.pastMark) << c.pos;
    }
    // An empty history scrolled to its end anchors the view in the slot before point 0.
    Fixture empty(600, 300);
    empty.LayOut();
    empty.graph.ScrollTo(0, empty.store);
    EXPECT_EQ(empty.ViewPosition(), -2);
}

TEST(HistoryInteraction, WheelStepsAddUpSmoothRotations)
{
    typedef SrcModHistoryWheel W;
    EXPECT_EQ(W::ActionFor(true, false), W::TIME_ZOOM);
    EXPECT_EQ(W::ActionFor(true, true), W::LEVEL_ZOOM);
    EXPECT_EQ(W::ActionFor(false, true), W::SCROLL);
    struct Turn
    {
        W::Action action;
        int rotation, timeZoom, step;
    };
    const std::vector<std::vector<Turn>> sequences = {
        // Notches step exactly: 6 % a notch, 14 points at 100 %, 4 back at 300 %.
        {{W::TIME_ZOOM, 120, 100, 6}, {W::TIME_ZOOM, 120, 106, 6}, {W::LEVEL_ZOOM, -120, 100, -6}},
        {{W::SCROLL, 120, 100, 14}, {W::SCROLL, 120, 100, 14}, {W::SCROLL, -120, 300, -4}},
        // Smooth scrolling: a tenth of a notch at a time adds up to whole steps.
        {{W::TIME_ZOOM, 12, 100, 0}, {W::TIME_ZOOM, 12, 100, 1}, {W::TIME_ZOOM, 12, 100, 0}},
        {{W::SCROLL, 6, 100, 0},
         {W::SCROLL, 6, 100, 1},
         {W::SCROLL, 12, 300, 0},
         {W::SCROLL, 12, 300, 0},
         {W::SCROLL, 2, 300, 1}},
        // A turn back, or other keys, starts a new sum.
        {{W::TIME_ZOOM, 15, 100, 0}, {W::TIME_ZOOM, -15, 100, 0}, {W::TIME_ZOOM, -5, 100, -1}},
        {{W::TIME_ZOOM, 15, 100, 0}, {W::LEVEL_ZOOM, 15, 100, 0}, {W::TIME_ZOOM, 15, 100, 0}},
        // No zoom to divide by is taken as 1 %; the largest turn stays within an int.
        {{W::SCROLL, 1, 0, 12}, {W::SCROLL, INT_MAX, 1, INT_MAX}, {W::SCROLL, INT_MIN, 1, -INT_MAX}},
    };
    for (size_t s = 0; s < sequences.size(); ++s)
    {
        W wheel;
        for (size_t t = 0; t < sequences[s].size(); ++t)
        {
            const Turn& turn = sequences[s][t];
            EXPECT_EQ(wheel.Turn(turn.action, turn.rotation, turn.timeZoom), turn.step)
                << "sequence " << s << ", turn " << t;
        }
    }
}

namespace
{
std::vector<Op> Curves(const RecordingCanvas& canvas, SrcModHistoryCanvas::Pen pen)
{
    return canvas.Of(Op::LINES, pen);
}
bool ClearedAnything(const RecordingCanvas& canvas)
{
    return !canvas.Of(Op::CLEAR).empty();
}
} // namespace

// A job's history as the 200 ms timer draws it: the first update of an empty history jumps
// to the slot before point 0; the next ones draw only what is new.
TEST(HistoryInteraction, LiveUpdateFollowsANewHistory)
{
    Fixture f(600, 300);
    f.LayOut();
    const int capacity = 40 * 2 * 1600;
    {
        RecordingCanvas canvas;
        f.graph.UpdateLive(canvas, f.store);
        EXPECT_EQ(f.ViewPosition(), capacity - 2);
        EXPECT_EQ(f.graph.View().PastMark(), 0);
        EXPECT_TRUE(ClearedAnything(canvas)); // the curve areas drawn whole
    }
    AppendRamp(f.store, 2, 10);
    {
        // Ten new points from the 80 % mark; the segment into point 0 comes from the empty
        // slot at the array's end, point 0 itself from record 0 (index capacity + c read as c).
        RecordingCanvas canvas;
        f.graph.UpdateLive(canvas, f.store);
        EXPECT_FALSE(ClearedAnything(canvas));
        const std::vector<Op> input = Curves(canvas, SrcModHistoryCanvas::INPUT_PEN);
        ASSERT_EQ(input.size(), 2u);
        ASSERT_EQ(input[0].points.size(), 11u);
        EXPECT_EQ(input[0].points[0].x, 450);
        EXPECT_GT(input[0].points[0].y, 100000); // far below the plot: the clip cuts it
        EXPECT_EQ(input[0].points[1], wxPoint(455, 46 + 60));
        EXPECT_EQ(input[0].points[10], wxPoint(500, 46 + 60 + 90));
        EXPECT_EQ(input[1].points[1], wxPoint(455, 46 + 127 + 60 + 1));
        EXPECT_EQ(input[0].clip, wxRect(51, 46, 502, 111));
        // Resets p % 5 of each new point, r * 112 / 100 pixels from the plot top.
        const std::vector<Op> bars = canvas.Of(Op::LINE, SrcModHistoryCanvas::RESETS_PEN);
        ASSERT_EQ(bars.size(), 16u); // 8 points with resets, 2 channels
        EXPECT_EQ(bars[3].points[0], wxPoint(475, 46));
        EXPECT_EQ(bars[3].points[1], wxPoint(475, 46 + 4));
        EXPECT_EQ(f.ViewPosition(), 18);
        EXPECT_EQ(f.graph.View().PastMark(), 10);
    }
    {
        // A history shorter than the mark then goes to the left frame ...
        RecordingCanvas canvas;
        f.graph.UpdateLive(canvas, f.store);
        EXPECT_TRUE(ClearedAnything(canvas));
        const std::vector<Op> input = Curves(canvas, SrcModHistoryCanvas::INPUT_PEN);
        ASSERT_EQ(input.size(), 2u);
        EXPECT_EQ(input[0].points.front().x, 50);
        EXPECT_EQ(input[0].points.back().x, 95);
        EXPECT_TRUE(f.graph.View().LeftAligned());
    }
    AppendRamp(f.store, 2, 5, 10);
    {
        // ... and grows from there.
        RecordingCanvas canvas;
        f.graph.UpdateLive(canvas, f.store);
        EXPECT_FALSE(ClearedAnything(canvas));
        const std::vector<Op> input = Curves(canvas, SrcModHistoryCanvas::INPUT_PEN);
        ASSERT_EQ(input.size(), 2u);
        ASSERT_EQ(input[0].points.size(), 6u);
        EXPECT_EQ(input[0].points[0], wxPoint(95, 46 + 60 + 90));
        EXPECT_EQ(input[0].points[5], wxPoint(120, 46 + 60 + 140));
        EXPECT_EQ(f.ViewPosition(), 28);
    }
    {
        // Nothing new: only the newest drawn point's reset bar again (point 14: 4 resets,
        // one row shorter than a new point's).
        RecordingCanvas canvas;
        f.graph.UpdateLive(canvas, f.store);
        EXPECT_TRUE(Curves(canvas, SrcModHistoryCanvas::INPUT_PEN).empty());
        const std::vector<Op> bars = canvas.Of(Op::LINE, SrcModHistoryCanvas::RESETS_PEN);
        ASSERT_EQ(bars.size(), 2u);
        EXPECT_EQ(bars[0].points[0], wxPoint(120, 46));
        EXPECT_EQ(bars[0].points[1], wxPoint(120, 46 + 3));
    }
    AppendRamp(f.store, 2, 200, 15);
    {
        // Points that would pass the right frame: the newest lands on the 80 % mark.
        RecordingCanvas canvas;
        f.graph.UpdateLive(canvas, f.store);
        EXPECT_TRUE(ClearedAnything(canvas));
        EXPECT_EQ(f.ViewPosition(), 2 * 214);
        EXPECT_EQ(f.graph.View().PastMark(), 0);
        const std::vector<Op> input = Curves(canvas, SrcModHistoryCanvas::INPUT_PEN);
        ASSERT_EQ(input.size(), 2u);
        EXPECT_EQ(input[0].points.back(), wxPoint(450, 46 + 60 + 2140));
    }
}

// Views the store does not hold (a file may say anything) jump to the newest point.
TEST(HistoryInteraction, LiveUpdateOfAViewOutsideTheHistoryJumps)
{
    for (int view : {INT_MAX, 2 * 40 * 2 * 1600 + 10, -1000000})
    {
        Fixture f(600, 300);
        AppendRamp(f.store, 2, 50);
        f.LayOut();
        {
            SrcModHistoryStore::Locked locked(f.store);
            locked.SetViewPosition(view);
        }
        RecordingCanvas canvas;
        f.graph.UpdateLive(canvas, f.store);
        EXPECT_EQ(f.ViewPosition(), 98) << view;
        EXPECT_EQ(f.graph.View().PastMark(), 0) << view;
        EXPECT_TRUE(ClearedAnything(canvas)) << view;
    }
}

// What a conversion of jobs does to the file commands, call by call.
TEST(HistoryInteraction, LoadStaysBusyForTheWholeConversion)
{
    enum Call
    {
        BUSY,
        JOB,
        FREE,
        FREE_ALL
    };
    struct Step
    {
        Call call;
        bool load, save;
    };
    const std::vector<std::vector<Step>> runs = {
        // Two jobs: Save is free from the end of the first, Load once the run has ended.
        {{BUSY, false, false},
         {JOB, false, false},
         {FREE, false, true},
         {JOB, false, true},
         {FREE, false, true},
         {FREE, true, true}},
        // No job began (every job failed before its history): the end frees both.
        {{BUSY, false, false}, {FREE, true, true}},
        // The next conversion starts busy again.
        {{BUSY, false, false},
         {JOB, false, false},
         {FREE, false, true},
         {FREE, true, true},
         {BUSY, false, false},
         {JOB, false, false}},
        // Outside a conversion a new history opens no job; the GUI thread's free frees all.
        {{JOB, true, true}, {FREE, true, true}, {BUSY, false, false}, {JOB, false, false}, {FREE_ALL, true, true}},
    };
    for (size_t r = 0; r < runs.size(); ++r)
    {
        SrcModHistoryFileCommands commands;
        for (size_t s = 0; s < runs[r].size(); ++s)
        {
            const Step& step = runs[r][s];
            switch (step.call)
            {
            case BUSY: commands.Busy(); break;
            case JOB: commands.JobStarted(); break;
            case FREE: commands.Free(); break;
            case FREE_ALL: commands.FreeAll(); break;
            }
            EXPECT_EQ(commands.LoadEnabled(), step.load) << "run " << r << ", step " << s;
            EXPECT_EQ(commands.SaveEnabled(), step.save) << "run " << r << ", step " << s;
        }
    }
}
