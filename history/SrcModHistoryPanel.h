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
#include "SrcModHistoryGraph.h"
#include "SrcModHistoryStore.h"

// The graph window of the modulation level history: the store (SrcModHistoryStore), its
// .mlh file, and the picture (SrcModHistoryGraph) drawn on black through an off-screen
// buffer that partial redraws update in place.
//
// Threads: Init, AppendPoints and SaveHistory may be called on the conversion thread; they
// touch only the store, under its mutex, and post whatever window work follows (the view
// reset of Init, the message box of a failed save) to the GUI thread. Everything else runs
// on the GUI thread.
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
    // The File menu's dialogs, in the folder last used (/LastDirs/ModLevHist).
    void SaveHistoryDialog();
    void LoadHistoryDialog();
    // Asks for the path of a .mlh file in a modal dialog (save: one that asks before
    // overwriting); false on Cancel. Tests put their own in place of the file dialog.
    typedef std::function<bool(wxWindow* parent, bool save, const wxString& title, const wxString& folder,
                               wxString* path)>
        FileChooser;
    static FileChooser& HistoryFileChooser();

    // Zoom (clamped to 1..300 and 2..300 percent) with everything that follows from it.
    void SetTimeZoom(int percent);
    void SetLevelZoom(int percent);
    void UpdateScrollbar();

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
    // holds the rest of the last one, and shows the whole picture.
    void PartialRedraw(const std::function<void(SrcModHistoryCanvas&)>& parts);

    SrcModHistoryStore& Store() { return m_store; }
    SrcModHistoryGraph& Graph() { return m_graph; }

private:
    void InitView();
    bool ChooseFile(bool save, wxString* path);
    void ShowError(const wxString& text);
    int Channels() const;
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    SrcModHistoryStore m_store;
    SrcModHistoryGraph m_graph;
    wxFont m_font;
    wxPen m_pens[SrcModHistoryCanvas::PEN_COUNT];
    wxBrush m_brushes[SrcModHistoryCanvas::BRUSH_COUNT];
    wxBitmap m_backBuffer;

    wxDECLARE_EVENT_TABLE();
};
