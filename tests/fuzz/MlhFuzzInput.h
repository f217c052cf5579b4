#pragma once
// The .mlh reader's fuzz body, shared by the libFuzzer target and the corpus test: the bytes
// are read as a history file; what is accepted must keep the store's invariants, write back
// and read again to the same history, and draw within bounds. Returns 0, or the number of
// the invariant that broke.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzMemFile.h"
#include "SrcModHistoryCanvas.h"
#include "SrcModHistoryFile.h"
#include "SrcModHistoryGraph.h"
#include "SrcModHistoryStore.h"

namespace korvane_fuzz
{
// Counts what the graph draws; text is 6 pixels a character and 13 high.
class CountingCanvas : public SrcModHistoryCanvas
{
public:
    void GetTextExtent(const wxString& text, int* width, int* height) override
    {
        *width = 6 * static_cast<int>(text.length());
        *height = 13;
    }
    void SetClip(const wxRect& r) override { bad += r.width <= 0 || r.height <= 0; }
    void ResetClip() override {}
    void Clear() override { ++ops; }
    void DrawLine(Pen, int, int, int, int) override { ++ops; }
    void DrawLines(Pen, const std::vector<wxPoint>& points) override { ops += points.size(); }
    void DrawRectangle(Pen, Brush, const wxRect& r) override { bad += r.width < 0 || r.height < 0; }
    void DrawText(const wxString&, int, int, const wxColour&, bool) override { ++ops; }
    size_t ops = 0;
    int bad = 0;
};

// The most one whole Draw of a history of that many channels can put on a canvas, from the
// view the graph was laid out with: per channel two curves and the reset bars over the points
// that fit the plot's width at its time zoom, the level grid and scale over the plot's height,
// the time ticks with their labels, frames, clears and a label; then the legend, the
// indicators and the first clear. A drawing beyond it runs away from what the view can show.
inline size_t MlhDrawBound(const SrcModHistoryGraph& g, int channels)
{
    const double width = g.Layout().GraphWidth() > 0 ? g.Layout().GraphWidth() : 0;
    const double height = g.Layout().PlotHeight() > 0 ? g.Layout().PlotHeight() : 0;
    // The drawn span leaves at most two points beyond the width; the lines join n + 1 points.
    const double points = g.View().PixelsPerPoint() > 0 ? std::floor(width / g.View().PixelsPerPoint()) + 3 : 0;
    const double tickPixels = static_cast<double>(g.View().TimeTick()) / g.View().SecondsPerPixel();
    // At most one tick a pixel, however close a strange file puts them.
    double ticks = width + 3;
    if (tickPixels > 0 && std::floor(width / tickPixels) + 3 < ticks)
        ticks = std::floor(width / tickPixels) + 3;
    // The level grid lines and their labels: one a tick below 0 dB, never more than a row each.
    double levels = height + 1;
    if (g.View().PixelsPerLevelTick() > 0 && std::floor(height / g.View().PixelsPerLevelTick()) + 1 < levels)
        levels = std::floor(height / g.View().PixelsPerLevelTick()) + 1;
    const double perChannel = 3 * points + 2 * ticks + 2 * levels + 12;
    return static_cast<size_t>(9 + channels * perChannel);
}

inline int CheckInvariants(const SrcModHistoryData& d, size_t size)
{
    if (d.channels < 1 || d.channels > SrcModHistoryStore::MAX_CHANNELS || d.growthStep < 1)
        return 1;
    if (d.recordCount < 0 || d.recordCount > d.capacity || (d.capacity > 0 && !d.records))
        return 2;
    if (static_cast<uint64_t>(d.recordCount) * SrcModHistoryFile::RECORD_BYTES + SrcModHistoryFile::HEADER_BYTES > size)
        return 3; // more records than bytes
    if (d.capacity - d.recordCount > d.growthStep)
        return 4; // room no file holds
    for (int i = d.recordCount; i < d.capacity; ++i)
        if (std::memcmp(&d.records[i], &kEmptyModHistoryPoint, sizeof(SrcModHistoryPoint)) != 0)
            return 5;
    return 0;
}

inline int FuzzMlhBytes(const uint8_t* data, size_t size)
{
    SrcModHistoryStore store(1); // the smallest first array: the file decides the rest
    const int read = WithMemFile("mlh", data, size, [&](const std::string& path) { return store.Load(path.c_str()); });
    if (read != SrcModHistoryFile::OK)
        return read == SrcModHistoryFile::CORRUPT ? 0 : 10;
    {
        SrcModHistoryStore::Locked locked(store);
        if (int broken = CheckInvariants(locked.Data(), size))
            return broken;
    }
    // Written back and read again: the same history.
    int written = -1;
    const int memfd = memfd_create("mlh-out", MFD_CLOEXEC);
    if (memfd < 0)
        return 0;
    const std::string out = "/proc/self/fd/" + std::to_string(memfd);
    written = store.Save(out.c_str());
    SrcModHistoryStore again(1);
    const int reread = again.Load(out.c_str());
    close(memfd);
    if (written != SrcModHistoryFile::OK || reread != SrcModHistoryFile::OK)
        return 11;
    {
        SrcModHistoryStore::Locked a(store), b(again);
        const SrcModHistoryData &x = a.Data(), &y = b.Data();
        if (x.channels != y.channels || x.sampleRate != y.sampleRate || x.samplesPerPoint != y.samplesPerPoint ||
            x.capacity != y.capacity || x.growthStep != y.growthStep || x.recordCount != y.recordCount ||
            x.viewPosition != y.viewPosition || x.levelZoom != y.levelZoom || x.timeZoom != y.timeZoom)
            return 12;
        if (x.capacity > 0 &&
            std::memcmp(x.records.get(), y.records.get(), sizeof(SrcModHistoryPoint) * x.capacity) != 0)
            return 13;
    }
    // Drawn as loaded, at the zooms it asks for (clamped by the setters) and both ends.
    SrcModHistoryGraph graph;
    int timeZoom, levelZoom, channels;
    {
        SrcModHistoryStore::Locked locked(store);
        timeZoom = locked.Data().timeZoom;
        levelZoom = locked.Data().levelZoom;
        channels = locked.Data().channels;
    }
    for (int zoom : {timeZoom, 1})
    {
        graph.SetTimeZoom(zoom, 0, store);
        graph.SetLevelZoom(levelZoom, store);
        graph.InvalidateLayout();
        CountingCanvas canvas;
        graph.Draw(canvas, 600, 300, store);
        if (canvas.bad)
            return 20;
        if (canvas.ops > MlhDrawBound(graph, channels))
            return 21;
    }
    return 0;
}
} // namespace korvane_fuzz
