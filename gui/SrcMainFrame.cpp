#include "SrcMainFrame.h"

#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "SrcFrameLog.h"
#include "SrcLogMessage.h"
#include "SrcPreferences.h"
#include "SrcProgramIcons.h"
#include "SrcUserDataDir.h"
#include "SrcWindowPosition.h"
#include "SrcXrc.h"

wxBEGIN_EVENT_TABLE(SrcMainFrame, wxFrame) EVT_CLOSE(SrcMainFrame::OnClose) wxEND_EVENT_TABLE()

    namespace
{
    const char* const PANEL = "KorvanePanel";
    const char* const MENU = "KorvaneMainMenu";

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

SrcMainFrame::SrcMainFrame(const wxString& title, const wxPoint& position, const wxSize& size)
    // No resize border and no maximise box: the frame's size follows its panel.
    : wxFrame(nullptr, wxID_ANY, title, position, size,
              wxCAPTION | wxSYSTEM_MENU | wxMINIMIZE_BOX | wxCLOSE_BOX | wxCLIP_CHILDREN)
{
    const wxString dataDir = SrcUserDataDir();
    if (!wxDirExists(dataDir) && !wxFileName::Mkdir(dataDir, 0700, wxPATH_MKDIR_FULL))
        wxMessageBox("Error creating user data directory \"" + dataDir + "\"", "Error", wxOK | wxICON_ERROR);
    editorOpen = false;
    SetId(wxXmlResource::GetXRCID(PANEL));

    CreateStatusBar(2, wxSTB_SIZEGRIP | wxFULL_REPAINT_ON_RESIZE);
    const int widths[] = {-3, -1};
    SetStatusWidths(2, widths);
    SetStatusText("Welcome.", 0);

    menuBar = SrcXrc::LoadMenuBar(this, MENU);
    if (menuBar)
        SetMenuBar(menuBar);
    wxPanel* panel = SrcXrc::LoadPanel(this, PANEL);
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
    complete = complete && superBatchCheck && elapsedTimeLabel && remainingTimeLabel && speedLabel &&
               dataProcessedLabel && dataRemainingLabel && progressGauge;
    if (progressGauge)
        progressGauge->SetRange(GAUGE_RANGE);

    if (complete)
    {
        SrcFrameLog* log = new SrcFrameLog;
        complete = log->Create(this);
        if (complete)
            log->Show();
    }

    configurations[P2P] = &configP2P;
    configurations[P2D] = &configP2D;
    configurations[D2P] = &configD2P;
    // The log window exists now: what the templates report shows there.
    LoadTemplateP2P(configP2P, "/Settings/TemplateP2P");
    LoadTemplateP2D(configP2D, "/Settings/TemplateP2D");
    LoadTemplateD2P(configD2P, "/Settings/TemplateD2P");

    for (int m = P2P; m <= D2P; ++m)
        configValid[m] = configModified[m] = false;
    conversion = nullptr;
    progressTimer.SetOwner(this, PROGRESS_TIMER_ID);
    closeRequested = false;
    historyWindow = nullptr;
    SetMode(P2P);
}

SrcMainFrame::~SrcMainFrame()
{
    progressTimer.Stop();
}

void SrcMainFrame::SetMode(ConversionMode m)
{
    mode = m;
    configValid[m] = configurations[m]->Check(false) == ConfigNoError;
}

bool SrcMainFrame::LoadConfigurationFile(const wxFileName& file)
{
    const wxString path = file.GetFullPath();
    SrcConfigurationP2P p2p;
    SrcConfigurationP2D p2d;
    SrcConfigurationD2P d2p;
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
    SetMode(static_cast<ConversionMode>(m));
    if (!configValid[m])
        SrcLogMessage("Configuration doesn't seem to be valid for a conversion. Please review it in the configuration "
                      "editor.",
                      SRC_LOG_WARNING);
    return true;
}

void SrcMainFrame::OnClose(wxCloseEvent&)
{
    if (wxWindow* log = wxWindow::FindWindowByName(SrcFrameLog::NAME, this))
        SaveWindowPosition(log, "log");
    SaveWindowPosition(this, "main");
    Destroy();
}
