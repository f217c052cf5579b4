/*
 * Joins the graph panel, the menu bar from the XRC resources and the state of the File commands
 * into one window, and passes the conversion's reports on to the panel. Changes to the File
 * commands travel as small closures through OnGuiThread or CallAfter; each carries the value m_run
 * had when it was asked for and does nothing if the count has moved on. ApplyFileCommands then
 * copies the resulting state onto the menu items. The menu bar and its items may be absent from
 * the resources, so their pointers are tested before use.
 */
#include "SrcModHistoryFrame.h"

#include <algorithm>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>
#include <wx/xrc/xmlres.h>

#include "SrcLogMessage.h"
#include "SrcModHistoryFindMaxDlg.h"
#include "SrcModHistoryPanel.h"
#include "SrcPathNames.h"
#include "SrcPreferences.h"

// clang-format off
wxBEGIN_EVENT_TABLE(SrcModHistoryFrame, wxFrame)
    EVT_CLOSE(SrcModHistoryFrame::OnClose)
    EVT_SIZE(SrcModHistoryFrame::OnSize)
    EVT_MENU(XRCID("ID_MENU_FILE_CLOSE"), SrcModHistoryFrame::OnMenuClose)
    EVT_MENU(XRCID("ID_MENU_FILE_SAVE"), SrcModHistoryFrame::OnMenuSave)
    EVT_MENU(XRCID("ID_MENU_FILE_LOAD"), SrcModHistoryFrame::OnMenuLoad)
    EVT_MENU(XRCID("ID_MENU_VIEW_TOG_MODLEV"), SrcModHistoryFrame::OnToggleView)
    EVT_MENU(XRCID("ID_MENU_VIEW_TOG_INLEV"), SrcModHistoryFrame::OnToggleView)
    EVT_MENU(XRCID("ID_MENU_VIEW_TOG_NUMRST"), SrcModHistoryFrame::OnToggleView)
    EVT_MENU(XRCID("ID_MENU_TOOLS_FINDMAX"), SrcModHistoryFrame::OnFindMax)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
const char* const kMenuBar = "ModLevWndMenu";
// The constructor's restore and the destructor's save must pass the same key, or the window would
// not find its own place again.
const char* const kPlace = "mlh";

SrcModHistoryLink* MakeWindow(wxEvtHandler* parent, const wxString& title, int x, int y, int width, int height)
{
    return new SrcModHistoryFrame(dynamic_cast<wxWindow*>(parent), title, wxPoint(x, y), wxSize(width, height));
}

// Logs a missing item and still returns null, so the window opens without that command and later
// code has to test the pointer.
wxMenuItem* FindItem(wxMenuBar* bar, const char* id)
{
    wxMenuItem* item = bar->FindItem(XRCID(id));
    if (!item)
        SrcLogMessage(wxString("The menu bar \"") + kMenuBar + "\" has no item " + id + ".", SRC_LOG_ERROR);
    return item;
}
} // namespace

SrcModHistoryFrame::SrcModHistoryFrame(wxWindow* parent, const wxString& title, const wxPoint& position,
                                       const wxSize& size)
    : wxFrame(parent, wxID_ANY, title, position, size, wxDEFAULT_FRAME_STYLE | wxFULL_REPAINT_ON_RESIZE),
      m_panel(nullptr), m_menuBar(nullptr), m_modulationItem(nullptr), m_inputItem(nullptr), m_resetsItem(nullptr),
      m_loadItem(nullptr), m_saveItem(nullptr), m_run(0)
{
    const SrcModHistoryWindowServices& services = SrcModHistoryWindowServices::Installed();
    if (!services.icons.IsEmpty())
        SetIcons(services.icons);

    // This size is provisional: attaching the menu bar, the minimum size and a restored place can
    // all change the client area, so the panel is sized again at the end.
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
        // The marks start set because the graph's three show flags start true; from then on a
        // click flips mark and curve together.
        for (wxMenuItem* item : {m_modulationItem, m_inputItem, m_resetsItem})
            if (item && item->IsCheckable())
                item->Check(true);
    }
    else
        SrcLogMessage(wxString("The menu bar \"") + kMenuBar + "\" of the history window is missing.", SRC_LOG_ERROR);

    // Never smaller than the graph needs to be readable.
    SetMinClientSize(m_panel->GetMinSize());
    // Each direction grows on its own: a client area of 600 x 150 with a least size of 400 x 200
    // becomes 600 x 200.
    const wxSize client = GetClientSize(), least = m_panel->GetMinSize();
    if (client.x < least.x || client.y < least.y)
        SetClientSize(wxSize(std::max(client.x, least.x), std::max(client.y, least.y)));
    // Runs after the default size is settled, so that a stored place has the last word over the
    // constructor's position and size.
    if (services.restorePosition)
        services.restorePosition(this, kPlace, true);
    m_panel->SetSize(GetClientSize());
}

// The place is saved here and not on hiding. The wxFrame part still exists at this point, so the
// position can still be read. After Uninstall the default services are consulted instead of the
// installed ones.
SrcModHistoryFrame::~SrcModHistoryFrame()
{
    const SrcModHistoryWindowServices& services = SrcModHistoryWindowServices::Installed();
    if (services.savePosition)
        services.savePosition(this, kPlace);
}

void SrcModHistoryFrame::Install(const SrcModHistoryWindowServices& services)
{
    // The services go in before the factory, so a window the factory makes already finds them;
    // Uninstall takes them out in the reverse order.
    SrcModHistoryWindowServices::Installed() = services;
    SrcModHistoryLink::WindowFactory() = &MakeWindow;
}

void SrcModHistoryFrame::Uninstall()
{
    SrcModHistoryLink::WindowFactory() = nullptr;
    SrcModHistoryWindowServices::Installed() = SrcModHistoryWindowServices();
}

SrcModHistoryFrame* SrcModHistoryFrame::ShowFromView(wxWindow* frame, SrcModHistoryLink*& slot)
{
    // A window the factory has already put into the slot is reused and keeps its own title and
    // size.
    if (!slot)
        slot = new SrcModHistoryFrame(frame, "Korvane MLH", wxPoint(50, 50), wxSize(600, 200));
    slot->Show(true);
    return dynamic_cast<SrcModHistoryFrame*>(slot);
}

// XRCID looks the number up at run time, so the ids cannot be case labels of a switch. The numbers
// must agree with the table in SetCheckMarks.
int SrcModHistoryFrame::CurveKindOf(int menuId)
{
    if (menuId == XRCID("ID_MENU_VIEW_TOG_MODLEV"))
        return 2;
    if (menuId == XRCID("ID_MENU_VIEW_TOG_INLEV"))
        return 0;
    if (menuId == XRCID("ID_MENU_VIEW_TOG_NUMRST"))
        return 1;
    return -1;
}

bool SrcModHistoryFrame::Show(bool show)
{
    return wxFrame::Show(show);
}

// On the GUI thread the work is finished on return; from another thread it has only been queued.
// Closures passed here must therefore capture by value, since the caller's locals may be gone when
// they run.
void SrcModHistoryFrame::OnGuiThread(const std::function<void()>& work)
{
    if (wxThread::IsMain())
        work();
    else
        CallAfter(work);
}

// Example: a worker's free is posted with count 4. If the GUI thread starts the next conversion
// before it is handled, the count becomes 5 and the old free is dropped, so it cannot enable
// commands during the new run.
void SrcModHistoryFrame::SetFileMenuBusy(bool busy)
{
    if (busy || wxThread::IsMain())
    {
        // A new conversion, or everything free: what is still queued for the last one is dropped.
        const unsigned run = ++m_run;
        OnGuiThread(
            [this, run, busy]
            {
                // Checked when the closure runs, not when it is posted, because the count may
                // change in between.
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
    // A worker's free does not advance the count, so work already queued for the same conversion
    // stays valid.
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

unsigned long SrcModHistoryFrame::Init(int channels, int samplesPerPoint, int sampleRate)
{
    // The panel posts its view reset to this window first, then the job's start follows.
    const unsigned long id = m_panel->Init(channels, samplesPerPoint, sampleRate);
    // Read on the calling thread, so the closure belongs to the conversion that called Init even
    // if it runs later.
    const unsigned run = m_run;
    OnGuiThread(
        [this, run]
        {
            if (run == m_run)
                m_fileCommands.JobStarted();
        });
    return id;
}

void SrcModHistoryFrame::AppendPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>& statuses)
{
    m_panel->AppendPoints(statuses);
}

void SrcModHistoryFrame::UpdateLive()
{
    m_panel->UpdateLive();
}

bool SrcModHistoryFrame::SaveHistory(const wxString& path, unsigned long history)
{
    return m_panel->SaveHistory(path, history);
}

void SrcModHistoryFrame::ApplyFileCommands()
{
    if (m_loadItem)
        m_loadItem->Enable(m_fileCommands.LoadEnabled());
    if (m_saveItem)
        m_saveItem->Enable(m_fileCommands.SaveEnabled());
}

// Reads the curve flags back from the panel after a load. Check on a menu item sends no command
// event, so this does not toggle the curves again.
void SrcModHistoryFrame::SetCheckMarks()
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

void SrcModHistoryFrame::OnClose(wxCloseEvent& event)
{
    // The window lives as long as the main frame; closing only hides it.
    Hide();
    // wxWidgets asserts when Veto is called on a close event that does not allow it, hence the
    // test.
    if (event.CanVeto())
        event.Veto();
}

void SrcModHistoryFrame::OnSize(wxSizeEvent&)
{
    // Null until the constructor has made the panel, and a size event may come before that.
    if (m_panel)
        m_panel->SetSize(GetClientSize());
}

void SrcModHistoryFrame::OnMenuClose(wxCommandEvent&)
{
    Hide();
}

void SrcModHistoryFrame::OnMenuSave(wxCommandEvent&)
{
    // Asks the command state itself rather than relying on the item being greyed, as the item may
    // be missing.
    if (m_fileCommands.SaveEnabled())
        m_panel->SaveHistoryDialog();
}

void SrcModHistoryFrame::OnMenuLoad(wxCommandEvent&)
{
    if (!m_fileCommands.LoadEnabled())
        return;
    m_panel->LoadHistoryDialog();
    SetCheckMarks();
}

// wxWidgets has already flipped the check mark of the item, so only the curve is toggled here. An
// id that is no View command gives -1 and is ignored.
void SrcModHistoryFrame::OnToggleView(wxCommandEvent& event)
{
    const int kind = CurveKindOf(event.GetId());
    if (kind >= 0)
        m_panel->ToggleCurve(kind);
}

void SrcModHistoryFrame::OnFindMax(wxCommandEvent&)
{
    SrcModHistoryFindMaxDlg dialog(this, m_panel);
    // Must be tested before ShowModal; the dialog lives on the stack and goes away on either way
    // out.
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
