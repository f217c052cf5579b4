#pragma once
#include <functional>
#include <vector>

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "SrcConversionLauncher.h"
#include "SrcMainFrameDisplay.h"
#include "SrcModHistoryRunReport.h"
#include "SrcRecentConfigurations.h"
#include "SrcWorkspace.h"

class SrcConversionBase;
class SrcModHistoryLink;
struct SrcProgressInput;
class wxCheckBox;
class wxGauge;
class wxMenuBar;
class wxMenuItem;
class wxStaticText;
class wxThreadEvent;

// The main window: shows its model (SrcWorkspace: the three mode configurations, the super
// batch and their flags), runs conversions through a launcher, and owns the log window (a child
// frame). Built around the resources "KorvaneMainMenu" and "KorvanePanel". GUI thread. Its code
// is split by concern: construction and the update-UI pass (SrcMainFrame.cpp), files, the recent
// list and the editors (SrcMainFrameFiles.cpp), run control (SrcMainFrameRun.cpp).
//
// Handlers change the model or the frame's run state and then run the update-UI pass
// (UpdateWindowUI()), the only place that enables, disables and labels the frame's controls
// (SrcMainFrameDisplay).
class SrcMainFrame : public wxFrame
{
public:
    enum
    {
        PROGRESS_TIMER_ID = 6000,
        // Bound up to one past the recent list; that id is ignored.
        LAST_RECENT_MENU_ID = SrcRecentConfigurations::FIRST_MENU_ID + SrcRecentConfigurations::COUNT,
    };

    // Builds the frame (not shown) at position with its log window (shown), the three
    // configurations filled from their templates, mode P2P. The client size follows the panel,
    // not size; a place stored under "main" moves the frame.
    SrcMainFrame(const wxString& title, const wxPoint& position, const wxSize& size);
    ~SrcMainFrame() override;

    // False when a resource or control the frame needs is missing (each is logged): such a frame
    // must not be shown; destroy it.
    bool IsComplete() const { return m_complete; }

    // Loads one .src file into the mode that accepts it, selects that mode and puts the file at
    // the head of the recent list. False, with an error line, when no mode accepts it; nothing
    // changes then.
    bool LoadConfigurationFile(const wxFileName& file);
    // Selects the mode, re-checks its configuration quietly and runs the update-UI pass.
    void SetMode(SrcConversionMode m);

    // What the update-UI pass shows for the frame as it is now.
    SrcMainFrameState DisplayState() const;

    // Runs the selected mode's configuration, or the super batch's current entry while the
    // super-batch box is ticked: checks it, asks about overwrites and collisions, creates its
    // conversion and starts the thread. False, the frame idle, when nothing was started.
    bool StartConversion();
    // Asks about a running conversion and about every unsaved configuration; true when the
    // frame may go now.
    bool ConfirmExit();

    // The recent list (SrcRecentConfigurations) in the File menu's submenu ID_MENU_RECENT.
    void UpdateRecentMenu();
    void AddRecentConfiguration(const wxString& path);

    // Adds dropped files to the mode's configuration (the first file's extension picks D2P or
    // P2P) and then opens the editor; refused with a note while a conversion exists or an editor
    // is open.
    void OnDropFiles(const wxArrayString& files);

    void OnClose(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnFileOpen(wxCommandEvent& event);
    void OnFileSave(wxCommandEvent& event);
    void OnFileSaveAs(wxCommandEvent& event);
    void OnLoadBlankConfiguration(wxCommandEvent& event);
    void OnSetMode(wxCommandEvent& event);
    void OnSuperBatchCheck(wxCommandEvent& event);
    void OnRecent(wxCommandEvent& event);
    void OnEditConfiguration(wxCommandEvent& event);
    void OnPreferences(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnSignalGenerator(wxCommandEvent& event);
    void OnViewLog(wxCommandEvent& event);
    void OnViewHistory(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnConvert(wxCommandEvent& event);
    void OnAbort(wxCommandEvent& event);
    void OnJobDone(wxThreadEvent& event);
    void OnAllJobsDone(wxThreadEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnUpdateUI(wxUpdateUIEvent& event);

    // Asks for a .src path in a modal dialog (save: one that asks before overwriting what was
    // typed); false on Cancel. Tests put their own in place of the file dialog.
    typedef std::function<bool(wxWindow* parent, bool save, const wxString& title, const wxString& folder,
                               wxString* path)>
        FileChooser;
    static FileChooser& ConfigurationFileChooser();
    // Opens the manual in the desktop's viewer for its type, never through a shell; false when
    // that fails. Tests put their own in place.
    typedef std::function<bool(const wxString& path)> ManualLauncher;
    static ManualLauncher& ManualViewer();

    // The model the frame shows: configurations, super batch, mode and flags.
    SrcWorkspace& Workspace() { return m_workspace; }
    const SrcWorkspace& Workspace() const { return m_workspace; }
    // The launcher holding the run; tests put a conversion of their own in place through it.
    SrcConversionLauncher& Launcher() { return m_launcher; }
    // The running conversion; null when idle.
    SrcConversionBase* Conversion() const { return m_launcher.GetConversion(); }

    // What the frame keeps of a run: whether an abort was confirmed and a close waits for its end,
    // the job clock (pauses left out) and its timer.
    bool IsAbortRequested() const { return m_abortRequested; }
    void SetAbortRequested(bool requested) { m_abortRequested = requested; }
    bool IsCloseRequested() const { return m_closeRequested; }
    const wxDateTime& JobStartTime() const { return m_jobStartTime; }
    wxLongLong PausedMs() const { return m_pausedTime; }
    bool IsProgressTimerRunning() const { return m_progressTimer.IsRunning(); }
    // A modal editor is open (set while one is shown).
    bool IsEditorOpen() const { return m_editorOpen; }
    void SetEditorOpen(bool open) { m_editorOpen = open; }
    SrcModHistoryLink* HistoryWindow() const { return m_historyWindow; }
    void SetHistoryWindow(SrcModHistoryLink* window) { m_historyWindow = window; }

    // The controls the frame found in its resources; null when missing.
    wxCheckBox* SuperBatchCheck() const { return m_superBatchCheck; }
    wxGauge* ProgressGauge() const { return m_progressGauge; }
    wxStaticText* ElapsedTimeLabel() const { return m_elapsedTimeLabel; }
    wxStaticText* RemainingTimeLabel() const { return m_remainingTimeLabel; }
    wxStaticText* SpeedLabel() const { return m_speedLabel; }
    wxStaticText* DataProcessedLabel() const { return m_dataProcessedLabel; }
    wxStaticText* DataRemainingLabel() const { return m_dataRemainingLabel; }
    wxMenuBar* LoadedMenuBar() const { return m_menuBar; }

private:
    // Asks the chooser; on OK stores the folder it ended in under /LastDirs/ConfFile.
    bool ChooseConfigurationFile(bool save, wxString* path);
    // Writes mode m's configuration to path (empty: its own file) and reports a failure.
    bool SaveConfiguration(int m, const wxString& path, const wxString& shownPath);
    // Saves mode m's configuration to its own file, or (askPath, or it has none) to one the
    // chooser gives.
    void SaveMode(int m, bool askPath);
    // The control the update-UI pass addresses, or null; construction has logged a missing one.
    wxWindow* PanelControl(const char* id) const;
    wxMenuItem* MenuItem(const char* id) const;
    // Logs every control and menu item the pass addresses that the resources lack.
    bool CheckPassControls(wxWindow* panel);
    // Stops and joins the worker of every open signal generator, whose file is then closed:
    // nothing of the frame may go while one still writes to the log's streams.
    void StopSignalGenerators();
    // The job's time so far, every pause (a running one too) left out.
    wxLongLong JobElapsedMs() const;
    // The status-bar texts, gauge and labels of the progress display for in.
    void ShowProgress(const SrcProgressInput& in);
    // Stops the confirmed run; its end is handled as every run's end.
    void AbortRun();
    // The running conversion's counters, taken under its lock, with the run's own figures.
    SrcProgressInput RunningProgress() const;
    // The elapsed time of the job and the super batch's state, which the frame keeps.
    void AddRunFigures(SrcProgressInput& in) const;

    // The super-batch box is ticked.
    bool SuperBatchTicked() const;

    SrcWorkspace m_workspace;
    SrcConversionLauncher m_launcher;
    wxTimer m_progressTimer;
    wxDateTime m_jobStartTime;
    wxLongLong m_pausedTime = 0; // milliseconds
    wxDateTime m_pauseStartTime;
    SrcModHistoryLink* m_historyWindow = nullptr;                   // a child window, made when first needed
    SrcModHistoryRunReport m_historyReport{&m_historyWindow, this}; // of the run started last
    bool m_closeRequested = false;
    bool m_abortRequested = false;
    int m_abortJob = 0;           // the job in progress when the abort was confirmed
    std::vector<bool> m_jobsDone; // by job, of the running run: reported done
    // Counts the runs started, so an answer to a question asked about one run never reaches the next.
    unsigned long m_runSerial = 0;
    wxCheckBox* m_superBatchCheck = nullptr;
    wxStaticText* m_elapsedTimeLabel = nullptr;
    wxStaticText* m_remainingTimeLabel = nullptr;
    wxStaticText* m_speedLabel = nullptr;
    wxStaticText* m_dataProcessedLabel = nullptr;
    wxStaticText* m_dataRemainingLabel = nullptr;
    wxGauge* m_progressGauge = nullptr;
    wxMenuBar* m_menuBar = nullptr;
    bool m_editorOpen = false;
    int m_finalShownJob = -1; // the job whose final figures the display shows, or -1
    bool m_complete = true;
    wxMenuItem* m_recentItems[SrcRecentConfigurations::COUNT] = {};

    wxDECLARE_EVENT_TABLE();
};
