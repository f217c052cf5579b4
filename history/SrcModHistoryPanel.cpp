#include "SrcModHistoryPanel.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/thread.h>

#include "SrcModHistoryDcCanvas.h"
#include "SrcModHistoryFile.h"
#include "SrcMultiBytePath.h"
#include "SrcPathNames.h"
#include "SrcPreferences.h"

wxBEGIN_EVENT_TABLE(SrcModHistoryPanel, wxWindow)
    EVT_PAINT(SrcModHistoryPanel::OnPaint)
    EVT_SIZE(SrcModHistoryPanel::OnSize)
wxEND_EVENT_TABLE()

namespace
{
const char* const kLastDirKey = "/LastDirs/ModLevHist";
const char* const kWildcard = "Modulation Level Histories (*.mlh)|*.mlh";
} // namespace

SrcModHistoryPanel::SrcModHistoryPanel(wxWindow* parent, const wxString& name, const wxPoint& position,
                                       const wxSize& size)
    : m_store(wxSystemSettings::GetMetric(wxSYS_SCREEN_X)),
      m_font(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString)
{
    // The whole picture is painted from the buffer: the toolkit must not erase it first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, position, size, wxHSCROLL | wxFULL_REPAINT_ON_RESIZE, name);
    typedef SrcModHistoryCanvas C;
    m_pens[C::FRAME_PEN] = wxPen(wxColour(150, 150, 150), 1, wxPENSTYLE_SOLID);
    m_pens[C::GRID_PEN] = wxPen(wxColour(80, 80, 80), 1, wxPENSTYLE_DOT);
    m_pens[C::LIMIT_PEN] = wxPen(wxColour(150, 0, 0), 1, wxPENSTYLE_DOT);
    m_pens[C::ZERO_PEN] = wxPen(wxColour(0, 120, 0), 1, wxPENSTYLE_DOT);
    m_pens[C::MODULATION_PEN] = wxPen(wxColour(255, 50, 0), 1, wxPENSTYLE_SOLID);
    m_pens[C::INPUT_PEN] = wxPen(wxColour(150, 100, 50), 1, wxPENSTYLE_SOLID);
    m_pens[C::RESETS_PEN] = wxPen(wxColour(250, 200, 0), 1, wxPENSTYLE_SOLID);
    m_pens[C::ZOOM_FRAME_PEN] = wxPen(wxColour(150, 150, 150), 1, wxPENSTYLE_SOLID);
    m_pens[C::ZOOM_BAR_PEN] = wxPen(wxColour(100, 100, 100), 1, wxPENSTYLE_SOLID);
    m_brushes[C::BACKGROUND_BRUSH] = wxBrush(wxColour(0, 0, 0), wxBRUSHSTYLE_SOLID);
    m_brushes[C::ZOOM_BAR_BRUSH] = wxBrush(wxColour(100, 100, 100), wxBRUSHSTYLE_SOLID);
    Init(2, 65535, 2822400);
    SetMinSize(wxSize(600, 300));
}

SrcModHistoryPanel::~SrcModHistoryPanel()
{
}

unsigned long SrcModHistoryPanel::Init(int channels, int samplesPerPoint, int sampleRate)
{
    const unsigned long id = m_store.Init(channels, samplesPerPoint, sampleRate);
    if (wxThread::IsMain())
        InitView();
    else
        CallAfter(&SrcModHistoryPanel::InitView);
    return id;
}

void SrcModHistoryPanel::InitView()
{
    int timeZoom, levelZoom;
    {
        SrcModHistoryStore::Locked locked(m_store);
        timeZoom = locked.Data().timeZoom;
        levelZoom = locked.Data().levelZoom;
    }
    m_graph.pastMark = 0;
    SetTimeZoom(timeZoom);
    SetLevelZoom(levelZoom);
    m_graph.clientRect = wxRect();
    Refresh();
}

int SrcModHistoryPanel::Channels() const
{
    SrcModHistoryStore::Locked locked(m_store);
    return locked.Data().channels;
}

void SrcModHistoryPanel::ShowError(const wxString& text)
{
    if (!wxThread::IsMain())
    {
        // The autosave does not wait for the user.
        CallAfter([this, text] { ShowError(text); });
        return;
    }
    wxMessageDialog box(this, text, "Error", wxOK | wxICON_ERROR);
    box.ShowModal();
}

bool SrcModHistoryPanel::SaveHistory(const wxString& path, unsigned long onlyHistory)
{
    if (!IsValidPath(path))
        return false;
    SrcMultiBytePath converted;
    const int result = m_store.Save(converted.Convert(path), onlyHistory);
    switch (result)
    {
    case SrcModHistoryFile::OK:
        return true;
    case SrcModHistoryStore::NOT_CURRENT:
        return false;
    case SrcModHistoryFile::OPEN_FAILED:
        ShowError("Can not open \"" + path + "\" for writing\nthe  Modulation Level History.");
        return false;
    default:
        ShowError("Can not write \"" + path + "\" completely:\nthe  Modulation Level History is not saved.");
        return false;
    }
}

bool SrcModHistoryPanel::LoadHistory(const wxString& path)
{
    SrcMultiBytePath converted;
    const int result = m_store.Load(converted.Convert(path));
    if (result == SrcModHistoryFile::OPEN_FAILED || result == SrcModHistoryFile::READ_FAILED)
    {
        ShowError("Can not open \"" + path + "\" for loading\nModulation Level History.");
        return false;
    }
    if (result != SrcModHistoryFile::OK)
    {
        ShowError("\"" + path + "\" seems to be corrupt.\n");
        return false;
    }
    int timeZoom, levelZoom, view, channels;
    {
        SrcModHistoryStore::Locked locked(m_store);
        timeZoom = locked.Data().timeZoom;
        levelZoom = locked.Data().levelZoom;
        view = locked.Data().viewPosition;
        channels = locked.Data().channels;
    }
    // The zoom setters clamp what the file says.
    SetTimeZoom(timeZoom);
    SetLevelZoom(levelZoom);
    m_graph.pastMark = m_graph.visiblePoints - m_graph.markPoints;
    m_graph.clientRect = wxRect();
    Refresh();
    // The file holds the record index of the newest point shown; the scroll position is the
    // first point shown.
    const int position = view / channels - m_graph.visiblePoints;
    SetScrollPos(wxHORIZONTAL, position < 0 ? 0 : position, true);
    return true;
}

SrcModHistoryPanel::FileChooser& SrcModHistoryPanel::HistoryFileChooser()
{
    static FileChooser chooser = [](wxWindow* parent, bool save, const wxString& title, const wxString& folder,
                                    wxString* path) {
        wxFileDialog dialog(parent, title, folder, wxEmptyString, kWildcard,
                            save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        *path = dialog.GetPath();
        return true;
    };
    return chooser;
}

bool SrcModHistoryPanel::ChooseFile(bool save, wxString* path)
{
    wxString folder;
    ThePreferences().Read(kLastDirKey, &folder);
    const FileChooser& choose = HistoryFileChooser();
    if (!choose || !choose(this, save, save ? "Save Modulation Level History" : "Open Modulation Level History", folder,
                           path))
        return false;
    return true;
}

void SrcModHistoryPanel::SaveHistoryDialog()
{
    wxString path;
    if (!ChooseFile(true, &path))
        return;
    SaveHistory(path);
    // The folder is kept whether the save succeeded or not.
    ThePreferences().Write(kLastDirKey, wxFileName(path).GetPath());
}

void SrcModHistoryPanel::LoadHistoryDialog()
{
    wxString path;
    if (!ChooseFile(false, &path))
        return;
    LoadHistory(path);
    ThePreferences().Write(kLastDirKey, wxFileName(path).GetPath());
}

void SrcModHistoryPanel::SetTimeZoom(int percent)
{
    m_graph.SetTimeZoom(percent, GetScrollPos(wxHORIZONTAL), m_store);
    UpdateScrollbar();
}

void SrcModHistoryPanel::SetLevelZoom(int percent)
{
    m_graph.SetLevelZoom(percent, m_store);
}

void SrcModHistoryPanel::UpdateScrollbar()
{
    int points;
    {
        SrcModHistoryStore::Locked locked(m_store);
        points = locked.Data().recordCount / locked.Data().channels;
    }
    int thumb = 0, range = 1;
    m_graph.ScrollbarFor(points, &thumb, &range);
    SetScrollbar(wxHORIZONTAL, GetScrollPos(wxHORIZONTAL), thumb, range, true);
}

void SrcModHistoryPanel::CalcLayout(wxDC& dc)
{
    SrcModHistoryDcCanvas canvas(dc, m_pens, m_brushes, m_font);
    const wxSize size = GetClientSize();
    if (m_graph.CalcLayout(canvas, size.x, size.y, m_store))
        UpdateScrollbar();
}

void SrcModHistoryPanel::Draw(wxDC& dc)
{
    CalcLayout(dc);
    SrcModHistoryDcCanvas canvas(dc, m_pens, m_brushes, m_font);
    const wxSize size = GetClientSize();
    m_graph.Draw(canvas, size.x, size.y, m_store);
}

void SrcModHistoryPanel::DrawAxisTitles(wxDC& dc)
{
    SrcModHistoryDcCanvas canvas(dc, m_pens, m_brushes, m_font);
    m_graph.DrawAxisTitles(canvas);
}

void SrcModHistoryPanel::DrawTimeZoomIndicator(wxDC& dc, int percent)
{
    SrcModHistoryDcCanvas canvas(dc, m_pens, m_brushes, m_font);
    m_graph.DrawTimeZoomIndicator(canvas, percent);
}

void SrcModHistoryPanel::DrawLevelZoomIndicator(wxDC& dc, int percent)
{
    SrcModHistoryDcCanvas canvas(dc, m_pens, m_brushes, m_font);
    m_graph.DrawLevelZoomIndicator(canvas, percent);
}

void SrcModHistoryPanel::DrawChannelSeparators(wxDC& dc)
{
    SrcModHistoryDcCanvas canvas(dc, m_pens, m_brushes, m_font);
    m_graph.DrawChannelSeparators(canvas, Channels());
}

void SrcModHistoryPanel::DrawLevelScale(wxDC& dc)
{
    SrcModHistoryDcCanvas canvas(dc, m_pens, m_brushes, m_font);
    m_graph.DrawLevelScale(canvas, Channels());
}

void SrcModHistoryPanel::DrawCurves(wxDC& dc)
{
    SrcModHistoryDcCanvas canvas(dc, m_pens, m_brushes, m_font);
    m_graph.DrawCurves(canvas, m_store);
}

void SrcModHistoryPanel::PartialRedraw(const std::function<void(SrcModHistoryCanvas&)>& parts)
{
    const wxSize size = GetClientSize();
    if (!m_backBuffer.IsOk() || m_backBuffer.GetSize() != size || size.x <= 0 || size.y <= 0)
    {
        Refresh(); // no picture to update yet: the next paint draws it whole
        return;
    }
    wxClientDC client(this);
    wxBufferedDC dc(&client, m_backBuffer);
    SrcModHistoryDcCanvas canvas(dc, m_pens, m_brushes, m_font);
    parts(canvas);
}

void SrcModHistoryPanel::OnPaint(wxPaintEvent&)
{
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
    {
        wxPaintDC dc(this);
        return;
    }
    if (!m_backBuffer.IsOk() || m_backBuffer.GetSize() != size)
        m_backBuffer.Create(size, 24);
    wxBufferedPaintDC dc(this, m_backBuffer);
    Draw(dc);
}

void SrcModHistoryPanel::OnSize(wxSizeEvent&)
{
    // The repaint that follows lays the picture out again.
}
