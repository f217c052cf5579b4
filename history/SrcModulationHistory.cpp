/*
 * Shows the modulation history in a frame of its own: a panel that draws the graph, and a menu bar
 * from the XML resources that acts on it. Install sets the factory in the link class that makes
 * this window, and the services it takes its icons and stored place from. Init and SetFileMenuBusy
 * may be called off the GUI thread and then post their menu changes to it. Each posted change
 * carries the run number it was made for and does nothing once m_run has moved on.
 */
#include "SrcModulationHistory.h"

#include <algorithm>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/xrc/xmlres.h>

#include "SrcLogMessage.h"
#include "SrcModHistoryPanel.h"
#include "SrcModLevFindMaxDlg.h"
#include "SrcPathNames.h"
#include "SrcPreferences.h"

// The three view items share OnToggleView, which tells them apart by their id.
wxBEGIN_EVENT_TABLE(SrcModulationHistory, wxFrame) EVT_CLOSE(SrcModulationHistory::OnClose)
    EVT_SIZE(SrcModulationHistory::OnSize) EVT_MENU(XRCID("ID_MENU_FILE_CLOSE"), SrcModulationHistory::OnMenuClose)
        EVT_MENU(XRCID("ID_MENU_FILE_SAVE"), SrcModulationHistory::OnMenuSave)
            EVT_MENU(XRCID("ID_MENU_FILE_LOAD"), SrcModulationHistory::OnMenuLoad)
                EVT_MENU(XRCID("ID_MENU_VIEW_TOG_MODLEV"), SrcModulationHistory::OnToggleView)
                    EVT_MENU(XRCID("ID_MENU_VIEW_TOG_INLEV"), SrcModulationHistory::OnToggleView)
                        EVT_MENU(XRCID("ID_MENU_VIEW_TOG_NUMRST"), SrcModulationHistory::OnToggleView)
                            EVT_MENU(XRCID("ID_MENU_TOOLS_FINDMAX"), SrcModulationHistory::OnFindMax)
                                wxEND_EVENT_TABLE()

                                    namespace
{
    const char* const kMenuBar = "ModLevWndMenu";
    const char* const kPlace = "mlh";

    SrcModulationHistoryLink* MakeWindow(wxEvtHandler * parent, const wxString& title, int x, int y, int width,
                                         int height)
    {
        // A parent that is no wxWindow casts to null, which gives a frame without a parent.
        return new SrcModulationHistory(dynamic_cast<wxWindow*>(parent), title, wxPoint(x, y), wxSize(width, height));
    }

    wxMenuItem* FindItem(wxMenuBar * bar, const char* id)
    {
        // A missing item is logged and returned as null, so the rest of the menu still works; code
        // that uses the stored items tests them for null.
        wxMenuItem* item = bar->FindItem(XRCID(id));
        if (!item)
            SrcLogMessage(wxString("The menu bar \"") + kMenuBar + "\" has no item " + id + ".", SRC_LOG_ERROR);
        return item;
    }
} // namespace

SrcModulationHistory::SrcModulationHistory(wxWindow* parent, const wxString& title, const wxPoint& position,
                                           const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, position, size, wxDEFAULT_FRAME_STYLE | wxFULL_REPAINT_ON_RESIZE),
      m_panel(nullptr), m_menuBar(nullptr), m_modulationItem(nullptr), m_inputItem(nullptr), m_resetsItem(nullptr),
      m_loadItem(nullptr), m_saveItem(nullptr), m_run(0)
{
    const SrcHistoryWindowServices& services = SrcHistoryWindowServices::Installed();
    if (!services.icons.IsEmpty())
        SetIcons(services.icons);

    // The panel is a child window of the frame, which deletes it; m_panel is a plain pointer to
    // it.
    m_panel = new SrcModHistoryPanel(this, title, wxDefaultPosition, GetClientSize());
    // The panel's window work from the conversion thread joins this window's, in one order.
    m_panel->SetWorkQueue(this);

    // Looked up first: the loader's own report of a missing resource is a box of its own.
    wxXmlResource* resources = wxXmlResource::Get();
    if (resources->GetResourceNode(kMenuBar))
        m_menuBar = resources->LoadMenuBar(kMenuBar);
    if (m_menuBar)
    {
        SetMenuBar(m_menuBar);
        m_modulationItem = FindItem(m_menuBar, "ID_MENU_VIEW_TOG_MODLEV");
        m_inputItem = FindItem(m_menuBar, "ID_MENU_VIEW_TOG_INLEV");
        m_resetsItem = FindItem(m_menuBar, "ID_MENU_VIEW_TOG_NUMRST");
        m_loadItem = FindItem(m_menuBar, "ID_MENU_FILE_LOAD");
        m_saveItem = FindItem(m_menuBar, "ID_MENU_FILE_SAVE");
        // The three view marks start set. The resource decides whether an item is checkable, and
        // Check() is meant for checkable ones, so that is asked first.
        for (wxMenuItem* item : {m_modulationItem, m_inputItem, m_resetsItem})
            if (item && item->IsCheckable())
                item->Check(true);
    }
    else
        SrcLogMessage(wxString("The menu bar \"") + kMenuBar + "\" of the history window is missing.", SRC_LOG_ERROR);

    // Never smaller than the graph needs to be readable.
    SetMinClientSize(m_panel->GetMinSize());
    // A dimension grows only if it falls short: a client area of 600 by 180 with a least size of
    // 400 by 250 becomes 600 by 250.
    const wxSize client = GetClientSize(), least = m_panel->GetMinSize();
    if (client.x < least.x || client.y < least.y)
        SetClientSize(wxSize(std::max(client.x, least.x), std::max(client.y, least.y)));
    if (services.restorePosition)
        services.restorePosition(this, kPlace, true);
    // Comes after the restore, which may have changed the client size.
    m_panel->SetSize(GetClientSize());
}

SrcModulationHistory::~SrcModulationHistory()
{
    const SrcHistoryWindowServices& services = SrcHistoryWindowServices::Installed();
    if (services.savePosition)
        services.savePosition(this, kPlace);
}

void SrcModulationHistory::Install(const SrcHistoryWindowServices& services)
{
    SrcHistoryWindowServices::Installed() = services;
    SrcModulationHistoryLink::WindowFactory() = &MakeWindow;
}

// A window destroyed after this no longer stores its place, because the destructor reads the
// installed services at that moment.
void SrcModulationHistory::Uninstall()
{
    SrcModulationHistoryLink::WindowFactory() = nullptr;
    SrcHistoryWindowServices::Installed() = SrcHistoryWindowServices();
}

// The caller's slot keeps the window: an empty slot is filled with a new one, a filled slot has
// its window shown again.
SrcModulationHistory* SrcModulationHistory::ShowFromView(wxWindow* frame, SrcModulationHistoryLink*& slot)
{
    if (!slot)
        slot = new SrcModulationHistory(frame, "Korvane MLH", wxPoint(50, 50), wxSize(600, 200));
    slot->Show(true);
    return dynamic_cast<SrcModulationHistory*>(slot);
}

// XRCID looks ids up at run time, so they cannot be case labels. The results are the panel's curve
// kinds, the same numbers SetCheckMarks uses; -1 stands for an id that is no curve's.
int SrcModulationHistory::CurveKindOf(int menuId)
{
    if (menuId == XRCID("ID_MENU_VIEW_TOG_MODLEV"))
        return 2;
    if (menuId == XRCID("ID_MENU_VIEW_TOG_INLEV"))
        return 0;
    if (menuId == XRCID("ID_MENU_VIEW_TOG_NUMRST"))
        return 1;
    return -1;
}

bool SrcModulationHistory::Show(bool show)
{
    return wxFrame::Show(show);
}

// On the GUI thread the work runs at once and so can overtake work queued earlier from another
// thread; the run numbers guard against the late arrival.
void SrcModulationHistory::OnGuiThread(const std::function<void()>& work)
{
    if (wxThread::IsMain())
        work();
    else
        CallAfter(work);
}

// Busy from either thread, and free from the GUI thread, open a new run. Free from another thread
// belongs to the current run and is queued behind what that thread posted before. If run 4 has its
// Free() queued and the GUI thread then calls SetFileMenuBusy(false), m_run becomes 5, FreeAll()
// takes effect at once, and the queued work finds 4 and returns.
void SrcModulationHistory::SetFileMenuBusy(bool busy)
{
    if (busy || wxThread::IsMain())
    {
        // A new conversion, or everything free: what is still queued for the last one is dropped.
        const unsigned run = ++m_run;
        OnGuiThread(
            [this, run, busy]
            {
                if (run != m_run)
                    return;
                if (busy)
                    m_fileCommands.Busy();
                else
                    m_fileCommands.FreeAll();
                ApplyFileCommands();
            });
        return;
    }
    const unsigned run = m_run;
    CallAfter(
        [this, run]
        {
            if (run != m_run)
                return;
            m_fileCommands.Free();
            ApplyFileCommands();
        });
}

unsigned long SrcModulationHistory::Init(int channels, int samplesPerPoint, int sampleRate)
{
    // The panel posts its view reset to this window first, then the job's start follows.
    const unsigned long id = m_panel->Init(channels, samplesPerPoint, sampleRate);
    // If a new run opens before the posted work is reached, this job's start is dropped.
    const unsigned run = m_run;
    OnGuiThread(
        [this, run]
        {
            if (run == m_run)
                m_fileCommands.JobStarted();
        });
    return id;
}

void SrcModulationHistory::AppendPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses)
{
    m_panel->AppendPoints(statuses);
}

void SrcModulationHistory::UpdateLive()
{
    m_panel->UpdateLive();
}

bool SrcModulationHistory::SaveHistory(const wxString& path, unsigned long history)
{
    return m_panel->SaveHistory(path, history);
}

void SrcModulationHistory::ApplyFileCommands()
{
    if (m_loadItem)
        m_loadItem->Enable(m_fileCommands.LoadEnabled());
    if (m_saveItem)
        m_saveItem->Enable(m_fileCommands.SaveEnabled());
}

void SrcModulationHistory::SetCheckMarks()
{
    const struct
    {
        wxMenuItem* item;
        int kind;
    } marks[] = {{m_modulationItem, 2}, {m_inputItem, 0}, {m_resetsItem, 1}};
    for (const auto& m : marks)
        if (m.item && m.item->IsCheckable())
            m.item->Check(m_panel->IsCurveShown(m.kind));
}

void SrcModulationHistory::OnClose(wxCloseEvent& event)
{
    // The window lives as long as the main frame; closing only hides it.
    Hide();
    // A forced close cannot be vetoed, and wxWidgets asserts if Veto() is called on one.
    if (event.CanVeto())
        event.Veto();
}

void SrcModulationHistory::OnSize(wxSizeEvent&)
{
    // Size events can arrive while the frame is still being built, before the panel exists.
    if (m_panel)
        m_panel->SetSize(GetClientSize());
}

void SrcModulationHistory::OnMenuClose(wxCommandEvent&)
{
    Hide();
}

void SrcModulationHistory::OnMenuSave(wxCommandEvent&)
{
    // Asked here as well, so the command is refused even when there was no menu item to disable.
    if (m_fileCommands.SaveEnabled())
        m_panel->SaveHistoryDialog();
}

void SrcModulationHistory::OnMenuLoad(wxCommandEvent&)
{
    if (!m_fileCommands.LoadEnabled())
        return;
    m_panel->LoadHistoryDialog();
    // The marks are read back from the panel whatever the dialog did, since its outcome is not
    // reported here.
    SetCheckMarks();
}

void SrcModulationHistory::OnToggleView(wxCommandEvent& event)
{
    const int kind = CurveKindOf(event.GetId());
    if (kind >= 0)
        m_panel->ToggleCurve(kind);
}

void SrcModulationHistory::OnFindMax(wxCommandEvent&)
{
    SrcModLevFindMaxDlg dialog(this, m_panel);
    if (!dialog.IsLoaded())
    {
        wxMessageDialog box(this,
                            "The maxima can not be shown: the dialog \"SrcModLevFindMaxDlg\" is missing from the "
                            "resources.",
                            "Error", wxOK | wxICON_ERROR);
        box.ShowModal();
        return;
    }
    dialog.ShowModal();
}
