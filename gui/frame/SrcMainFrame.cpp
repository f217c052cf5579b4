#include "SrcMainFrame.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "SrcAboutDlg.h"
#include "SrcConversionBase.h"
#include "SrcConversionLauncher.h"
#include "SrcFileDropTarget.h"
#include "SrcFrameLog.h"
#include "SrcLogMessage.h"
#include "SrcModHistoryLink.h"
#include "SrcPreferences.h"
#include "SrcPreferencesDlg.h"
#include "SrcProgramIcons.h"
#include "SrcProgressDisplay.h"
#include "SrcSigGen.h"
#include "SrcUserDataDir.h"
#include "SrcWindowPosition.h"
#include "SrcXrc.h"

// clang-format off
wxBEGIN_EVENT_TABLE(SrcMainFrame, wxFrame)
    EVT_CLOSE(SrcMainFrame::OnClose)
    EVT_MENU(XRCID("ID_FILE_OPEN"), SrcMainFrame::OnFileOpen)
    EVT_MENU(XRCID("ID_FILE_SAVE"), SrcMainFrame::OnFileSave)
    EVT_MENU(XRCID("ID_FILE_SAVE_AS"), SrcMainFrame::OnFileSaveAs)
    EVT_MENU(XRCID("wxID_EXIT"), SrcMainFrame::OnExit)
    EVT_MENU(XRCID("ID_MENU_LOAD_BLANK_CONF"), SrcMainFrame::OnLoadBlankConfiguration)
    EVT_MENU(XRCID("ID_EDIT_CONFIG"), SrcMainFrame::OnEditConfiguration)
    EVT_MENU(XRCID("ID_EDIT_PREFS"), SrcMainFrame::OnPreferences)
    EVT_MENU(XRCID("ID_SET_P2P"), SrcMainFrame::OnSetMode)
    EVT_MENU(XRCID("ID_SET_P2D"), SrcMainFrame::OnSetMode)
    EVT_MENU(XRCID("ID_SET_D2P"), SrcMainFrame::OnSetMode)
    EVT_MENU(XRCID("ID_VIEW_HIST"), SrcMainFrame::OnViewHistory)
    EVT_MENU(XRCID("ID_VIEW_LOG"), SrcMainFrame::OnViewLog)
    EVT_MENU(XRCID("ID_PROC_CONV"), SrcMainFrame::OnConvert)
    EVT_MENU(XRCID("ID_PROC_PAUSE"), SrcMainFrame::OnConvert)
    EVT_MENU(XRCID("ID_PROC_ABORT"), SrcMainFrame::OnAbort)
    EVT_MENU(XRCID("ID_TOOLS_SIGGEN"), SrcMainFrame::OnSignalGenerator)
    EVT_MENU(wxID_HELP, SrcMainFrame::OnHelp)
    EVT_MENU(XRCID("wxID_HELP"), SrcMainFrame::OnHelp)
    EVT_MENU(wxID_ABOUT, SrcMainFrame::OnAbout)
    EVT_MENU(XRCID("wxID_ABOUT"), SrcMainFrame::OnAbout)
    EVT_BUTTON(XRCID("ID_BUTTON_EDITCONFIG"), SrcMainFrame::OnEditConfiguration)
    EVT_BUTTON(XRCID("ID_BUTTON_CONVERT"), SrcMainFrame::OnConvert)
    EVT_BUTTON(XRCID("ID_BUTTON_ABORT"), SrcMainFrame::OnAbort)
    EVT_RADIOBUTTON(XRCID("ID_RADIO_P2P"), SrcMainFrame::OnSetMode)
    EVT_RADIOBUTTON(XRCID("ID_RADIO_P2D"), SrcMainFrame::OnSetMode)
    EVT_RADIOBUTTON(XRCID("ID_RADIO_D2P"), SrcMainFrame::OnSetMode)
    EVT_CHECKBOX(XRCID("ID_CHECK_SUPER_BATCH"), SrcMainFrame::OnSuperBatchCheck)
    wx__DECLARE_EVT1(SrcEvtAllJobsDone, wxID_ANY, wxThreadEventHandler(SrcMainFrame::OnAllJobsDone))
    wx__DECLARE_EVT1(SrcEvtJobDone, wxID_ANY, wxThreadEventHandler(SrcMainFrame::OnJobDone))
    EVT_TIMER(SrcMainFrame::PROGRESS_TIMER_ID, SrcMainFrame::OnTimer)
    // A button with a standard OK or Cancel id anywhere in the panel ends the program.
    EVT_BUTTON(wxID_OK, SrcMainFrame::OnExit)
    EVT_BUTTON(wxID_CANCEL, SrcMainFrame::OnExit)
    EVT_MENU_RANGE(SrcRecentConfigurations::FIRST_MENU_ID, SrcMainFrame::LAST_RECENT_MENU_ID, SrcMainFrame::OnRecent)
    EVT_UPDATE_UI(XRCID("KorvanePanel"), SrcMainFrame::OnUpdateUI)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
const char* const PANEL = "KorvanePanel";
const char* const MENU = "KorvaneMainMenu";
const char* const CONF_WILDCARD = "Korvane Configurations (*.src)|*.src;";

// The buttons and radio buttons of the panel and the menu items that the update-UI pass sets.
const char* const PASS_BUTTONS[] = {"ID_BUTTON_EDITCONFIG", "ID_BUTTON_CONVERT", "ID_BUTTON_ABORT"};
const char* const PASS_RADIOS[] = {"ID_RADIO_P2P", "ID_RADIO_P2D", "ID_RADIO_D2P"};
const char* const PASS_MODE_ITEMS[] = {"ID_SET_P2P", "ID_SET_P2D", "ID_SET_D2P"};
const char* const PASS_MENU_ITEMS[] = {"ID_PROC_CONV",   "ID_PROC_PAUSE", "ID_PROC_ABORT",
                                       "ID_EDIT_CONFIG", "ID_FILE_OPEN",  "ID_MENU_RECENT"};

// A command whose window is built by a later part of the program: the user learns why nothing
// opens.
void LogNotAvailable(const wxString& what)
{
    SrcLogMessage(what + " is not available in this build.", SRC_LOG_WARNING);
}
} // namespace
SrcMainFrame::FileChooser& SrcMainFrame::ConfigurationFileChooser()
{
    static FileChooser chooser =
        [](wxWindow* parent, bool save, const wxString& title, const wxString& folder, wxString* path)
    {
        wxFileDialog dialog(parent, title, folder, wxEmptyString, CONF_WILDCARD,
                            save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        *path = dialog.GetPath();
        return true;
    };
    return chooser;
}

SrcMainFrame::ManualLauncher& SrcMainFrame::ManualViewer()
{
    static ManualLauncher launcher = [](const wxString& path) { return wxLaunchDefaultApplication(path); };
    return launcher;
}

SrcMainFrame::SrcMainFrame(const wxString& title, const wxPoint& position, const wxSize& size)
    // No resize border and no maximise box: the frame's size follows its panel.
    : wxFrame(nullptr, wxID_ANY, title, position, size,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN)
{
    const wxString dataDir = SrcUserDataDir();
    if (!wxDirExists(dataDir) && !wxFileName::Mkdir(dataDir, 0700, wxPATH_MKDIR_FULL))
        wxMessageBox("Error creating user data directory \"" + dataDir + "\"", "Error", wxOK | wxICON_ERROR);
    SetId(wxXmlResource::GetXRCID(PANEL));

    // A reason too long for field 0 ends in an ellipsis, and its tip shows the whole of it.
    CreateStatusBar(2, wxSTB_SIZEGRIP | wxSTB_ELLIPSIZE_END | wxSTB_SHOW_TIPS | wxFULL_REPAINT_ON_RESIZE);
    const int widths[] = {-3, -1};
    SetStatusWidths(2, widths);
    SetStatusText("Welcome.", 0);

    m_menuBar = SrcXrc::LoadMenuBar(this, MENU);
    if (m_menuBar)
        SetMenuBar(m_menuBar);
    wxPanel* panel = SrcXrc::LoadPanel(this, PANEL);
    m_complete = m_menuBar && panel;
    SetIcons(SrcProgramIcons());
    if (panel)
    {
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        SetSizer(sizer);
        SetClientSize(panel->GetBestSize());
    }
    SrcRestoreWindowPosition(this, "main", false);

    // Looked up before the log window exists, so what is missing is reported on the console.
    m_superBatchCheck = SrcXrc::Find<wxCheckBox>(panel, "ID_CHECK_SUPER_BATCH", PANEL);
    m_elapsedTimeLabel = SrcXrc::Find<wxStaticText>(panel, "ID_TEXT_ELAPSED_TIME", PANEL);
    m_remainingTimeLabel = SrcXrc::Find<wxStaticText>(panel, "ID_TEXT_REMAINING_TIME", PANEL);
    m_speedLabel = SrcXrc::Find<wxStaticText>(panel, "ID_TEXT_CONV_SPEED", PANEL);
    m_dataProcessedLabel = SrcXrc::Find<wxStaticText>(panel, "ID_TEXT_DATA_PROCESSED", PANEL);
    m_dataRemainingLabel = SrcXrc::Find<wxStaticText>(panel, "ID_TEXT_DATA_REMAINING", PANEL);
    m_progressGauge = SrcXrc::Find<wxGauge>(panel, "ID_GAUGE_PROGRESS", PANEL);
    m_complete = CheckPassControls(panel) && m_complete && m_superBatchCheck && m_elapsedTimeLabel &&
                 m_remainingTimeLabel && m_speedLabel && m_dataProcessedLabel && m_dataRemainingLabel &&
                 m_progressGauge;
    if (m_progressGauge)
        m_progressGauge->SetRange(SrcProgressFigures::GAUGE_RANGE);

    if (m_complete)
    {
        SrcFrameLog* log = new SrcFrameLog;
        m_complete = log->Create(this);
        if (m_complete)
            log->Show();
    }

    // The log window exists now: what the templates report shows there.
    m_workspace.LoadTemplates();
    UpdateRecentMenu();
    SetDropTarget(new SrcFileDropTarget(this));

    m_progressTimer.SetOwner(this, PROGRESS_TIMER_ID);
    SetMode(SRC_MODE_P2P);

    // Update-UI events go only to windows that ask for them, at most every 200 ms.
    wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_UI_UPDATES);
    wxUpdateUIEvent::SetUpdateInterval(200);
    UpdateWindowUI();
}

SrcMainFrame::~SrcMainFrame()
{
    // The children go oldest first, the log window and its stream redirections before any
    // generator that writes to those streams.
    StopSignalGenerators();
    m_progressTimer.Stop();
    // Closing waits for the end of a run; a frame destroyed otherwise still ends its thread
    // before the configurations it reads go.
    if (SrcConversionBase* running = m_launcher.Release())
    {
        running->Stop();
        delete running;
    }
}

void SrcMainFrame::StopSignalGenerators()
{
    for (wxWindow* child : GetChildren())
        if (SrcSigGen* generator = dynamic_cast<SrcSigGen*>(child))
            generator->StopForShutdown();
}

bool SrcMainFrame::CheckPassControls(wxWindow* panel)
{
    bool found = true;
    for (const char* id : PASS_BUTTONS)
        found = SrcXrc::Find<wxButton>(panel, id, PANEL) && found;
    for (const char* id : PASS_RADIOS)
        found = SrcXrc::Find<wxRadioButton>(panel, id, PANEL) && found;
    if (!m_menuBar)
        return false;
    const auto checkItem = [&](const char* id)
    {
        if (MenuItem(id))
            return true;
        SrcXrc::LogMissingControl(id, MENU, "wxMenuItem");
        return false;
    };
    for (const char* id : PASS_MODE_ITEMS)
        found = checkItem(id) && found;
    for (const char* id : PASS_MENU_ITEMS)
        found = checkItem(id) && found;
    wxMenuItem* recent = MenuItem("ID_MENU_RECENT");
    if (recent && !recent->GetSubMenu())
    {
        SrcLogMessage("The resource \"" + wxString(MENU) +
                          "\" has no submenu ID_MENU_RECENT. Please check your "
                          "installation.",
                      SRC_LOG_ERROR);
        found = false;
    }
    return found;
}

wxWindow* SrcMainFrame::PanelControl(const char* id) const
{
    return FindWindow(wxXmlResource::GetXRCID(id));
}

wxMenuItem* SrcMainFrame::MenuItem(const char* id) const
{
    return m_menuBar ? m_menuBar->FindItem(wxXmlResource::GetXRCID(id)) : nullptr;
}

SrcMainFrameState SrcMainFrame::DisplayState() const
{
    SrcMainFrameState s;
    s.conversion = Conversion() != nullptr;
    s.abortRequested = m_abortRequested;
    s.paused = Conversion() && !m_abortRequested && Conversion()->IsPaused();
    s.superBatch = SuperBatchTicked();
    s.mode = m_workspace.GetMode();
    if (const SrcConfiguration* configuration = m_workspace.GetCurrent())
    {
        s.valid = m_workspace.IsValid(s.mode);
        if (configuration->GetFileName().IsOk())
            s.configName = configuration->GetFileName().GetName();
    }
    return s;
}

bool SrcMainFrame::SuperBatchTicked() const
{
    return m_superBatchCheck && m_superBatchCheck->GetValue();
}

void SrcMainFrame::OnUpdateUI(wxUpdateUIEvent&)
{
    const SrcMainFrameDisplay d = SrcMainFrameDisplay::Of(DisplayState());
    // Looked up afresh on every pass; construction has logged whatever is missing.
    const auto enableControl = [this](const char* id, bool enabled)
    {
        if (wxWindow* w = PanelControl(id))
            w->Enable(enabled);
    };
    const auto enableItem = [this](const char* id, bool enabled)
    {
        if (wxMenuItem* item = MenuItem(id))
            item->Enable(enabled);
    };
    enableControl("ID_BUTTON_EDITCONFIG", d.editButton);
    enableControl("ID_BUTTON_CONVERT", d.convertButton);
    if (wxButton* convert = dynamic_cast<wxButton*>(PanelControl("ID_BUTTON_CONVERT")))
        if (convert->GetLabelText() != d.convertLabel)
            convert->SetLabel(d.convertLabel);
    enableControl("ID_BUTTON_ABORT", d.abortButton);
    enableItem("ID_EDIT_CONFIG", d.editMenu);
    enableItem("ID_FILE_OPEN", d.openMenu);
    enableItem("ID_MENU_RECENT", d.recentMenu);
    enableItem("ID_PROC_CONV", d.convertMenu);
    enableItem("ID_PROC_PAUSE", d.pauseMenu);
    enableItem("ID_PROC_ABORT", d.abortMenu);
    if (m_superBatchCheck)
        m_superBatchCheck->Enable(d.superBatchCheck);
    for (const char* id : PASS_RADIOS)
        enableControl(id, d.modeRadios);
    for (const char* id : PASS_MODE_ITEMS)
        enableItem(id, d.modeMenus);

    for (const char* id : PASS_MODE_ITEMS)
        if (wxMenuItem* item = MenuItem(id))
            item->Check(false);
    if (d.selectedMode >= 0)
    {
        wxRadioButton* radio = dynamic_cast<wxRadioButton*>(PanelControl(PASS_RADIOS[d.selectedMode]));
        if (radio && !radio->GetValue())
            radio->SetValue(true);
        if (wxMenuItem* item = MenuItem(PASS_MODE_ITEMS[d.selectedMode]))
            item->Check(true);
    }
    if (GetTitle() != d.title)
        SetTitle(d.title);
}

void SrcMainFrame::OnSuperBatchCheck(wxCommandEvent&)
{
    UpdateWindowUI();
}

void SrcMainFrame::SetMode(SrcConversionMode m)
{
    m_workspace.SetMode(m);
    UpdateWindowUI();
}

void SrcMainFrame::OnSetMode(wxCommandEvent& event)
{
    const char* const ids[] = {"ID_SET_P2P",   "ID_SET_P2D",   "ID_SET_D2P",
                               "ID_RADIO_P2P", "ID_RADIO_P2D", "ID_RADIO_D2P"};
    for (int i = 0; i < 6; ++i)
        if (event.GetId() == wxXmlResource::GetXRCID(ids[i]))
        {
            SetMode(static_cast<SrcConversionMode>(i % 3));
            return;
        }
}

void SrcMainFrame::OnViewLog(wxCommandEvent&)
{
    wxWindow* log = wxWindow::FindWindowByName(SrcFrameLog::NAME, this);
    if (!log)
    {
        SrcLogMessage("The log window can not be found.", SRC_LOG_ERROR);
        return;
    }
    if (log->IsShown())
        log->Hide();
    else
    {
        log->Show();
        log->Raise();
    }
}

void SrcMainFrame::OnViewHistory(wxCommandEvent&)
{
    // A PCM-to-DSD run's history report may have made the window already, into this field.
    if (!m_historyWindow)
    {
        const SrcModHistoryLink::Factory make = SrcModHistoryLink::WindowFactory();
        if (make)
            m_historyWindow = make(this, "Korvane MLH", 50, 50, 600, 200);
    }
    if (!m_historyWindow)
    {
        LogNotAvailable("The modulation level history window");
        return;
    }
    m_historyWindow->Show(true);
}

void SrcMainFrame::OnHelp(wxCommandEvent&)
{
    wxString path;
    SrcThePreferences().Read("/Settings/ManualPdf", &path);
    // An empty path would open nothing, or the working folder.
    const bool exists = !path.empty() && wxFileExists(path);
    if (exists)
    {
        const ManualLauncher& launch = ManualViewer();
        if (launch && launch(path))
            return;
    }
    // The manual is there: what failed is the viewer, and a missing file is not the answer to that.
    const wxString text = exists ? "No application could open the manual \"" + path + "\"."
                                 : "Can not load manual from \"" + path + "\".";
    SrcLogMessage(text, SRC_LOG_ERROR);
    wxMessageBox(text, "Error", wxOK | wxICON_ERROR, this);
}

void SrcMainFrame::OnExit(wxCommandEvent&)
{
    Close(true);
}

bool SrcMainFrame::ConfirmExit()
{
    if (Conversion())
    {
        const int answer = wxMessageBox("A conversion is still running.\nWould you like to abort it?", "Korvane Exit",
                                        wxYES_NO | wxICON_QUESTION, nullptr);
        // The run may have ended while the question was open; then the close simply goes on.
        // Yes is the answer to the abort as well: the run stops and the frame goes at its end.
        if (Conversion())
        {
            m_closeRequested = answer == wxYES;
            if (m_closeRequested && !m_abortRequested)
                AbortRun();
            return false;
        }
    }
    for (int m = SRC_MODE_P2P; m <= SRC_MODE_D2P; ++m)
    {
        if (!m_workspace.IsModified(m))
            continue;
        const int answer = wxMessageBox("The " + m_workspace.GetConfiguration(m)->GetModuleName() +
                                            " configuration is not saved.\nWould you like to save it?",
                                        "Korvane Exit", wxYES_NO | wxCANCEL | wxICON_QUESTION, nullptr);
        if (answer == wxCANCEL)
            return false;
        if (answer != wxYES)
            continue;
        // A failed or cancelled save counts as answered.
        SaveMode(m, false);
        UpdateWindowUI();
    }
    return true;
}

void SrcMainFrame::OnClose(wxCloseEvent& event)
{
    if (wxPendingDelete.Member(this))
        return;
    // Cancel in a save question keeps the frame also on a forced close: going on would drop the
    // configuration unsaved. A close during a run is carried out when the run has ended.
    if (!ConfirmExit() || wxPendingDelete.Member(this))
    {
        if (event.CanVeto())
            event.Veto();
        return;
    }
    if (wxWindow* log = wxWindow::FindWindowByName(SrcFrameLog::NAME, this))
        SrcSaveWindowPosition(log, "log");
    SrcSaveWindowPosition(this, "main");
    StopSignalGenerators();
    Destroy();
}

void SrcMainFrame::OnPreferences(wxCommandEvent&)
{
    // Applies what it stores itself: colours at once, block sizes and templates at their next use.
    SrcPreferencesDlg dialog(this);
    dialog.ShowModal();
}

void SrcMainFrame::OnAbout(wxCommandEvent&)
{
    SrcAboutDlg dialog(this);
    dialog.ShowModal();
}

void SrcMainFrame::OnSignalGenerator(wxCommandEvent&)
{
    // Modeless and on its own: it destroys itself when closed, so each command opens one more.
    (new SrcSigGen(this))->Show();
}
