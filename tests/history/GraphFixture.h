#pragma once
// A history graph over a store of its own, without a window.
#include "HistoryTestSupport.h"
#include "RecordingCanvas.h"
#include "SrcModHistoryGraph.h"

namespace histtest
{
// A graph over a store as the panel sets it up: zooms applied, then laid out for w x h.
struct Fixture
{
    Fixture(int w, int h, int timeZoom = 100, int levelZoom = 100, int channels = 2) : store(1600)
    {
        store.Init(channels, 65536, 2822400);
        graph.SetTimeZoom(timeZoom, 0, store);
        graph.SetLevelZoom(levelZoom, store);
        width = w;
        height = h;
    }
    // The newest point in view, as after a live update.
    void ShowNewest()
    {
        SrcModHistoryStore::Locked locked(store);
        locked.SetViewPosition(locked.Data().recordCount - locked.Data().channels);
    }
    // Lays the picture out as the first paint does.
    void LayOut()
    {
        RecordingCanvas canvas;
        graph.CalcLayout(canvas, width, height, store);
    }
    int ViewPosition()
    {
        SrcModHistoryStore::Locked locked(store);
        return locked.Data().viewPosition;
    }
    RecordingCanvas Draw()
    {
        RecordingCanvas canvas;
        graph.Draw(canvas, width, height, store);
        return canvas;
    }
    SrcModHistoryStore store;
    SrcModHistoryGraph graph;
    int width, height;
};
} // namespace histtest
