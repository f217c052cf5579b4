/*
 * Runs the history graph's window: it turns toolkit events into calls on the graph, the drag and
 * the wheel, and lends the graph a canvas to draw on. History data, zooms included, sits in the
 * store and is read through a short-lived lock; the picture sits in a back buffer. A paint lays
 * out and draws everything into that buffer, while scrolling, zooming and live updates redraw
 * parts of it through PartialRedraw. Zoom setters come first, then the stored value is read back
 * and drawn, since the setters clamp. m_scrollPosition follows the scroll bar after the panel's
 * own changes to it.
 */
#include "SrcModHistoryPanel.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/thread.h>

#ifdef __WXGTK3__
#include <dlfcn.h>
#endif

#include "SrcModHistoryDcCanvas.h"
#include "SrcModHistoryFile.h"
#include "SrcModHistoryFileDialogs.h"
#include "SrcModHistoryFindMaxDlg.h"
#include "SrcMultiBytePath.h"
#include "SrcPathNames.h"

// clang-format off
wxBEGIN_EVENT_TABLE(SrcModHistoryPanel, wxWindow)
    EVT_PAINT(SrcModHistoryPanel::OnPaint)
    EVT_SIZE(SrcModHistoryPanel::OnSize)
    EVT_SCROLLWIN_THUMBTRACK(SrcModHistoryPanel::OnScroll)
    EVT_SCROLLWIN_LINEUP(SrcModHistoryPanel::OnScroll)
    EVT_SCROLLWIN_LINEDOWN(SrcModHistoryPanel::OnScroll)
    EVT_SCROLLWIN_PAGEUP(SrcModHistoryPanel::OnScroll)
    EVT_SCROLLWIN_PAGEDOWN(SrcModHistoryPanel::OnScroll)
    EVT_LEFT_DOWN(SrcModHistoryPanel::OnLeftDown)
    EVT_LEFT_UP(SrcModHistoryPanel::OnLeftUp)
    EVT_RIGHT_UP(SrcModHistoryPanel::OnRightUp)
    EVT_MOTION(SrcModHistoryPanel::OnMotion)
    EVT_MOUSEWHEEL(SrcModHistoryPanel::OnMouseWheel)
    EVT_MOUSE_CAPTURE_LOST(SrcModHistoryPanel::OnCaptureLost)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// GTK 3 draws the scroll bars of a window as overlays that show only while the pointer is
// near them. The graph's bar is the only way through its time, so it is made a bar that
// always shows and takes its own room. The toolkit's object library is loaded already (it
// is only looked up, never loaded here); without it the bar stays as the toolkit draws it.
void KeepScrollbarShown(wxWindow* window)
{
#ifdef __WXGTK3__
    typedef const char* (*TypeNameFn)(void*);
    typedef void (*SetFn)(void*, const char*, ...);
    // RTLD_NOLOAD yields a handle only if the library is already in the process, otherwise null,
    // which leaves both function pointers null and ends in the early return. The statics make this
    // lookup happen once, not per window.
    static void* const gobject = dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    static const TypeNameFn typeName =
        gobject ? reinterpret_cast<TypeNameFn>(dlsym(gobject, "g_type_name_from_instance")) : nullptr;
    static const SetFn set = gobject ? reinterpret_cast<SetFn>(dlsym(gobject, "g_object_set")) : nullptr;
    void* widget = window->GetHandle();
    if (!typeName || !set || !widget)
        return;
    // The property belongs to GtkScrolledWindow; setting it on a widget of another type would make
    // GLib print a warning. g_object_set takes variable arguments and stops at a null pointer,
    // hence the cast: a bare 0 could be passed as an int, narrower than a pointer.
    const char* type = typeName(widget);
    if (type && wxString(type) == "GtkScrolledWindow")
        set(widget, "overlay-scrolling", 0, static_cast<void*>(nullptr));
#else
    (void)window;
#endif
}

// What partial redraws draw on while there is no picture to draw into.
class NullCanvas : public SrcModHistoryCanvas
{
public:
    // Sets both results, so a part that measures text computes with 0 by 0 and not with
    // uninitialised values.
    void GetTextExtent(const wxString&, int* width, int* height) override { *width = *height = 0; }
    void SetClip(const wxRect&) override {}
    void ResetClip() override {}
    void Clear() override {}
    void DrawLine(Pen, int, int, int, int) override {}
    void DrawLines(Pen, const std::vector<wxPoint>&) override {}
    void DrawRectangle(Pen, Brush, const wxRect&) override {}
    void DrawText(const wxString&, int, int, const wxColour&, bool) override {}
};
} // namespace

SrcModHistoryPanel::SrcModHistoryPanel(wxWindow* parent, const wxString& name, const wxPoint& position,
                                       const wxSize& size)
    : m_store(wxSystemSettings::GetMetric(wxSYS_SCREEN_X)),
      m_font(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, wxEmptyString), m_queue(this),
      m_scrollPosition(0)
{
    // The whole picture is painted from the buffer: the toolkit must not erase it first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The base was default-constructed, so the native window exists from here on; the scroll bar
    // code and Init below need it. wxFULL_REPAINT_ON_RESIZE invalidates the whole client area on a
    // resize, which is why OnSize can be empty.
    Create(parent, wxID_ANY, position, size, wxHSCROLL | wxFULL_REPAINT_ON_RESIZE, name);
    KeepScrollbarShown(this);
    typedef SrcModHistoryCanvas C;
    // Pens and brushes are assigned by enum index, so the order of these lines is free. A pen
    // added to SrcModHistoryCanvas needs its own line here: an entry left out stays a default
    // wxPen, which is not valid for drawing.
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
    // Gives the store a channel count before any caller's Init; ScrollbarSpan divides by it. Has
    // to follow Create, because InitView sets the scroll bar.
    Init(2, 65535, 2822400);
    SetMinSize(wxSize(600, 300));
}

// wxWidgets requires that a window does not hold the mouse capture when it is destroyed, which
// could happen in the middle of a drag.
SrcModHistoryPanel::~SrcModHistoryPanel()
{
    if (HasCapture())
        ReleaseMouse();
}

// CallAfter returns at once and the work runs later from the queue's event loop, in the order
// posted. The work posted here holds a pointer to this panel, so with a queue other than the panel
// itself the panel must still exist when it runs.
void SrcModHistoryPanel::Post(const std::function<void()>& work)
{
    m_queue->CallAfter(work);
}

// The store is reset before this returns, on whichever thread; only the view may lag behind.
// InitView reads the store when it runs, not when it is posted, so after two quick Inits both
// posted resets show the second history.
unsigned long SrcModHistoryPanel::Init(int channels, int samplesPerPoint, int sampleRate)
{
    const unsigned long id = m_store.Init(channels, samplesPerPoint, sampleRate);
    if (wxThread::IsMain())
        InitView();
    else
        Post([this] { InitView(); });
    return id;
}

void SrcModHistoryPanel::InitView()
{
    // Copied out in a scope of their own: SetTimeZoom locks the store again, by way of
    // UpdateScrollbar and ScrollbarSpan.
    int timeZoom, levelZoom;
    {
        SrcModHistoryStore::Locked locked(m_store);
        timeZoom = locked.Data().timeZoom;
        levelZoom = locked.Data().levelZoom;
    }
    m_graph.View().SetPastMark(0);
    SetTimeZoom(timeZoom);
    SetLevelZoom(levelZoom);
    // The layout recognises itself by client size alone, yet it also depends on the channel count.
    // At a client height of 300 the plots share 254 pixels: 127 per channel for 2 channels, 42 for
    // 6.
    m_graph.InvalidateLayout();
    Refresh();
}

// The count can change as soon as the lock ends, if the conversion thread calls Init. A part drawn
// with the old count is then replaced by the full repaint that the posted InitView asks for.
int SrcModHistoryPanel::Channels() const
{
    SrcModHistoryStore::Locked locked(m_store);
    return locked.Data().channels;
}

// From another thread it posts itself and returns without waiting. The text is captured by value,
// since the caller's string is gone by the time the box opens.
void SrcModHistoryPanel::ShowError(const wxString& text)
{
    if (!wxThread::IsMain())
    {
        // The autosave does not wait for the user.
        Post([this, text] { ShowError(text); });
        return;
    }
    wxMessageDialog box(this, text, "Error", wxOK | wxICON_ERROR);
    box.ShowModal();
}

bool SrcModHistoryPanel::SaveHistory(const wxString& path, unsigned long onlyHistory)
{
    if (!SrcIsValidPath(path))
        return false;
    SrcMultiBytePath converted;
    const int result = m_store.Save(converted.Convert(path), onlyHistory);
    // One int carries both the file's codes and the store's NOT_CURRENT, so their values must stay
    // distinct. A new failure code without a case of its own is reported as an incomplete write.
    switch (result)
    {
    case SrcModHistoryFile::OK: return true;
    case SrcModHistoryStore::NOT_CURRENT: return false;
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
    // These two codes mean the file could not be read; any other code but OK means it was read and
    // its content refused.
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
    // Neither zoom setter draws anything; the Refresh below does, once both zooms and the layout
    // are settled.
    SetLevelZoom(levelZoom);
    m_graph.View().SetPastMark(m_graph.View().VisiblePoints() - m_graph.View().MarkPoints());
    m_graph.InvalidateLayout();
    Refresh();
    // The file holds the record index of the newest point shown; the scroll position is the
    // first point shown.
    const int position = view / channels - m_graph.View().VisiblePoints();
    // With a view index of 4000, 2 channels and 500 visible points, the position is 2000 - 500 =
    // 1500; an index of 600 gives 300 - 500 = -200 and is put at 0. This must come after
    // SetTimeZoom, which gave the bar the loaded history's range; under the old range the toolkit
    // could cut the position short.
    PutScrollPosition(position < 0 ? 0 : position);
    return true;
}

// The result of SaveHistory is dropped because it shows its own error box. No history id is
// passed, so whatever the panel holds at that moment is written.
void SrcModHistoryPanel::SaveHistoryDialog()
{
    wxString path;
    if (SrcModHistoryFileDialogs::AskSavePath(this, &path))
        SaveHistory(path);
}

void SrcModHistoryPanel::LoadHistoryDialog()
{
    wxString path;
    if (!SrcModHistoryFileDialogs::AskLoadPath(this, &path))
        return;
    // The folder is kept whatever this returns, so also after a file that was refused.
    LoadHistory(path);
    SrcModHistoryFileDialogs::KeepFolder(path);
}

// The graph goes first, as the thumb's size comes from its view. The value is clamped on the way
// (350 becomes 300), so callers that show the zoom read it back with TimeZoom().
void SrcModHistoryPanel::SetTimeZoom(int percent)
{
    m_graph.SetTimeZoom(percent, GetScrollPos(wxHORIZONTAL), m_store);
    UpdateScrollbar();
}

// Leaves the scroll bar alone: the level zoom does not change how many points are visible.
void SrcModHistoryPanel::SetLevelZoom(int percent)
{
    m_graph.SetLevelZoom(percent, m_store);
}

void SrcModHistoryPanel::ScrollbarSpan(int* thumb, int* range) const
{
    int points;
    {
        SrcModHistoryStore::Locked locked(m_store);
        // The store keeps one record per channel for a point, so 6000 records in 2 channels are
        // 3000 points.
        points = locked.Data().recordCount / locked.Data().channels;
    }
    m_graph.View().ScrollbarFor(points, thumb, range);
}

void SrcModHistoryPanel::UpdateScrollbar()
{
    int thumb = 0, range = 1;
    ScrollbarSpan(&thumb, &range);
    SetScrollbar(wxHORIZONTAL, GetScrollPos(wxHORIZONTAL), thumb, range, true);
    // Read back rather than remembered from before the call, since the toolkit may cut the
    // position to fit the new range.
    m_scrollPosition = GetScrollPos(wxHORIZONTAL);
}

void SrcModHistoryPanel::PutScrollPosition(int position)
{
    SetScrollPos(wxHORIZONTAL, position, true);
    m_scrollPosition = GetScrollPos(wxHORIZONTAL);
}

int SrcModHistoryPanel::TimeZoom() const
{
    SrcModHistoryStore::Locked locked(m_store);
    return locked.Data().timeZoom;
}

int SrcModHistoryPanel::LevelZoom() const
{
    SrcModHistoryStore::Locked locked(m_store);
    return locked.Data().levelZoom;
}

void SrcModHistoryPanel::ScrollToPosition()
{
    if (m_graph.ScrollTo(GetScrollPos(wxHORIZONTAL), m_store))
        PartialRedraw([this](SrcModHistoryCanvas& canvas) { m_graph.DrawCurves(canvas, m_store); });
}

void SrcModHistoryPanel::SetScrollPosition(int position)
{
    // The upper bound is the whole range, thumb included; PutScrollPosition then records the
    // position the bar really took. Wheel steps rely on this clamping, as they can overshoot both
    // ends.
    const int range = GetScrollRange(wxHORIZONTAL);
    if (position > range)
        position = range;
    if (position < 0)
        position = 0;
    PutScrollPosition(position);
    ScrollToPosition();
}

void SrcModHistoryPanel::ToggleCurve(int kind)
{
    if (kind < 0 || kind > 2)
        return;
    m_graph.SetCurveShown(kind, !m_graph.IsCurveShown(kind));
    Refresh();
}

bool SrcModHistoryPanel::IsCurveShown(int kind) const
{
    return m_graph.IsCurveShown(kind);
}

void SrcModHistoryPanel::UpdateLive()
{
    // Points the conversion thread appends after this drawing may already count in the bar's span
    // below; they are drawn by the next call.
    PartialRedraw([this](SrcModHistoryCanvas& canvas) { m_graph.UpdateLive(canvas, m_store); });
    // The bar spans what is stored now, its thumb at the end, where the view is.
    int thumb = 0, range = 1;
    ScrollbarSpan(&thumb, &range);
    // With 3000 points in range and a thumb of 500, the end is 2500. The bar is set only if one of
    // the three values differs, which spares the toolkit a redraw on timer calls that bring
    // nothing new.
    const int end = range - thumb;
    if (range != GetScrollRange(wxHORIZONTAL) || thumb != GetScrollThumb(wxHORIZONTAL) ||
        end != GetScrollPos(wxHORIZONTAL))
    {
        SetScrollbar(wxHORIZONTAL, end, thumb, range, true);
        m_scrollPosition = GetScrollPos(wxHORIZONTAL);
    }
}

void SrcModHistoryPanel::ShowMaxima(SrcModHistoryFindMaxDlg* dialog)
{
    if (!dialog)
        return;
    std::vector<float> maxModulation, maxInput;
    std::vector<uint32_t> maxResets;
    FindMax(maxModulation, maxInput, maxResets);
    // One size stands for all three arrays, so FindMax must fill them to equal length. The
    // pointers are valid only during this call: the vectors end with this method.
    dialog->SetMaxima(maxModulation.data(), maxInput.data(), maxResets.data(), static_cast<int>(maxModulation.size()));
}

void SrcModHistoryPanel::CalcLayout(wxDC& dc)
{
    SrcModHistoryDcCanvas canvas(dc, m_pens, m_brushes, m_font);
    const wxSize size = GetClientSize();
    // A new layout can change how many points fit the width, and with them the thumb.
    if (m_graph.CalcLayout(canvas, size.x, size.y, m_store))
        UpdateScrollbar();
}

void SrcModHistoryPanel::Draw(wxDC& dc)
{
    // Has to come first, since the parts are placed by the layout. The single-part methods below
    // do not call CalcLayout and rely on an earlier one for the same size.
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
    // A buffer of another size means a resize has not been painted yet; its old picture would sit
    // wrongly in the new area.
    if (!m_backBuffer.IsOk() || m_backBuffer.GetSize() != size || size.x <= 0 || size.y <= 0 || !IsShownOnScreen())
    {
        NullCanvas nothing;
        parts(nothing);
        Refresh(); // the next paint draws the whole picture
        return;
    }
    // Declaration order matters: the buffered DC copies the buffer to the client DC in its
    // destructor, so it must be destroyed first. A bitmap can be selected into one DC at a time,
    // so parts must not call PartialRedraw themselves.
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
        // A paint handler must create a wxPaintDC even with nothing to draw; on Windows the area
        // would otherwise stay invalid and paint events keep coming. A bitmap of zero width or
        // height could not be created anyway.
        wxPaintDC dc(this);
        return;
    }
    if (!m_backBuffer.IsOk() || m_backBuffer.GetSize() != size)
        m_backBuffer.Create(size, 24);
    // The copy to the window happens when this DC is destroyed, after Draw has filled the buffer.
    // A newly created bitmap has undefined content, so Draw must cover all of it.
    wxBufferedPaintDC dc(this, m_backBuffer);
    Draw(dc);
}

void SrcModHistoryPanel::OnSize(wxSizeEvent&)
{
    // The repaint that follows lays the picture out again.
}

void SrcModHistoryPanel::OnScroll(wxScrollWinEvent& event)
{
    if (event.GetOrientation() != wxHORIZONTAL)
        return;
    typedef SrcModHistoryView G;
    const wxEventType type = event.GetEventType();
    // Stands for the thumb track event, the one type in the event table not tested for below.
    G::ScrollKind kind = G::SCROLL_TRACK;
    if (type == wxEVT_SCROLLWIN_LINEUP)
        kind = G::SCROLL_LINE_UP;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        kind = G::SCROLL_LINE_DOWN;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        kind = G::SCROLL_PAGE_UP;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        kind = G::SCROLL_PAGE_DOWN;
    // Starting from GetScrollPos() instead would count a line or page step twice where the toolkit
    // has already moved the bar.
    PutScrollPosition(m_graph.View().ScrollTarget(kind, m_scrollPosition, event.GetPosition()));
    ScrollToPosition();
}

void SrcModHistoryPanel::OnLeftDown(wxMouseEvent& event)
{
    // Held until the release, wherever the pointer goes meanwhile.
    if (m_drag.Press(event.GetPosition(), m_graph.Layout().TimeZoomRect(), m_graph.Layout().LevelZoomRect()) &&
        !HasCapture())
        CaptureMouse();
}

void SrcModHistoryPanel::OnMotion(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    if (m_drag.HoldsTime())
    {
        // The stored zoom stays unchanged during a drag and each preview starts from it, so moves
        // do not add up: from 100 percent, 20 pixels preview 120 and 25 pixels 125, not 145.
        const int percent = m_drag.TimeZoomAt(p, TimeZoom());
        PartialRedraw([this, percent](SrcModHistoryCanvas& canvas) { m_graph.DrawTimeZoomIndicator(canvas, percent); });
    }
    else if (m_drag.HoldsLevel())
    {
        const int percent = m_drag.LevelZoomAt(p, LevelZoom());
        PartialRedraw([this, percent](SrcModHistoryCanvas& canvas)
                      { m_graph.DrawLevelZoomIndicator(canvas, percent); });
    }
}

void SrcModHistoryPanel::OnLeftUp(wxMouseEvent& event)
{
    const wxPoint p = event.GetPosition();
    if (m_drag.HoldsTime())
    {
        // The percentage must be worked out before ReleaseTime ends the drag it is measured from.
        SetTimeZoom(m_drag.TimeZoomAt(p, TimeZoom()));
        m_drag.ReleaseTime();
        const int percent = TimeZoom();
        PartialRedraw(
            [this, percent](SrcModHistoryCanvas& canvas)
            {
                m_graph.DrawTimeZoomIndicator(canvas, percent);
                m_graph.DrawCurves(canvas, m_store);
            });
    }
    else if (m_drag.HoldsLevel())
    {
        // Dragging upward zooms in.
        SetLevelZoom(m_drag.LevelZoomAt(p, LevelZoom()));
        m_drag.ReleaseLevel();
        // Read back, because the setter may have clamped the dragged value. The scale is redrawn
        // too, as its levels depend on this zoom; the time zoom has no such labels to renew.
        const int percent = LevelZoom();
        const int channels = Channels();
        PartialRedraw(
            [this, percent, channels](SrcModHistoryCanvas& canvas)
            {
                m_graph.DrawLevelZoomIndicator(canvas, percent);
                m_graph.DrawCurves(canvas, m_store);
                m_graph.DrawLevelScale(canvas, channels);
            });
    }
    ReleaseDragCapture();
}

// Call it after the drag's own release: while either indicator is still held the capture stays.
// HasCapture guards against ReleaseMouse without a capture, which wxWidgets treats as an error.
void SrcModHistoryPanel::ReleaseDragCapture()
{
    if (!m_drag.HoldsAny() && HasCapture())
        ReleaseMouse();
}

void SrcModHistoryPanel::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // Another window took the mouse: the drag is dropped, its preview undone.
    m_drag.ReleaseTime();
    // No ReleaseMouse here: the capture is already gone when wxWidgets sends this event. Both
    // indicators are redrawn from the stored zooms, whichever one was being dragged.
    m_drag.ReleaseLevel();
    const int timeZoom = TimeZoom(), levelZoom = LevelZoom();
    PartialRedraw(
        [this, timeZoom, levelZoom](SrcModHistoryCanvas& canvas)
        {
            m_graph.DrawTimeZoomIndicator(canvas, timeZoom);
            m_graph.DrawLevelZoomIndicator(canvas, levelZoom);
        });
}

void SrcModHistoryPanel::OnRightUp(wxMouseEvent&) {}

void SrcModHistoryPanel::OnMouseWheel(wxMouseEvent& event)
{
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL)
    {
        // Leaves a horizontal wheel to the default handling.
        event.Skip();
        return;
    }
    const SrcModHistoryWheel::Action action = SrcModHistoryWheel::ActionFor(event.ControlDown(), event.ShiftDown());
    const int step = m_wheel.Turn(action, event.GetWheelRotation(), TimeZoom());
    if (step == 0)
        return;
    switch (action)
    {
    case SrcModHistoryWheel::TIME_ZOOM:
    {
        SetTimeZoom(SrcModHistoryZoomDrag::Moved(TimeZoom(), step));
        // A wheel turn during a drag of the same indicator ends that drag, as the stored zoom it
        // is measured from has just changed. ReleaseDragCapture below then frees the mouse.
        m_drag.ReleaseTime();
        const int percent = TimeZoom();
        PartialRedraw(
            [this, percent](SrcModHistoryCanvas& canvas)
            {
                m_graph.DrawTimeZoomIndicator(canvas, percent);
                m_graph.DrawCurves(canvas, m_store);
            });
        ReleaseDragCapture();
        break;
    }
    case SrcModHistoryWheel::LEVEL_ZOOM:
    {
        SetLevelZoom(SrcModHistoryZoomDrag::Moved(LevelZoom(), step));
        m_drag.ReleaseLevel();
        const int percent = LevelZoom();
        const int channels = Channels();
        PartialRedraw(
            [this, percent, channels](SrcModHistoryCanvas& canvas)
            {
                m_graph.DrawLevelZoomIndicator(canvas, percent);
                m_graph.DrawLevelScale(canvas, channels);
                m_graph.DrawCurves(canvas, m_store);
            });
        ReleaseDragCapture();
        break;
    }
    case SrcModHistoryWheel::SCROLL:
        // The moved position may lie outside the bar; SetScrollPosition clamps it and redraws the
        // curves if the view moved.
        SetScrollPosition(SrcModHistoryZoomDrag::Moved(GetScrollPos(wxHORIZONTAL), step));
        break;
    }
}
