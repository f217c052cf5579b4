#pragma once
#include <functional>

#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConfigurationSuperBatch.h"
#include "SrcConversionLauncher.h"
#include "SrcMainFrameDisplay.h"
#include "SrcRecentConfigurations.h"

class SrcConversionBase;
class SrcModulationHistoryLink;
struct SrcProgressInput;
class wxCheckBox;
class wxGauge;
class wxMenuBar;
class wxMenuItem;
class wxStaticText;
class wxThreadEvent;

// The main window: owns the three mode configurations and the super batch, and the log window
// (a child frame). Built around the resources "KorvaneMainMenu" and "KorvanePanel". GUI thread.
//
// Handlers change the frame's fields and then run the update-UI pass (UpdateWindowUI()), the
// only place that enables, disables and labels the frame's controls (SrcMainFrameDisplay).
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
    bool IsComplete() const { return complete; }

    // Loads one .src file into the mode that accepts it, selects that mode and puts the file at
    // the head of the recent list. False, with an error line, when no mode accepts it; nothing
    // changes then.
    bool LoadConfigurationFile(const wxFileName& file);
    // Selects the mode, re-checks its configuration quietly and runs the update-UI pass.
    void SetMode(ConversionMode m);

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
    // Whether an edited P2D copy differs: the base part and inputs, then each P2D setting.
    static bool P2DDiffers(const SrcConfigurationP2D& a, const SrcConfigurationP2D& b);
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

    ConversionMode mode = P2P;
    bool configValid[3] = {false, false, false};
    bool configModified[3] = {false, false, false};
    SrcConfiguration* configurations[3] = {nullptr, nullptr, nullptr};
    SrcConfigurationP2P configP2P;
    SrcConfigurationP2D configP2D;
    SrcConfigurationD2P configD2P;
    SrcConfigurationSuperBatch superBatch;
    SrcConversionLauncher launcher;
    // The running conversion; null when idle.
    SrcConversionBase* conversion() const { return launcher.GetConversion(); }
    wxTimer progressTimer;
    wxDateTime jobStartTime;
    wxLongLong pausedTime = 0; // milliseconds
    wxDateTime pauseStartTime;
    SrcModulationHistoryLink* historyWindow = nullptr; // a child window, made when first needed
    bool closeRequested = false;
    bool abortRequested = false;
    // Counts the runs started, so an answer to a question asked about one run never reaches the next.
    unsigned long runSerial = 0;
    wxCheckBox* superBatchCheck = nullptr;
    wxStaticText* elapsedTimeLabel = nullptr;
    wxStaticText* remainingTimeLabel = nullptr;
    wxStaticText* speedLabel = nullptr;
    wxStaticText* dataProcessedLabel = nullptr;
    wxStaticText* dataRemainingLabel = nullptr;
    wxGauge* progressGauge = nullptr;
    wxMenuBar* menuBar = nullptr;
    bool editorOpen = false;

private:
    // Asks the chooser; on OK stores the folder it ended in under /LastDirs/ConfFile.
    bool ChooseConfigurationFile(bool save, wxString* path);
    // Writes the mode's configuration to path (empty: its own file) and reports a failure.
    bool SaveConfiguration(const wxString& path, const wxString& shownPath);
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
    // The running conversion's counters, taken under its lock, with the run's own figures.
    SrcProgressInput RunningProgress() const;
    // The elapsed time of the job and the super batch's state, which the frame keeps.
    void AddRunFigures(SrcProgressInput& in) const;

    int finalShownJob = -1; // the job whose final figures the display shows, or -1

    bool complete = true;
    wxMenuItem* recentItems[SrcRecentConfigurations::COUNT] = {};

    wxDECLARE_EVENT_TABLE();
};

// The per-mode templates: the .src file named under key is loaded into configuration, which then
// has no file of its own. No or an empty key: nothing. A file that does not load is logged, its
// key emptied, and configuration keeps its defaults.
void LoadTemplateP2P(SrcConfigurationP2P& configuration, const wxString& key);
void LoadTemplateP2D(SrcConfigurationP2D& configuration, const wxString& key);
void LoadTemplateD2P(SrcConfigurationD2P& configuration, const wxString& key);
