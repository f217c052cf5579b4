/*
 * Runs the main window: it holds one configuration per conversion mode, lets the user load, edit,
 * save and convert them, and shows the progress of a run. Commands change fields such as mode,
 * configValid and conversion, then UpdateWindowUI leads to OnUpdateUI, which derives buttons,
 * menus and title from DisplayState. StartConversion creates the conversion, whose job-done and
 * all-done events return through the event table; OnAllJobsDone deletes it and may start the next
 * super batch entry or finish a pending close. A non-null conversion means that a run is in
 * progress.
 */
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
#include "SrcConfigurationEditorD2P.h"
#include "SrcConfigurationEditorP2D.h"
#include "SrcConfigurationEditorP2P.h"
#include "SrcConversionBase.h"
#include "SrcConversionP2D.h"
#include "SrcFileDropTarget.h"
#include "SrcFrameLog.h"
#include "SrcLogMessage.h"
#include "SrcModulationHistoryLink.h"
#include "SrcPathNames.h"
#include "SrcPreferences.h"
#include "SrcPreferencesDlg.h"
#include "SrcProgramIcons.h"
#include "SrcProgressDisplay.h"
#include "SrcSigGen.h"
#include "SrcSimpleConversion.h"
#include "SrcSuperBatchEditor.h"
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
    const char* const LAST_DIR_KEY = "/LastDirs/ConfFile";

    // The buttons and radio buttons of the panel and the menu items that the update-UI pass sets.
    const char* const PASS_BUTTONS[] = {"ID_BUTTON_EDITCONFIG", "ID_BUTTON_CONVERT", "ID_BUTTON_ABORT"};
    // OnUpdateUI indexes this array and PASS_MODE_ITEMS with the selected mode, so both must list
    // their ids in the order P2P, P2D, D2P.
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

    // Replaces configuration with the template file whose path is stored under key. No key or an
    // empty path leaves it as it is, without a message. The file is read into a separate object,
    // so a template that fails halfway cannot leave configuration partly changed.
    template <class T> void LoadTemplate(T & configuration, const wxString& key)
    {
        wxString path;
        if (!ThePreferences().Read(key, &path) || path.empty())
            return;
        T loaded;
        if (loaded.LoadFromFile(path) == ConfigNoError)
        {
            configuration = loaded;
            // Save must ask for a file of its own rather than overwrite the template.
            configuration.m_fileName = wxFileName();
            return;
        }
        // Emptying the key makes the next start take the silent return above instead of reporting
        // the same bad template again.
        ThePreferences().Write(key, wxString());
        SrcLogMessage("Invalid template \"" + path + "\". Ignored and removed.", SRC_LOG_ERROR);
    }
} // namespace

void LoadTemplateP2P(SrcConfigurationP2P& configuration, const wxString& key)
{
    LoadTemplate(configuration, key);
}

void LoadTemplateP2D(SrcConfigurationP2D& configuration, const wxString& key)
{
    LoadTemplate(configuration, key);
}

void LoadTemplateD2P(SrcConfigurationD2P& configuration, const wxString& key)
{
    LoadTemplate(configuration, key);
}

// Returns a reference to the stored function, so a caller can assign another one and
// ChooseConfigurationFile will use it from then on. The function returns false on cancel and sets
// path only when a file was chosen.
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
    // Creates the folder with its missing parents, open to the owner alone. A failure is reported
    // but does not stop the start of the program.
    const wxString dataDir = SrcUserDataDir();
    if (!wxDirExists(dataDir) && !wxFileName::Mkdir(dataDir, 0700, wxPATH_MKDIR_FULL))
        wxMessageBox("Error creating user data directory \"" + dataDir + "\"", "Error", wxOK | wxICON_ERROR);
    editorOpen = false;
    // The frame takes the panel's id because the update-UI entry of the event table is bound to
    // that id. UpdateWindowUI on the frame sends an event with the frame's own id, which would
    // otherwise not reach OnUpdateUI.
    SetId(wxXmlResource::GetXRCID(PANEL));

    CreateStatusBar(2, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE);
    // Negative widths are shares of the free space: of 400 free pixels, the job text gets 300 and
    // the percentage 100.
    const int widths[] = {-3, -1};
    SetStatusWidths(2, widths);
    SetStatusText("Welcome.", 0);

    menuBar = SrcXrc::LoadMenuBar(this, MENU);
    if (menuBar)
        SetMenuBar(menuBar);
    wxPanel* panel = SrcXrc::LoadPanel(this, PANEL);
    // complete gathers the outcome of the whole setup: it stays true only if the menu bar, the
    // panel, the controls looked up below and the log window are all there.
    complete = menuBar && panel;
    SetIcons(SrcProgramIcons());
    if (panel)
    {
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(panel, 1, wxEXPAND);
        SetSizer(sizer);
        SetClientSize(panel->GetBestSize());
    }
    RestoreWindowPosition(this, "main", false);

    // Looked up before the log window exists, so what is missing is reported on the console.
    superBatchCheck = SrcXrc::Find<wxCheckBox>(panel, "ID_CHECK_SUPER_BATCH", PANEL);
    elapsedTimeLabel = SrcXrc::Find<wxStaticText>(panel, "ID_TEXT_ELAPSED_TIME", PANEL);
    remainingTimeLabel = SrcXrc::Find<wxStaticText>(panel, "ID_TEXT_REMAINING_TIME", PANEL);
    speedLabel = SrcXrc::Find<wxStaticText>(panel, "ID_TEXT_CONV_SPEED", PANEL);
    dataProcessedLabel = SrcXrc::Find<wxStaticText>(panel, "ID_TEXT_DATA_PROCESSED", PANEL);
    dataRemainingLabel = SrcXrc::Find<wxStaticText>(panel, "ID_TEXT_DATA_REMAINING", PANEL);
    progressGauge = SrcXrc::Find<wxGauge>(panel, "ID_GAUGE_PROGRESS", PANEL);
    // CheckPassControls stands first so that it runs even when complete is already false; after a
    // false operand it would be skipped and its missing controls would go unreported.
    complete = CheckPassControls(panel) && complete && superBatchCheck && elapsedTimeLabel && remainingTimeLabel &&
               speedLabel && dataProcessedLabel && dataRemainingLabel && progressGauge;
    if (progressGauge)
        progressGauge->SetRange(GAUGE_RANGE);

    if (complete)
    {
        SrcFrameLog* log = new SrcFrameLog;
        complete = log->Create(this);
        if (complete)
            log->Show();
    }

    // The array points at the three members, so assigning a new value to configP2P and the others
    // keeps these pointers valid. Code that works on any mode goes through the array; code that
    // needs the concrete type uses the members.
    configurations[P2P] = &configP2P;
    configurations[P2D] = &configP2D;
    configurations[D2P] = &configD2P;
    // The log window exists now: what the templates report shows there.
    LoadTemplateP2P(configP2P, "/Settings/TemplateP2P");
    LoadTemplateP2D(configP2D, "/Settings/TemplateP2D");
    LoadTemplateD2P(configD2P, "/Settings/TemplateD2P");
    UpdateRecentMenu();
    SetDropTarget(new SrcFileDropTarget(this));

    for (int m = P2P; m <= D2P; ++m)
        configValid[m] = configModified[m] = false;
    // Must be set before SetMode below, because its UpdateWindowUI can lead to DisplayState, which
    // tests this pointer and calls through it when it is not null.
    conversion = nullptr;
    progressTimer.SetOwner(this, PROGRESS_TIMER_ID);
    closeRequested = false;
    historyWindow = nullptr;
    SetMode(P2P);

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
    progressTimer.Stop();
    // Closing waits for the end of a run; a frame destroyed otherwise still ends its thread
    // before the configurations it reads go.
    if (conversion)
    {
        conversion->Stop();
        delete conversion;
        conversion = nullptr;
    }
}

// Finds the generators among the frame's children by their type, since no list of them is kept.
// Both OnClose and the destructor call this, the latter for a frame that is destroyed without a
// close.
void SrcMainFrame::StopSignalGenerators()
{
    for (wxWindow* child : GetChildren())
        if (SrcSigGen* generator = dynamic_cast<SrcSigGen*>(child))
            generator->StopForShutdown();
}

// Checks that the controls and menu items set by OnUpdateUI exist. Each lookup is the left operand
// of its &&, so it runs whatever was found before, and one start logs every missing control rather
// than just the first. Without a menu bar the menu items are not checked one by one.
bool SrcMainFrame::CheckPassControls(wxWindow* panel)
{
    bool found = true;
    for (const char* id : PASS_BUTTONS)
        found = SrcXrc::Find<wxButton>(panel, id, PANEL) && found;
    for (const char* id : PASS_RADIOS)
        found = SrcXrc::Find<wxRadioButton>(panel, id, PANEL) && found;
    if (!menuBar)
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
    return menuBar ? menuBar->FindItem(wxXmlResource::GetXRCID(id)) : nullptr;
}

// Collects what the display depends on into a plain value, without touching a control. Once an
// abort is requested the run no longer counts as paused. For a mode outside P2P to D2P, the valid
// flag and the name keep their defaults.
SrcMainFrameState SrcMainFrame::DisplayState() const
{
    SrcMainFrameState s;
    s.conversion = conversion != nullptr;
    s.abortRequested = abortRequested;
    s.paused = conversion && !abortRequested && conversion->IsPaused();
    s.superBatch = superBatchCheck && superBatchCheck->GetValue();
    s.mode = mode;
    if (mode >= P2P && mode <= D2P)
    {
        s.valid = configValid[mode];
        const wxFileName& file = configurations[mode]->m_fileName;
        if (file.IsOk())
            s.configName = file.GetName();
    }
    return s;
}

// Applies the decisions that SrcMainFrameDisplay::Of makes from the state; rules about what is
// enabled when belong there and not here. As this runs repeatedly, the label, the radio button and
// the title are set only when they differ, which avoids needless redrawing.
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
    if (superBatchCheck)
        superBatchCheck->Enable(d.superBatchCheck);
    for (const char* id : PASS_RADIOS)
        enableControl(id, d.modeRadios);
    for (const char* id : PASS_MODE_ITEMS)
        enableItem(id, d.modeMenus);

    // All three marks are cleared first, so a negative selectedMode leaves no mode item checked.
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

// Makes m the current mode and checks its configuration again, so configValid is fresh for the
// mode being shown. The flags of the other modes may be stale until they are selected. A value
// outside P2P to D2P is stored too, which is why other methods test the range before they index
// configurations.
void SrcMainFrame::SetMode(ConversionMode m)
{
    mode = m;
    if (m >= P2P && m <= D2P)
        configValid[m] = configurations[m]->Check(false) == ConfigNoError;
    UpdateWindowUI();
}

void SrcMainFrame::OnSetMode(wxCommandEvent& event)
{
    // Menu ids come first and radio ids second, both in mode order, so the index modulo 3 is the
    // mode: ID_RADIO_P2D is at index 4, and 4 % 3 = 1 gives P2D.
    const char* const ids[] = {"ID_SET_P2P",   "ID_SET_P2D",   "ID_SET_D2P",
                               "ID_RADIO_P2P", "ID_RADIO_P2D", "ID_RADIO_D2P"};
    for (int i = 0; i < 6; ++i)
        if (event.GetId() == wxXmlResource::GetXRCID(ids[i]))
        {
            SetMode(static_cast<ConversionMode>(i % 3));
            return;
        }
}

// Asks for a file, starting in the folder used last, and returns true with path filled when the
// user chose one. A cancel, or an empty chooser function, gives false and leaves the remembered
// folder alone.
bool SrcMainFrame::ChooseConfigurationFile(bool save, wxString* path)
{
    wxString folder;
    ThePreferences().Read(LAST_DIR_KEY, &folder);
    const FileChooser& choose = ConfigurationFileChooser();
    if (!choose || !choose(this, save, save ? "Save Configuration As" : "Load Configuration", folder, path))
        return false;
    // Kept whether loading or saving then succeeds or not.
    ThePreferences().Write(LAST_DIR_KEY, wxFileName(*path).GetPath());
    return true;
}

void SrcMainFrame::OnFileOpen(wxCommandEvent&)
{
    wxString path;
    if (!ChooseConfigurationFile(false, &path))
        return;
    if (LoadConfigurationFile(wxFileName(path)))
    {
        AddRecentConfiguration(path);
        UpdateWindowUI();
    }
}

// Finds the type of a configuration file by trying to load it as P2P, P2D and D2P in turn; the
// first that succeeds decides. For a D2P file the first two attempts fail and m stops at D2P; when
// all three fail, m has gone past D2P and the method returns false.
bool SrcMainFrame::LoadConfigurationFile(const wxFileName& file)
{
    const wxString path = file.GetFullPath();
    SrcConfigurationP2P p2p;
    SrcConfigurationP2D p2d;
    SrcConfigurationD2P d2p;
    // The candidates are local objects, so failed attempts leave the current configurations
    // untouched.
    SrcConfiguration* const candidates[3] = {&p2p, &p2d, &d2p};
    int m = P2P;
    while (m <= D2P && candidates[m]->LoadFromFile(path) != ConfigNoError)
        ++m;
    if (m > D2P)
    {
        SrcLogMessage("Incompatible configuration at \"" + path + "\".", SRC_LOG_ERROR);
        return false;
    }
    SrcLogMessage(candidates[m]->GetModuleName() + " configuration sucessfully loaded from \"" + path + "\".",
                  SRC_LOG_INFO);
    switch (m)
    {
    case P2P: configP2P = p2p; break;
    case P2D: configP2D = p2d; break;
    default: configD2P = d2p; break;
    }
    configModified[m] = false;
    // Comes after the assignment because SetMode checks the configuration that is stored by then;
    // the test of configValid below relies on that result. A file that loads but is not ready for
    // a conversion is kept, with a warning.
    SetMode(static_cast<ConversionMode>(m));
    if (!configValid[m])
        SrcLogMessage("Configuration doesn't seem to be valid for a conversion. Please review it in the configuration "
                      "editor.",
                      SRC_LOG_WARNING);
    AddRecentConfiguration(path);
    return true;
}

// Saves the configuration of the current mode and clears its modified flag on success. An empty
// path, as OnFileSave passes it, means the file the configuration already has; shownPath serves
// just for the error text. A failure is logged and shown, and the modified flag stays set, so
// closing will ask again.
bool SrcMainFrame::SaveConfiguration(const wxString& path, const wxString& shownPath)
{
    SrcConfiguration* configuration = configurations[mode];
    // The writer replaces the file in one step: a failed save leaves what was there intact.
    const int code = configuration->SaveToFile(path);
    if (code == ConfigNoError)
    {
        configModified[mode] = false;
        return true;
    }
    const wxString text =
        "Saving configuration to \"" + shownPath + "\" failed with \"" + configuration->GetErrorText(code) + "\"";
    SrcLogMessage(text, SRC_LOG_ERROR);
    wxMessageBox(text, "Error", wxOK | wxICON_ERROR);
    return false;
}

void SrcMainFrame::OnFileSave(wxCommandEvent&)
{
    if (mode < P2P || mode > D2P)
        return;
    // A configuration without a file name, such as one taken from a template, goes through the
    // file dialog instead.
    if (!configurations[mode]->m_fileName.IsOk())
    {
        wxCommandEvent none;
        OnFileSaveAs(none);
        return;
    }
    if (SaveConfiguration(wxString(), configurations[mode]->m_fileName.GetFullPath()))
        UpdateWindowUI();
}

void SrcMainFrame::OnFileSaveAs(wxCommandEvent&)
{
    if (mode < P2P || mode > D2P)
        return;
    wxString chosen;
    if (!ChooseConfigurationFile(true, &chosen))
        return;
    wxString path = chosen;
    // The extension can change the name: if "mix" was typed and becomes "mix.src", the dialog's
    // overwrite question was about "mix", and "mix.src" may exist as well.
    ForceExtension(path, "src");
    path = wxFileName(path).GetFullPath();
    // The dialog asked about the name as typed; the name that is written gets its own question.
    if (path != wxFileName(chosen).GetFullPath() && wxFileExists(path) &&
        wxMessageBox("The file \"" + path + "\" already exists.\nWould you like to replace it?", "Warning",
                     wxYES_NO | wxICON_WARNING, this) != wxYES)
        return;
    if (SaveConfiguration(path, path))
    {
        AddRecentConfiguration(path);
        UpdateWindowUI();
    }
}

void SrcMainFrame::OnLoadBlankConfiguration(wxCommandEvent&)
{
    // The configuration that a conversion runs must not change under it.
    if (conversion)
        return;
    switch (mode)
    {
    case P2P: configP2P = SrcConfigurationP2P(); break;
    case P2D: configP2D = SrcConfigurationP2D(); break;
    case D2P: configD2P = SrcConfigurationD2P(); break;
    default: return;
    }
    SrcLogMessage(configurations[mode]->GetModuleName() + " configuration flushed.", SRC_LOG_INFO);
    configModified[mode] = false;
    // Set without a Check, so Convert has no valid configuration to offer until the user edits or
    // loads one, or the mode is selected again.
    configValid[mode] = false;
    UpdateWindowUI();
}

// Rebuilds the submenu from the stored list. The old items are destroyed and their pointers
// cleared first, so that no pointer to a destroyed item stays behind in a slot that is now empty.
void SrcMainFrame::UpdateRecentMenu()
{
    wxMenuItem* holder = MenuItem("ID_MENU_RECENT");
    wxMenu* submenu = holder ? holder->GetSubMenu() : nullptr;
    if (!submenu)
        return;
    for (wxMenuItem*& item : recentItems)
    {
        if (item)
            submenu->Destroy(item);
        item = nullptr;
    }
    for (int i = 0; i < SrcRecentConfigurations::COUNT; ++i)
    {
        const wxString path = SrcRecentConfigurations::Get(i);
        if (!path.empty())
            recentItems[i] = submenu->Append(SrcRecentConfigurations::FIRST_MENU_ID + i,
                                             SrcRecentConfigurations::MenuLabel(path), path);
    }
}

void SrcMainFrame::AddRecentConfiguration(const wxString& path)
{
    if (SrcRecentConfigurations::Add(path))
        UpdateRecentMenu();
}

void SrcMainFrame::OnRecent(wxCommandEvent& event)
{
    // Reverses the numbering of UpdateRecentMenu: the item at FIRST_MENU_ID + 2 is entry 2. The
    // event table may cover a wider range of ids, hence the test.
    const int index = event.GetId() - SrcRecentConfigurations::FIRST_MENU_ID;
    if (index < 0 || index >= SrcRecentConfigurations::COUNT)
        return;
    LoadConfigurationFile(wxFileName(SrcRecentConfigurations::Get(index)));
}

// Adds dropped files to the configuration of a fitting mode and opens its editor. Drops are
// refused while a run reads the configuration or an editor works on a copy of it, whose
// confirmation would replace the inputs added here.
void SrcMainFrame::OnDropFiles(const wxArrayString& files)
{
    if (conversion)
    {
        wxMessageBox("Drag and Drop is not allowed when a conversion is running.", "Note", wxOK, this);
        return;
    }
    if (editorOpen)
    {
        wxMessageBox("Drag and Drop works only when all configuration editors are closed.", "Note", wxOK, this);
        return;
    }
    if (files.empty())
        return;
    // The first file alone decides the mode. "take.DFF" switches P2P or P2D to D2P; "take.wav"
    // switches D2P to P2P but leaves P2D as it is, since both P2P and P2D take PCM input.
    const bool dsd = wxFileName(files[0]).GetExt().Lower() == "dff";
    if (dsd && mode != D2P)
        SetMode(D2P);
    else if (!dsd && mode == D2P)
        SetMode(P2P);
    // Smart: a multi-mono partner beside the file comes with it. Files that cannot be probed
    // stay out; the configuration logs them.
    std::vector<wxFileName> names;
    for (const wxString& f : files)
        names.push_back(wxFileName(f));
    switch (mode)
    {
    case P2P: configP2P.AddInputFiles(names, true); break;
    case P2D: configP2D.AddInputFiles(names, true); break;
    case D2P: configD2P.AddInputFiles(names, true); break;
    }
    if (mode < P2P || mode > D2P)
        return;
    // Set even if none of the files was accepted, so closing then offers to save. The validity is
    // checked here because SetMode, if it ran at all, ran before the files were added.
    configModified[mode] = true;
    configValid[mode] = configurations[mode]->Check(false) == ConfigNoError;
    // Queued: the editor opens once the drop has ended, so the user sees the new inputs.
    wxQueueEvent(this, new wxCommandEvent(wxEVT_BUTTON, wxXmlResource::GetXRCID("ID_BUTTON_EDITCONFIG")));
}

// Shows the log window, or hides it when it is visible. It is found by its name among the frame's
// descendants, so it must keep that name and stay below the frame.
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
    // A PCM-to-DSD conversion may have made the window already, through this field's address.
    if (!historyWindow)
    {
        // The factory can be empty, and it may also return null; in both cases historyWindow stays
        // null and the user is told below that the window is not available.
        const SrcModulationHistoryLink::Factory make = SrcModulationHistoryLink::WindowFactory();
        if (make)
            historyWindow = make(this, "Korvane MLH", 50, 50, 600, 200);
    }
    if (!historyWindow)
    {
        LogNotAvailable("The modulation level history window");
        return;
    }
    historyWindow->Show(true);
}

void SrcMainFrame::OnHelp(wxCommandEvent&)
{
    wxString path;
    ThePreferences().Read("/Settings/ManualPdf", &path);
    // An empty path would open nothing, or the working folder.
    const bool exists = !path.empty() && wxFileExists(path);
    if (exists)
    {
        // An empty launcher counts as one that failed, so the message then speaks of the
        // application and not of a missing file.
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

// Returns true when the frame may close now. During a run it returns false in any case, and a wish
// to close is remembered in closeRequested, which OnAllJobsDone carries out. With no run left, it
// asks about each modified configuration in turn; Cancel stops the close, while No goes on without
// saving.
bool SrcMainFrame::ConfirmExit()
{
    if (conversion)
    {
        const int answer = wxMessageBox("A conversion is still running.\nWould you like to abort it?", "Korvane Exit",
                                        wxYES_NO | wxICON_QUESTION, nullptr);
        // The run may have ended while the question was open; then the close simply goes on.
        if (conversion)
        {
            if (answer == wxYES)
            {
                // Set before the abort question opens, because events are still handled while it
                // is shown: if the run ends in that time, OnAllJobsDone must already see the wish
                // to close, or it would start the next super batch entry.
                closeRequested = true;
                // runSerial tells this run from a later one. The flag is taken back only if the
                // same run is still going without an abort.
                const unsigned long asked = runSerial;
                wxCommandEvent none;
                OnAbort(none);
                // Declined in the abort question: the run goes on and no close stays pending.
                if (conversion && runSerial == asked && !abortRequested)
                    closeRequested = false;
            }
            else
                closeRequested = false;
            return false;
        }
    }
    for (int m = P2P; m <= D2P; ++m)
    {
        if (!configModified[m])
            continue;
        const int answer = wxMessageBox("The " + configurations[m]->GetModuleName() +
                                            " configuration is not saved.\nWould you like to save it?",
                                        "Korvane Exit", wxYES_NO | wxCANCEL | wxICON_QUESTION, nullptr);
        if (answer == wxCANCEL)
            return false;
        if (answer != wxYES)
            continue;
        // A failed or cancelled save counts as answered.
        const ConversionMode selected = mode;
        // The save handlers work on the current mode, so it is switched for the call and restored
        // afterwards. The field is set directly because SetMode would also check the configuration
        // and update the window each time.
        mode = static_cast<ConversionMode>(m);
        wxCommandEvent none;
        if (configurations[m]->m_fileName.IsOk())
            OnFileSave(none);
        else
            OnFileSaveAs(none);
        mode = selected;
        UpdateWindowUI();
    }
    return true;
}

void SrcMainFrame::OnClose(wxCloseEvent& event)
{
    // Destroy only queues the frame for deletion, so a second close event can still arrive. The
    // test is repeated after ConfirmExit because a run that ends during its questions may have
    // closed the frame from within.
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
        SaveWindowPosition(log, "log");
    // The positions are saved before Destroy, while the windows still exist and have their final
    // place.
    SaveWindowPosition(this, "main");
    StopSignalGenerators();
    Destroy();
}

void SrcMainFrame::OnEditConfiguration(wxCommandEvent&)
{
    // The editors are modal; a click queued behind the first (after a drop) must not open a second,
    // and one that arrives after a run started must not change what the run reads.
    if (editorOpen || conversion)
        return;
    editorOpen = true;
    if (superBatchCheck && superBatchCheck->GetValue())
    {
        // The super batch is edited on its own and does not touch the flags of the three modes. A
        // cancelled edit leaves superBatch as it was.
        SrcConfigurationSuperBatch edited;
        if (EditSuperBatch(this, superBatch, edited))
            superBatch = edited;
        editorOpen = false;
        return;
    }
    bool confirmed = false, changed = false;
    switch (mode)
    {
    case P2P:
    {
        SrcConfigurationP2P edited;
        confirmed = EditConfiguration(this, configP2P, edited);
        // The editor fills a separate object, so cancelling changes nothing. A confirmed edit
        // without differences does not set the modified flag either, so the user is not asked to
        // save it on exit.
        changed = confirmed && configP2P != edited;
        if (changed)
            configP2P = edited;
        break;
    }
    case P2D:
    {
        SrcConfigurationP2D edited;
        confirmed = EditConfiguration(this, configP2D, edited);
        changed = confirmed && P2DDiffers(configP2D, edited);
        if (changed)
            configP2D = edited;
        break;
    }
    case D2P:
    {
        SrcConfigurationD2P edited;
        confirmed = EditConfiguration(this, configD2P, edited);
        changed = confirmed && configD2P != edited;
        if (changed)
            configD2P = edited;
        break;
    }
    }
    if (confirmed)
    {
        if (changed)
        {
            configModified[mode] = true;
            SrcLogMessage(configurations[mode]->GetModuleName() + " configuration changed.", SRC_LOG_INFO);
        }
        // Checked after each confirmed edit, also one without changes.
        configValid[mode] = configurations[mode]->Check(true) == ConfigNoError;
    }
    UpdateWindowUI();
    editorOpen = false;
}

// Tells whether two P2D configurations differ. A setting added to the P2D configuration must be
// compared here too: if it is the only one edited, OnEditConfiguration would take the result as
// unchanged and drop the edit. The base references make the first comparison use the base class's
// operator.
bool SrcMainFrame::P2DDiffers(const SrcConfigurationP2D& a, const SrcConfigurationP2D& b)
{
    // The base part and the inputs, then every setting the P2D configuration adds.
    const SrcConfigurationBase<SrcInputFileInfoPcm>& baseA = a;
    const SrcConfigurationBase<SrcInputFileInfoPcm>& baseB = b;
    return baseA != baseB || a.m_stabilizer != b.m_stabilizer || a.m_dsdFileType != b.m_dsdFileType ||
           a.m_modulatorType != b.m_modulatorType || a.m_channelMode != b.m_channelMode ||
           a.m_channelStrings != b.m_channelStrings || a.m_dither != b.m_dither || a.m_history != b.m_history ||
           a.m_historyAutoSave != b.m_historyAutoSave || a.m_dsdRate != b.m_dsdRate;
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

namespace
{
// Yes or No in a "Warning" box that lists the lines from the last to the first.
bool ConfirmList(wxWindow* parent, const wxString& head, const wxArrayString& lines)
{
    wxString text = head;
    // The index is unsigned, so it counts from size down to 1 and reads i - 1; a loop testing i >=
    // 0 would never end. The lines "a", "b" are shown as "b", "a".
    for (size_t i = lines.size(); i > 0; --i)
        text += lines[i - 1] + "\n";
    text += "\nContinue?";
    return wxMessageBox(text, "Warning", wxYES_NO | wxICON_WARNING, parent) == wxYES;
}

// Milliseconds in the same scale as wxDateTime::GetValue, so the result can be subtracted from the
// stored start and pause times.
wxLongLong NowMs()
{
    return wxDateTime::UNow().GetValue();
}
} // namespace

// Starts a run of the current super batch entry or of the selected mode, and returns true once its
// thread runs. The checks and questions come first and return false without having changed the run
// state. OnConvert calls this for the user, and OnAllJobsDone calls it again for each further
// super batch entry.
bool SrcMainFrame::StartConversion()
{
    if (conversion)
        return false;
    SrcConfiguration* configuration = nullptr;
    if (superBatchCheck && superBatchCheck->GetValue())
    {
        configuration = superBatch.Current();
        if (!configuration)
        {
            SrcLogMessage("No conversions left in super batch. Done.", SRC_LOG_INFO);
            return false;
        }
        SrcLogMessage("Starting next conversion from super batch...", SRC_LOG_INFO);
    }
    else
    {
        if (mode < P2P || mode > D2P)
            return false;
        SrcLogMessage("Starting conversion...", SRC_LOG_INFO);
        configuration = configurations[mode];
    }

    const int code = configuration->Check(false);
    if (code != ConfigNoError)
    {
        SrcLogMessage("Configuration is not valid (" + configuration->GetErrorText(code) +
                          "). Can not launch conversion.",
                      SRC_LOG_ERROR);
        return false;
    }
    wxArrayString overwrites, collisions;
    configuration->ListTargetConflicts(overwrites, collisions);
    if (!overwrites.empty())
    {
        // The list holds two strings per conflict, of which the second is the file to be
        // overwritten: from four strings, numbers 1 and 3 are shown. The loop condition skips an
        // incomplete pair at the end.
        wxArrayString targets;
        for (size_t i = 0; i + 1 < overwrites.size(); i += 2)
            targets.Add(overwrites[i + 1]);
        if (!ConfirmList(this, "The following files are going to be overwritten:\n\n", targets))
            return false;
    }
    if (!collisions.empty())
    {
        // Collisions come as three strings each, and the first two are shown; six strings give two
        // lines.
        wxArrayString pairs;
        for (size_t i = 0; i + 2 < collisions.size(); i += 3)
            pairs.Add("\"" + collisions[i] + "\" collides with \"" + collisions[i + 1] + "\"");
        if (!ConfirmList(this, "Source file collision:\n\n", pairs))
            return false;
    }

    // The command line's rule for the block size: a value outside the range is replaced, with a
    // warning, rather than failing every job.
    const wxString module = configuration->GetModuleName();
    SrcConversionBase* made = SrcSimpleConversion::NewConversion(this, module, configuration);
    if (!made)
    {
        SrcLogMessage("Unknown configuration. Can not launch conversion.", SRC_LOG_ERROR);
        return false;
    }
    // Gives the conversion the address of the field, so a window it creates is the one that
    // OnViewHistory shows, and a window opened earlier can be used again.
    if (SrcConversionP2D* p2d = dynamic_cast<SrcConversionP2D*>(made))
        p2d->SetHistoryWindowSlot(&historyWindow);
    made->jobDoneSpeed = true;
    // The window times a job from the end of the one before, which jobs side by side do not keep.
    made->sideJobs = 1;
    conversion = made;
    // Gives each run its own number. ConfirmExit and OnAbort compare it after their questions, as
    // a pointer alone cannot tell whether another run has taken the place of the first.
    ++runSerial;

    abortRequested = false;
    closeRequested = false;
    // The timer and the clock are set before the thread starts, so the first job's time includes
    // the start itself; the failure branch below stops the timer again.
    progressTimer.Start(200, wxTIMER_CONTINUOUS);
    jobStartTime = wxDateTime::UNow();
    pausedTime = 0;
    if (progressGauge)
        progressGauge->SetValue(0);

    int result = conversion->Create();
    if (result == SrcThreadResult::Ok)
        result = conversion->Run();
    if (result != SrcThreadResult::Ok)
    {
        // No thread runs, so no end of the run will be reported: back to idle at once.
        SrcLogMessage(wxString::Format("The conversion thread could not be started (%i).", result), SRC_LOG_ERROR);
        progressTimer.Stop();
        delete conversion;
        conversion = nullptr;
        UpdateWindowUI();
        return false;
    }
    // The figures of the run before must not stand for this one until its first tick.
    SrcProgressInput cleared;
    cleared.jobCount = static_cast<uint32_t>(configuration->GetJobCount());
    AddRunFigures(cleared);
    cleared.elapsedMs = 0;
    ShowProgress(cleared);
    // No job of this run has shown its final figures yet. A value left from the run before could
    // equal a job index of this one, and OnTimer would then suppress that job's progress.
    finalShownJob = -1;
    UpdateWindowUI();
    return true;
}

// One command with three uses: it starts a run when there is none, pauses a running one and
// resumes a paused one. After an abort was requested it does nothing, so the ending run cannot be
// paused again.
void SrcMainFrame::OnConvert(wxCommandEvent&)
{
    if (!conversion)
    {
        StartConversion();
        return;
    }
    if (abortRequested)
        return;
    if (!conversion->IsPaused())
    {
        conversion->Pause();
        progressTimer.Stop();
        pauseStartTime = wxDateTime::UNow();
    }
    else
    {
        conversion->Resume();
        progressTimer.Start(200, wxTIMER_CONTINUOUS);
        // Adds the finished pause to the job's total: paused at second 5 and resumed at second 8
        // adds 3000 ms, which JobElapsedMs subtracts. The pause still going on is not in
        // pausedTime; JobElapsedMs handles it separately.
        pausedTime += NowMs() - pauseStartTime.GetValue();
    }
    UpdateWindowUI();
}

// Asks first, then requests the stop. It does not delete the conversion: that is left to
// OnAllJobsDone, so the object stays valid until the end of the run is reported.
void SrcMainFrame::OnAbort(wxCommandEvent&)
{
    if (!conversion)
        return;
    const unsigned long asked = runSerial;
    if (wxMessageBox("Would you like to abort the current conversion?", "Abort", wxYES_NO | wxICON_QUESTION, nullptr) !=
        wxYES)
        return;
    // The run asked about may have ended while the question was open, and the next entry of a
    // super batch begun: that one was not asked about.
    if (!conversion || runSerial != asked)
        return;
    // Set before Resume and Stop, so the display and OnConvert treat the run as ending from here
    // on, whatever IsPaused returns meanwhile.
    abortRequested = true;
    UpdateWindowUI();
    SrcLogMessage("Aborting conversion...", SRC_LOG_INFO);
    if (conversion->IsPaused())
        conversion->Resume();
    conversion->Stop();
    UpdateWindowUI();
}

// Shows the final figures of a finished job and restarts the clock for the next one. The event may
// arrive when the run is already gone, hence the test for null.
void SrcMainFrame::OnJobDone(wxThreadEvent& event)
{
    if (!conversion)
        return;
    const int job = event.GetInt();
    SrcProgressInput in;
    bool ownFigures = false;
    {
        // The counters are shared with the conversion, so they are copied under its mutex; the
        // scope ends before the display is updated and the lock is not held during that.
        wxMutexLocker lock(conversion->progressMutex);
        in.jobCount = conversion->jobCount;
        // One record holds the last finished job. If job 3 has ended before the event of job 2 is
        // handled, the record says 3, the numbers do not match and nothing is shown for job 2.
        const SrcConversionBase::FinishedJob& finished = conversion->finishedJob;
        // The event names its job: the counters may already belong to the next one.
        ownFigures = finished.job == job;
        in.framesPerBlock = finished.framesPerBlock;
        in.blocksDone = finished.blocksDone;
        in.blocksTotal = finished.blocksTotal;
        in.sampleRate = finished.sampleRate;
        in.elapsedMs = finished.elapsedMs;
    }
    if (ownFigures)
    {
        in.jobIndex = static_cast<uint32_t>(job);
        const int64_t elapsedMs = in.elapsedMs;
        AddRunFigures(in);
        // The job's own time: this handler may run late, after the next job has ended too.
        in.elapsedMs = elapsedMs;
        ShowProgress(in);
        // Makes OnTimer keep these figures in view until the counters move on to another job.
        finalShownJob = job;
    }
    jobStartTime = wxDateTime::UNow();
    pausedTime = 0;
    progressTimer.Stop();
    // The engine may pause right after posting this: the next job's clock then starts paused.
    if (!abortRequested && conversion->IsPaused())
        pauseStartTime = jobStartTime;
    else
        progressTimer.Start(200, wxTIMER_CONTINUOUS);
}

// Ends a run in the window: it shows the last figures, deletes the conversion, and then either
// closes the frame or goes on with the super batch.
void SrcMainFrame::OnAllJobsDone(wxThreadEvent&)
{
    progressTimer.Stop();
    if (conversion)
    {
        // A job that ended without its job-done (failed, or nothing written) shows where it stood.
        const SrcProgressInput in = RunningProgress();
        if (in.blocksTotal > 0 && static_cast<int>(in.jobIndex) != finalShownJob)
            ShowProgress(in);
    }
    // The pointer must be null before the code below runs: ConfirmExit would otherwise ask about a
    // running conversion, and StartConversion would refuse to begin the next.
    delete conversion;
    conversion = nullptr;
    SetStatusText("Done.", 0);
    SrcLogMessage("All jobs processed.", SRC_LOG_INFO);
    UpdateWindowUI();
    // Comes before the super batch, so a pending close is not held up by another entry.
    if (closeRequested)
    {
        wxCommandEvent none;
        OnExit(none);
        return;
    }
    if (superBatchCheck && superBatchCheck->GetValue())
    {
        // The finished entry is removed first, so that Current in StartConversion gives the next
        // one. When none is left, StartConversion logs that and returns, which ends the chain.
        superBatch.RemoveCurrent();
        StartConversion();
    }
}

// Time spent on the current job without its pauses. With a start at 1000, now 9000, 2000 ms of
// earlier pauses and a pause going on since 8000, it is 9000 - 1000 - 2000 = 6000, less 1000, so
// 5000 ms. During a pause both parts grow alike and the result stands still.
wxLongLong SrcMainFrame::JobElapsedMs() const
{
    const wxLongLong now = NowMs();
    wxLongLong elapsed = now - jobStartTime.GetValue() - pausedTime;
    if (conversion && !abortRequested && conversion->IsPaused() && pauseStartTime.IsValid())
        elapsed -= now - pauseStartTime.GetValue();
    return elapsed;
}

void SrcMainFrame::OnTimer(wxTimerEvent&)
{
    if (!conversion)
        return;
    // The level history exists for PCM-to-DSD runs alone; it is refreshed before the early return
    // below, so it goes on while the figures of a finished job stay in view.
    if (SrcConversionP2D* p2d = dynamic_cast<SrcConversionP2D*>(conversion))
        p2d->RefreshHistory();
    const SrcProgressInput in = RunningProgress();
    // Until the next job writes its first block the counters are the finished job's, whose
    // final figures stay in view rather than a clock that has started again.
    if (static_cast<int>(in.jobIndex) == finalShownJob)
        return;
    ShowProgress(in);
}

// Takes a consistent copy of the shared counters under the mutex, then adds the window's own
// figures after releasing it. The conversion is used without a test, so callers must make sure
// that it is not null.
SrcProgressInput SrcMainFrame::RunningProgress() const
{
    SrcProgressInput in;
    {
        wxMutexLocker lock(conversion->progressMutex);
        in.framesPerBlock = conversion->framesPerBlock;
        in.blocksDone = conversion->blocksDone;
        in.blocksTotal = conversion->blocksTotal;
        in.sampleRate = conversion->sampleRate;
        in.jobIndex = conversion->jobIndex;
        in.jobCount = conversion->jobCount;
    }
    AddRunFigures(in);
    return in;
}

// Adds the figures that come from the window and not from the conversion's counters. It overwrites
// elapsedMs with the current clock, so OnJobDone and StartConversion set their own value after
// this call.
void SrcMainFrame::AddRunFigures(SrcProgressInput& in) const
{
    in.elapsedMs = JobElapsedMs().GetValue();
    in.superBatch = superBatchCheck && superBatchCheck->GetValue();
    in.superBatchEntries = superBatch.GetCount();
}

// Writes the figures to the status bar, the gauge and the labels. The texts and the gauge position
// come from SrcProgressDisplay::Of, so changes to their format belong there.
void SrcMainFrame::ShowProgress(const SrcProgressInput& in)
{
    const SrcProgressDisplay d = SrcProgressDisplay::Of(in);
    SetStatusText(d.jobText, 0);
    SetStatusText(d.percentText, 1);
    if (progressGauge)
        progressGauge->SetValue(d.gauge);
    const auto show = [](wxStaticText* label, const wxString& text)
    {
        // Setting an unchanged text would redraw the label at each tick, five times a second.
        if (label && label->GetLabel() != text)
            label->SetLabel(text);
    };
    show(elapsedTimeLabel, d.elapsed);
    show(remainingTimeLabel, d.remaining);
    show(speedLabel, d.speedText);
    show(dataProcessedLabel, d.processed);
    show(dataRemainingLabel, d.unprocessed);
}
