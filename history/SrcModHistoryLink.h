#pragma once
#include <wx/string.h>

#include "QDspDsStatus.h"
#include "QDspScalarAudioBuffer.h"

class wxEvtHandler;

// The modulation level history window as the main frame and a run's history report use it;
// the main frame makes one through the installed factory without knowing its class.
//
// Threads: Show and UpdateLive are called on the GUI thread only. Init, AppendPoints,
// SetFileMenuBusy and SaveHistory may also be called from the conversion thread: they
// touch the history data under the window's own mutex and hand any window work (the
// view reset of Init, switching the file commands) to the GUI thread as pending events.
class SrcModHistoryLink
{
public:
    virtual ~SrcModHistoryLink() {}

    virtual bool Show(bool show) = 0;
    // Disables the window's load and save commands while busy, enables them otherwise.
    virtual void SetFileMenuBusy(bool busy) = 0;
    // Starts a new, empty history of channels channels, one point per samplesPerPoint
    // samples at sampleRate. Returns the id of this history: every Init and every history
    // loaded into the window gets a new one.
    virtual unsigned long Init(int channels, int samplesPerPoint, int sampleRate) = 0;
    // Appends, for every point of the first status, one record per channel; nothing when
    // the number of statuses differs from the history's channel count.
    virtual void AppendPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses) = 0;
    // Draws the points added since the last call and moves the view to the last one.
    virtual void UpdateLive() = 0;
    // Writes the history as a .mlh file, but only while the window still holds the history
    // that Init returned history for; false otherwise or when the file cannot be written
    // (a write failure is reported by the window).
    virtual bool SaveHistory(const wxString& path, unsigned long history) = 0;

    // Makes a new window with parent as its parent window, at x, y with the outer size width by
    // height (-1 for the toolkit's default; a stored place wins); GUI thread. The history
    // subsystem installs it; without one no window is made.
    typedef SrcModHistoryLink* (*Factory)(wxEvtHandler* parent, const wxString& title, int x, int y, int width,
                                          int height);
    static Factory& WindowFactory()
    {
        static Factory factory = nullptr;
        return factory;
    }
};
