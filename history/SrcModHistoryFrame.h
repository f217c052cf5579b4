#pragma once
#include <atomic>
#include <functional>

#include <wx/frame.h>
#include <wx/menu.h>

#include "SrcModHistoryFileCommands.h"
#include "SrcModHistoryLink.h"
#include "SrcModHistoryWindowServices.h"

class SrcModHistoryPanel;

// The modulation level history window: a frame whose client area is the graph panel, with
// the menu bar "ModLevWndMenu" (File: load, save, close; View: the three curves; Tools: the
// maxima dialog). The main frame owns at most one, made on first use by its View command
// (ShowFromView) or by the history report of a PCM-to-DSD run with history on (the window
// factory, which Install fills); it lives, shown or hidden, until the main frame goes. Its
// close box and File > Close only hide it.
//
// Threads: the conversion thread calls Init, AppendPoints, SaveHistory and
// SetFileMenuBusy(false). They touch the history store only under its mutex and post all
// window work (the view reset of a new history, the file commands, the box of a failed
// autosave) to this window, which handles it on the GUI thread in the order asked. Work
// posted for one conversion is dropped once the next one has started. Everything else runs
// on the GUI thread.
class SrcModHistoryFrame : public wxFrame, public SrcModHistoryLink
{
public:
    SrcModHistoryFrame(wxWindow* parent, const wxString& title, const wxPoint& position = wxDefaultPosition,
                       const wxSize& size = wxDefaultSize);
    ~SrcModHistoryFrame() override;

    bool Show(bool show = true) override;
    // Busy disables Load and Save. The conversion thread's frees keep Load disabled until
    // the conversion has ended (SrcModHistoryFileCommands); a free on the GUI thread frees both.
    void SetFileMenuBusy(bool busy) override;
    unsigned long Init(int channels, int samplesPerPoint, int sampleRate) override;
    void AppendPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses) override;
    void UpdateLive() override;
    // With history not 0, only while the window still holds the history Init returned it for.
    bool SaveHistory(const wxString& path, unsigned long history = 0) override;

    SrcModHistoryPanel* GetPanel() const { return m_panel; }
    const SrcModHistoryFileCommands& GetFileCommands() const { return m_fileCommands; }

    // Start-up, once the toolkit runs: the icons and window places the history windows use,
    // and the window factory, so that the history reports of PCM-to-DSD runs with history on
    // make this window ("Korvane MLW", child of the report's parent when that is a window).
    static void Install(const SrcModHistoryWindowServices& services);
    // Takes the factory out again and forgets the services.
    static void Uninstall();
    // The main frame's View command: makes the window into slot when slot is empty ("Korvane
    // MLH" at 50, 50, 600 x 200, child of frame), then shows it. Returns the window.
    static SrcModHistoryFrame* ShowFromView(wxWindow* frame, SrcModHistoryLink*& slot);

    // The curve kind (SrcModHistoryPanel::ToggleCurve) of a View command; -1 for other ids.
    static int CurveKindOf(int menuId);

private:
    // Runs work now on the GUI thread, or posts it there.
    void OnGuiThread(const std::function<void()>& work);
    void ApplyFileCommands();
    void SetCheckMarks();

    void OnClose(wxCloseEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMenuClose(wxCommandEvent& event);
    void OnMenuSave(wxCommandEvent& event);
    void OnMenuLoad(wxCommandEvent& event);
    void OnToggleView(wxCommandEvent& event);
    void OnFindMax(wxCommandEvent& event);

    SrcModHistoryPanel* m_panel;
    wxMenuBar* m_menuBar;
    wxMenuItem* m_modulationItem;
    wxMenuItem* m_inputItem;
    wxMenuItem* m_resetsItem;
    wxMenuItem* m_loadItem;
    wxMenuItem* m_saveItem;
    SrcModHistoryFileCommands m_fileCommands;
    // Counts the conversions started (and the GUI thread's frees); posted work carries the
    // count of its call and is dropped when it is no longer the current one.
    std::atomic<unsigned> m_run;

    wxDECLARE_EVENT_TABLE();
};
