#include <gtest/gtest.h>

#include <algorithm>

#include "../fuzz/MlhFuzzInput.h"
#include "CorpusFiles.h"
#include "HistoryTestSupport.h"

namespace
{
const std::string kCorpus = KORVANE_TEST_SOURCE_DIR "/fuzz/corpus/mlh/";
}

TEST(HistoryFuzzCorpus, EverySeedAndEveryPrefixKeepsTheInvariants)
{
    const std::vector<std::string> names = CorpusFiles(kCorpus);
    ASSERT_GE(names.size(), 4u);
    for (const std::string& name : names)
    {
        const std::vector<uint8_t> bytes = histtest::ReadBytes(kCorpus + name);
        ASSERT_GE(bytes.size(), 44u) << name;
        // Cut short anywhere, a file is read, refused or drawn without breaking anything.
        for (size_t n = 0; n <= bytes.size(); ++n)
            ASSERT_EQ(korvane_fuzz::FuzzMlhBytes(bytes.data(), n), 0) << name << " cut at " << n;
    }
}

// The fuzz body's drawing bound follows the view: an hour of a stereo P2D history at 1 %
// time zoom (twenty points a pixel, a reset bar at each) is a legitimate file and
// passes, while a drawing of every stored point trips it.
TEST(HistoryFuzzCorpus, DrawingBoundHoldsAnHourAtOnePercentAndCatchesARunaway)
{
    SrcModHistoryStore store(1);
    store.Init(2, 65535, 2822400);
    const int points = static_cast<int>(3600.0 * 2822400 / 65535) + 1;
    // Levels within the plot and resets at every point: all three curves draw everywhere.
    for (int first = 0; first < points; first += 1000)
    {
        histtest::Statuses s(2);
        for (int p = first; p < std::min(first + 1000, points); ++p)
            for (int c = 0; c < 2; ++c)
                s.Add(c, -10.0f - (p % 30), -4.0f - (p % 11), 1 + p % 7);
        store.AppendPoints(s.buffer);
    }
    histtest::TempDir dir;
    const std::string path = dir / "hour.mlh";
    ASSERT_EQ(store.Save(path.c_str()), SrcModHistoryFile::OK);
    std::vector<uint8_t> bytes = histtest::ReadBytes(path);
    ASSERT_EQ(bytes.size(), 44u + 12u * 2 * points);
    histtest::PutWord(bytes, 36, 1);
    EXPECT_EQ(korvane_fuzz::FuzzMlhBytes(bytes.data(), bytes.size()), 0);

    for (int zoom : {1, 100, 300})
    {
        SCOPED_TRACE(zoom);
        SrcModHistoryGraph graph;
        graph.SetTimeZoom(zoom, 0, store);
        korvane_fuzz::CountingCanvas canvas;
        graph.Draw(canvas, 600, 300, store);
        const size_t bound = korvane_fuzz::MlhDrawBound(graph, 2);
        EXPECT_LE(canvas.ops, bound);
        // Tight enough to mean something: the curves fill most of it.
        EXPECT_GT(canvas.ops, bound / 2);
        // Curves and bars over every stored point of both channels run away.
        EXPECT_GT(2 * 3 * static_cast<size_t>(points), bound);
        // So does a picture for a client many times as wide as the one drawn.
        SrcModHistoryGraph wide;
        wide.SetTimeZoom(zoom, 0, store);
        korvane_fuzz::CountingCanvas wideCanvas;
        wide.Draw(wideCanvas, 6000, 300, store);
        EXPECT_GT(wideCanvas.ops, bound);
    }
}
