#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/window.h>

#include "QDspDsStatus.h"
#include "QDspScalarAudioBuffer.h"
#include "SrcModHistoryCanvas.h"
#include "SrcModHistoryFileDialogs.h"
#include "SrcModHistoryGraph.h"
#include "SrcModHistoryStore.h"
#include "SrcModHistoryWheel.h"
#include "SrcModHistoryZoomDrag.h"

class SrcModHistoryFindMaxDlg;

// The graph window of the modulation level history: the store (SrcModHistoryStore), its
// .mlh file, and the picture (SrcModHistoryGraph) drawn on black through an off-screen
// buffer that partial redraws update in place.
//
// Threads: Init, AppendPoints and SaveHistory may be called on the conversion thread; they
// touch only the store, under its mutex, and post whatever window work follows (the view
// reset of Init, the message box of a failed save) to the GUI thread, through the work
// queue (the panel itself unless SetWorkQueue names another), in the order asked.
// Everything else runs on the GUI thread.
//
// The mouse: a left drag on a zoom indicator previews the zoom and sets it on release (one
// percent a pixel; the mouse is captured while the button is held); the wheel scrolls, with
// Control zooms the time, with Control and Shift the levels.
class SrcModHistoryPanel : public wxWindow
{
public:
    SrcModHistoryPanel(wxWindow* parent, const wxString& name, const wxPoint& position = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize);
    ~SrcModHistoryPanel() override;

    // A new, empty history; returns its id (SrcModHistoryStore::Init). On the GUI thread the
    // view is reset at once, from another thread through a posted event.
    unsigned long Init(int channels, int samplesPerPoint, int sampleRate);
    void AppendPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses) { m_store.AppendPoints(statuses); }
    void FindMax(std::vector<float>& maxModulation, std::vector<float>& maxInput,
                 std::vector<uint32_t>& maxResets) const
    {
        m_store.FindMax(maxModulation, maxInput, maxResets);
    }

    // Writes the .mlh file; true once it is completely written. A path with a character no
    // path may hold fails without a message; every other failure shows an error box. With
    // onlyHistory not 0 nothing is written (false, no message) once the panel holds
    // another history than the one Init returned that id for.
    bool SaveHistory(const wxString& path, unsigned long onlyHistory = 0);
    // Replaces the history by the file's and shows it; false (with an error box) when the
    // file cannot be read or is refused, the history unchanged. GUI thread.
    bool LoadHistory(const wxString& path);
    // The File menu's dialogs, in the folder last used (/LastDirs/ModLevHist). Save adds ".mlh"
    // and asks before the name with it replaces a file the dialog did not ask about.
    void SaveHistoryDialog();
    void LoadHistoryDialog();
    // The file dialog (SrcModHistoryFileDialogs), which tests replace.
    typedef SrcModHistoryFileDialogs::FileChooser FileChooser;
    static FileChooser& HistoryFileChooser() { return SrcModHistoryFileDialogs::Chooser(); }

    // Zoom (clamped to 1..300 and 2..300 percent) with everything that follows from it.
    void SetTimeZoom(int percent);
    void SetLevelZoom(int percent);
    void UpdateScrollbar();
    // Moves the view to the scroll bar's position; redraws the curve areas when it changed.
    void ScrollToPosition();
    // Sets the scroll bar's position (within 0 and its range), then ScrollToPosition.
    void SetScrollPosition(int position);
    // Curves by kind: 0 the input level, 1 the resets, 2 the modulation level; others none.
    void ToggleCurve(int kind);
    bool IsCurveShown(int kind) const;
    // Draws the points appended since the last call and keeps the newest one in view; the
    // scroll bar then spans the history, its thumb at the end. The conversion's refresh
    // calls it from the owner's timer.
    void UpdateLive();
    // Lists the store's maxima per channel in the dialog.
    void ShowMaxima(SrcModHistoryFindMaxDlg* dialog);

    // Where the window work of other threads is posted (null: the panel itself). The
    // history window names itself, so that its own posts and the panel's keep one order.
    void SetWorkQueue(wxEvtHandler* queue) { m_queue = queue ? queue : this; }

    // The picture on any device context of the panel's client size.
    void CalcLayout(wxDC& dc);
    void Draw(wxDC& dc);
    void DrawAxisTitles(wxDC& dc);
    void DrawTimeZoomIndicator(wxDC& dc, int percent);
    void DrawLevelZoomIndicator(wxDC& dc, int percent);
    void DrawChannelSeparators(wxDC& dc);
    void DrawLevelScale(wxDC& dc);
    void DrawCurves(wxDC& dc);
    // Draws parts (through the canvas it is given) into the off-screen picture, which still
    // holds the rest of the last one, and shows the whole picture. While there is no
    // picture to draw into (not painted yet, hidden) the parts run on a canvas that draws
    // nothing, so the view they move still moves, and the next paint draws it all.
    void PartialRedraw(const std::function<void(SrcModHistoryCanvas&)>& parts);

    SrcModHistoryStore& Store() { return m_store; }
    SrcModHistoryGraph& Graph() { return m_graph; }

private:
    void InitView();
    void Post(const std::function<void()>& work);
    int TimeZoom() const;
    int LevelZoom() const;
    void PutScrollPosition(int position);
    // The scroll bar's thumb and range for the points stored now.
    void ScrollbarSpan(int* thumb, int* range) const;
    void ReleaseDragCapture();
    void ShowError(const wxString& text);
    int Channels() const;
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnScroll(wxScrollWinEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnRightUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnMouseWheel(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    SrcModHistoryStore m_store;
    SrcModHistoryGraph m_graph;
    wxFont m_font;
    wxPen m_pens[SrcModHistoryCanvas::PEN_COUNT];
    wxBrush m_brushes[SrcModHistoryCanvas::BRUSH_COUNT];
    wxBitmap m_backBuffer;
    wxEvtHandler* m_queue;
    SrcModHistoryWheel m_wheel;
    // The scroll position as the panel last set or was told it; GTK has moved the bar by a
    // step of its own before a line or page event arrives.
    int m_scrollPosition;
    SrcModHistoryZoomDrag m_drag;

    wxDECLARE_EVENT_TABLE();
};
