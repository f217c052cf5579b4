#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

#include "HistoryTestSupport.h"
#include "SrcModHistoryFindMaxDlg.h"
#include "SrcModHistoryFrame.h"
#include "SrcModHistoryPanel.h"
#include "SrcPreferences.h"
#include "WindowTestSupport.h"

using namespace histtest;

namespace
{
// The main frame as far as the history window sees it: a parent and its window field.
struct MainFrame
{
    MainFrame()
    {
        LoadHistoryResources();
        frame = new wxFrame(nullptr, wxID_ANY, "Korvane");
    }
    ~MainFrame()
    {
        delete frame; // and the history window with it, as the toolkit does
        SrcModHistoryFrame::Uninstall();
    }
    SrcModHistoryFrame* View() { return SrcModHistoryFrame::ShowFromView(frame, historyWindow); }
    wxFrame* frame;
    SrcModHistoryLink* historyWindow = nullptr;
};

wxMenuItem* Item(SrcModHistoryFrame* window, const char* id)
{
    return window->GetMenuBar() ? window->GetMenuBar()->FindItem(XRCID(id)) : nullptr;
}

bool Enabled(SrcModHistoryFrame* window, const char* id)
{
    wxMenuItem* item = Item(window, id);
    return item && item->IsEnabled();
}

// A menu command as choosing it gives it: a check item toggles first.
void Choose(SrcModHistoryFrame* window, const char* id)
{
    wxMenuItem* item = Item(window, id);
    ASSERT_NE(item, nullptr) << id;
    if (item->IsCheckable())
        item->Toggle();
    item->GetMenu()->SendEvent(item->GetId(), item->IsCheckable() ? item->IsChecked() : -1);
}

// Answers an error box with OK and keeps its text.
class ExpectError : public wxExpectModal<wxMessageDialog>
{
public:
    ExpectError(wxString* text, std::function<void()> check = nullptr)
        : wxExpectModal<wxMessageDialog>(wxID_OK), m_text(text), m_check(check)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        EXPECT_EQ(dialog->GetTitle(), "Error");
        *m_text = dialog->GetMessage();
        if (m_check)
            m_check();
        return wxID_OK;
    }

private:
    wxString* m_text;
    std::function<void()> m_check;
};
} // namespace

TEST(HistoryWindow, ViewMakesOneWindowThatClosingOnlyHides)
{
    RecordedPlaces places;
    MainFrame main;
    SrcModHistoryFrame::Install(places.Services());
    SrcModHistoryFrame* window = main.View();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(main.historyWindow, window);
    EXPECT_EQ(window->GetTitle(), "Korvane MLH");
    EXPECT_EQ(window->GetParent(), main.frame);
    EXPECT_EQ(places.restored, std::vector<std::string>{"mlh with size"});
    guitest::Settle(window);
    EXPECT_TRUE(window->IsShown());
    // The graph fills the client area and is never squeezed below its readable size.
    EXPECT_EQ(window->GetPanel()->GetSize(), window->GetClientSize());
    EXPECT_GE(window->GetClientSize().x, 600);
    EXPECT_GE(window->GetClientSize().y, 300);
    guitest::SaveScreenshot(window, "history-window-empty");

    // The close box and File > Close hide it; View shows the same window again.
    window->Close();
    guitest::Pump();
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(main.View(), window);
    EXPECT_TRUE(window->IsShown());
    Choose(window, "ID_MENU_FILE_CLOSE");
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(main.View(), window);
    EXPECT_TRUE(places.saved.empty());
    delete window;
    main.historyWindow = nullptr;
    EXPECT_EQ(places.saved, std::vector<std::string>{"mlh"});
}

TEST(HistoryWindow, ViewCommandsSwitchTheCurves)
{
    MainFrame main;
    SrcModHistoryFrame* window = main.View();
    SrcModHistoryPanel* panel = window->GetPanel();
    struct Case
    {
        const char* id;
        int kind;
    } cases[] = {{"ID_MENU_VIEW_TOG_MODLEV", 2}, {"ID_MENU_VIEW_TOG_INLEV", 0}, {"ID_MENU_VIEW_TOG_NUMRST", 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(SrcModHistoryFrame::CurveKindOf(XRCID(c.id)), c.kind);
        ASSERT_NE(Item(window, c.id), nullptr);
        EXPECT_TRUE(Item(window, c.id)->IsChecked()) << c.id;
        EXPECT_TRUE(panel->IsCurveShown(c.kind));
        Choose(window, c.id);
        EXPECT_FALSE(panel->IsCurveShown(c.kind)) << c.id;
        EXPECT_FALSE(Item(window, c.id)->IsChecked());
    }
    EXPECT_EQ(SrcModHistoryFrame::CurveKindOf(XRCID("ID_MENU_FILE_LOAD")), -1);
    EXPECT_FALSE(panel->IsCurveShown(3));
    panel->ToggleCurve(7); // no such curve: nothing changes
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_FALSE(panel->IsCurveShown(kind));

    // A load sets the check marks from the curves, whatever they were.
    TempDir dir;
    SrcModHistoryStore other(1600);
    AppendRamp(other, 2, 50);
    ASSERT_EQ(other.Save((dir / "take.mlh").c_str()), 0);
    Item(window, "ID_MENU_VIEW_TOG_INLEV")->Check(true);
    panel->ToggleCurve(1);
    SrcModHistoryPanel::FileChooser original = SrcModHistoryPanel::HistoryFileChooser();
    SrcModHistoryPanel::HistoryFileChooser() = [&](wxWindow*, bool, const wxString&, const wxString&, wxString* path)
    {
        *path = wxString::FromUTF8((dir / "take.mlh").c_str());
        return true;
    };
    Choose(window, "ID_MENU_FILE_LOAD");
    SrcModHistoryPanel::HistoryFileChooser() = original;
    EXPECT_EQ(SrcModHistoryStore::Locked(panel->Store()).Data().recordCount, 100);
    EXPECT_FALSE(Item(window, "ID_MENU_VIEW_TOG_INLEV")->IsChecked());
    EXPECT_TRUE(Item(window, "ID_MENU_VIEW_TOG_NUMRST")->IsChecked());
    EXPECT_FALSE(Item(window, "ID_MENU_VIEW_TOG_MODLEV")->IsChecked());
}

// The conversion thread's calls come to the window in the order made; what a finished
// conversion left queued does not touch the next one.
TEST(HistoryWindow, FileCommandsFollowTheConversionThreadInOrder)
{
    TempDir dir;
    MainFrame main;
    SrcModHistoryFrame* window = main.View();
    EXPECT_TRUE(Enabled(window, "ID_MENU_FILE_LOAD"));
    EXPECT_TRUE(Enabled(window, "ID_MENU_FILE_SAVE"));
    window->SetFileMenuBusy(true); // the conversion's start, on the GUI thread
    EXPECT_FALSE(Enabled(window, "ID_MENU_FILE_LOAD"));
    EXPECT_FALSE(Enabled(window, "ID_MENU_FILE_SAVE"));

    // A job: its history, its end, a failed autosave, and the end of the run. When the box
    // of the autosave comes up, the job's end has been handled and the run's end has not.
    const wxString bad = wxString::FromUTF8((dir / "gone/take1-p2d.mlh").c_str());
    bool loadAtBox = true, saveAtBox = false;
    wxString text;
    wxTEST_DIALOG(
        {
            std::thread job(
                [&]
                {
                    const unsigned long id = window->Init(3, 65536, 2822400);
                    window->SetFileMenuBusy(false);
                    window->SaveHistory(bad, id);
                    window->SetFileMenuBusy(false);
                });
            job.join();
            EXPECT_TRUE(guitest::WaitFor([&] { return Enabled(window, "ID_MENU_FILE_LOAD"); }));
        },
        ExpectError(&text,
                    [&]
                    {
                        loadAtBox = Enabled(window, "ID_MENU_FILE_LOAD");
                        saveAtBox = Enabled(window, "ID_MENU_FILE_SAVE");
                    }));
    EXPECT_TRUE(text.StartsWith("Can not open \"" + bad + "\" for writing")) << text;
    EXPECT_FALSE(loadAtBox);
    EXPECT_TRUE(saveAtBox);
    EXPECT_TRUE(Enabled(window, "ID_MENU_FILE_SAVE"));
    EXPECT_EQ(window->GetPanel()->Graph().Layout().ChannelHeight(),
              window->GetPanel()->Graph().Layout().GraphHeight() / 3);

    // A run whose frees are still queued when the next one starts: the next stays busy.
    window->SetFileMenuBusy(true);
    std::thread ended(
        [&]
        {
            window->Init(2, 65536, 2822400);
            window->SetFileMenuBusy(false);
            window->SetFileMenuBusy(false);
        });
    ended.join();
    window->SetFileMenuBusy(true);
    guitest::Pump();
    guitest::Pump();
    EXPECT_FALSE(Enabled(window, "ID_MENU_FILE_LOAD"));
    EXPECT_FALSE(Enabled(window, "ID_MENU_FILE_SAVE"));
    // A free on the GUI thread frees both at once.
    window->SetFileMenuBusy(false);
    EXPECT_TRUE(Enabled(window, "ID_MENU_FILE_LOAD"));
    EXPECT_TRUE(Enabled(window, "ID_MENU_FILE_SAVE"));
}

TEST(HistoryWindow, WithoutItsMenuBarTheGraphStillShows)
{
    WithoutResource missing("history.xrc");
    MainFrame main;
    SrcModHistoryFrame* window = nullptr;
    testing::internal::CaptureStderr();
    window = main.View();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("The menu bar \"ModLevWndMenu\" of the history window is missing."), std::string::npos) << log;
    EXPECT_EQ(window->GetMenuBar(), nullptr);
    window->SetFileMenuBusy(true);
    window->SetFileMenuBusy(false);
    guitest::Settle(window);
    EXPECT_EQ(window->GetPanel()->GetSize(), window->GetClientSize());
    EXPECT_GT(window->GetPanel()->Graph().Layout().GraphWidth(), 0);
}

TEST(HistoryWindow, MaximaCellTexts)
{
    struct Case
    {
        int column, channel;
        float modulation, input;
        uint32_t resets;
        const char* text;
    } cases[] = {{0, 0, 0, 0, 0, "1"},
                 {0, 5, 0, 0, 0, "6"},
                 {1, 0, 1.25f, 0, 0, "1.250 [dB SACD]"},
                 {2, 0, 0, -3.25f, 0, "-3.250 [dB SACD]"},
                 {1, 1, -1000.0f, 0, 0, "-1000.000 [dB SACD]"},
                 {3, 0, 0, 0, 7, "7 [#]"},
                 {3, 0, 0, 0, 4000000000u, "4000000000 [#]"}};
    for (const Case& c : cases)
        EXPECT_EQ(SrcModHistoryFindMaxDlg::CellText(c.column, c.channel, c.modulation, c.input, c.resets), c.text);
    EXPECT_EQ(SrcModHistoryFindMaxDlg::ColumnHeader(0), "Channel");
    EXPECT_EQ(SrcModHistoryFindMaxDlg::ColumnHeader(1), "Modulation Level");
    EXPECT_EQ(SrcModHistoryFindMaxDlg::ColumnHeader(2), "Input Level");
    EXPECT_EQ(SrcModHistoryFindMaxDlg::ColumnHeader(3), "Resets");
}

namespace
{
// The texts of the list's rows, column by column.
std::vector<std::vector<std::string>> Rows(wxListCtrl* list)
{
    std::vector<std::vector<std::string>> rows;
    for (long row = 0; row < list->GetItemCount(); ++row)
    {
        std::vector<std::string> cells;
        for (int column = 0; column < list->GetColumnCount(); ++column)
            cells.push_back(std::string(list->GetItemText(row, column).utf8_str()));
        rows.push_back(cells);
        EXPECT_EQ(list->GetItemData(row), static_cast<wxUIntPtr>(row));
    }
    return rows;
}

SrcModHistoryFindMaxDlg* OpenDialog()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (SrcModHistoryFindMaxDlg* d = dynamic_cast<SrcModHistoryFindMaxDlg*>(w))
            if (d->IsShown())
                return d;
    return nullptr;
}

} // namespace

// Tools > Find Maxima lists what FindMax gives, per channel; Refresh searches again; the
// dialog's buttons end it, and its place is kept.
TEST(HistoryWindow, MaximaDialogListsEveryChannel)
{
    RecordedPlaces places;
    MainFrame main;
    SrcModHistoryFrame::Install(places.Services());
    SrcModHistoryFrame* window = main.View();
    SrcModHistoryPanel* panel = window->GetPanel();
    panel->Init(2, 65536, 2822400);
    Statuses s(2);
    const float modulation[2][3] = {{-2.0f, 1.25f, 0.5f}, {0.5f, -1.0f, 0.25f}};
    const float input[2][3] = {{-20.5f, -3.25f, -3.25f}, {-12.0f, -11.0f, -30.0f}};
    const int resets[2][3] = {{0, 7, 2}, {1, 0, 0}};
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 2; ++c)
            s.Add(c, input[c][p], modulation[c][p], resets[c][p]);
    panel->AppendPoints(s.buffer);

    std::vector<std::vector<std::string>> first, refreshed;
    bool shown = false;
    wxTheApp->CallAfter(
        [&]
        {
            // Inside the dialog's modal loop.
            shown = guitest::WaitFor([] { return OpenDialog() != nullptr; });
            SrcModHistoryFindMaxDlg* dialog = OpenDialog();
            if (!dialog)
                return;
            guitest::Settle(dialog);
            first = Rows(dialog->GetList());
            guitest::SaveScreenshot(dialog, "history-maxima");
            // Louder points arrive, as during a conversion; Refresh shows them.
            Statuses more(2);
            more.Add(0, -1.0f, 2.5f, 30);
            more.Add(1, -9.0f, 0.0f, 0);
            panel->AppendPoints(more.buffer);
            guitest::Click(dialog->FindWindow(XRCID("ID_BUTTON_REFRESH")));
            guitest::WaitFor([&] { return dialog->GetList()->GetItemText(0, 1) == "2.500 [dB SACD]"; });
            refreshed = Rows(dialog->GetList());
            guitest::Click(dialog->FindWindow(XRCID("ID_BUTTON_EXIT")));
            if (!guitest::WaitFor([&] { return !dialog->IsShown(); }, 5000))
                dialog->EndModal(0);
        });
    Choose(window, "ID_MENU_TOOLS_FINDMAX");
    EXPECT_TRUE(shown);
    const std::vector<std::vector<std::string>> expectFirst = {{"1", "1.250 [dB SACD]", "-3.250 [dB SACD]", "7 [#]"},
                                                               {"2", "0.500 [dB SACD]", "-11.000 [dB SACD]", "1 [#]"}};
    EXPECT_EQ(first, expectFirst);
    const std::vector<std::vector<std::string>> expectRefreshed = {
        {"1", "2.500 [dB SACD]", "-1.000 [dB SACD]", "30 [#]"}, {"2", "0.500 [dB SACD]", "-9.000 [dB SACD]", "1 [#]"}};
    EXPECT_EQ(refreshed, expectRefreshed);
    EXPECT_EQ(places.saved, std::vector<std::string>{"mlh-find-max"});

    // Six channels without points: six rows of start values; the close box ends it too.
    panel->Init(6, 65536, 2822400);
    std::vector<std::vector<std::string>> six;
    wxTheApp->CallAfter(
        [&]
        {
            if (!guitest::WaitFor([] { return OpenDialog() != nullptr; }))
                return;
            SrcModHistoryFindMaxDlg* dialog = OpenDialog();
            six = Rows(dialog->GetList());
            dialog->Close();
        });
    Choose(window, "ID_MENU_TOOLS_FINDMAX");
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six[5], (std::vector<std::string>{"6", "-1000.000 [dB SACD]", "-1000.000 [dB SACD]", "0 [#]"}));
    EXPECT_EQ(places.saved.size(), 2u);

    // Escape ends it as it ends every other dialog.
    bool escaped = false;
    wxTheApp->CallAfter(
        [&]
        {
            if (!guitest::WaitFor([] { return OpenDialog() != nullptr; }))
                return;
            SrcModHistoryFindMaxDlg* dialog = OpenDialog();
            guitest::Settle(dialog);
            if (guitest::FocusOn(dialog->GetList()))
            {
                wxUIActionSimulator sim;
                sim.Char(WXK_ESCAPE);
            }
            escaped = guitest::WaitFor([&] { return !dialog->IsShown(); }, 5000);
            if (!escaped)
                dialog->EndModal(0);
        });
    Choose(window, "ID_MENU_TOOLS_FINDMAX");
    EXPECT_TRUE(escaped);
    EXPECT_EQ(places.saved.size(), 3u);
}

TEST(HistoryWindow, MaximaWithoutTheirDialogSayWhy)
{
    MainFrame main;
    SrcModHistoryFrame* window = main.View();
    WithoutResource missing("findmax.xrc");
    wxString text;
    testing::internal::CaptureStderr();
    wxTEST_DIALOG(Choose(window, "ID_MENU_TOOLS_FINDMAX"), ExpectError(&text));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(text.Contains("SrcModLevFindMaxDlg")) << text;
    EXPECT_NE(log.find("\"SrcModLevFindMaxDlg\""), std::string::npos) << log;
}

namespace
{
int TimeZoomOf(SrcModHistoryPanel* panel)
{
    return SrcModHistoryStore::Locked(panel->Store()).Data().timeZoom;
}
int LevelZoomOf(SrcModHistoryPanel* panel)
{
    return SrcModHistoryStore::Locked(panel->Store()).Data().levelZoom;
}

// A window of a thousand points of two channels, laid out and painted.
SrcModHistoryFrame* WindowWithHistory(MainFrame& main)
{
    SrcModHistoryFrame* window = main.View();
    window->SetClientSize(900, 500);
    SrcModHistoryPanel* panel = window->GetPanel();
    panel->Init(2, 65536, 2822400);
    AppendMaster(panel->Store(), 1000);
    panel->UpdateLive(); // the newest point in view, the bar spanning the history
    guitest::Settle(window);
    panel->Raise();
    return window;
}

wxPoint OnScreen(wxWindow* w, const wxPoint& p)
{
    return w->ClientToScreen(p);
}
} // namespace

// Dragging an indicator previews its zoom and sets it on release, the mouse held meanwhile;
// a capture the toolkit takes away drops the drag.
TEST(HistoryWindow, ZoomDragsWithThePointer)
{
    MainFrame main;
    SrcModHistoryFrame* window = WindowWithHistory(main);
    SrcModHistoryPanel* panel = window->GetPanel();
    const wxRect time = panel->Graph().Layout().TimeZoomRect(), level = panel->Graph().Layout().LevelZoomRect();
    wxUIActionSimulator sim;

    sim.MouseMove(OnScreen(panel, wxPoint(time.x + 30, time.y + 6)));
    guitest::Pump();
    sim.MouseDown();
    ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::GetCapture() == panel; }));
    for (int dx = 5; dx <= 40; dx += 5)
    {
        sim.MouseMove(OnScreen(panel, wxPoint(time.x + 30 + dx, time.y + 6)));
        guitest::Pump();
    }
    // Outside the panel too: the drag goes on.
    sim.MouseMove(OnScreen(panel, wxPoint(time.x + 30 + 60, -20)));
    guitest::Pump();
    EXPECT_EQ(TimeZoomOf(panel), 100); // only previewed while held
    sim.MouseUp();
    ASSERT_TRUE(guitest::WaitFor([&] { return TimeZoomOf(panel) != 100; }));
    EXPECT_EQ(TimeZoomOf(panel), 160);
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_NEAR(panel->Graph().View().PixelsPerPoint(), 8.0f, 1e-6f);

    // Upward zooms the levels in.
    sim.MouseMove(OnScreen(panel, wxPoint(level.x + 6, level.y + 80)));
    guitest::Pump();
    sim.MouseDown();
    sim.MouseMove(OnScreen(panel, wxPoint(level.x + 6, level.y + 40)));
    guitest::Pump();
    sim.MouseUp();
    ASSERT_TRUE(guitest::WaitFor([&] { return LevelZoomOf(panel) != 100; }));
    EXPECT_EQ(LevelZoomOf(panel), 140);
    guitest::SaveScreenshot(window, "history-window-zoomed");

    // A press beside the indicators is no drag.
    sim.MouseMove(OnScreen(panel, wxPoint(300, 200)));
    guitest::Pump();
    sim.MouseClick();
    guitest::Pump();
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);

    // The window goes away in mid-drag: the capture is lost, and the release changes nothing.
    sim.MouseMove(OnScreen(panel, wxPoint(time.x + 50, time.y + 6)));
    guitest::Pump();
    sim.MouseDown();
    ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::GetCapture() == panel; }));
    sim.MouseMove(OnScreen(panel, wxPoint(time.x + 20, time.y + 6)));
    guitest::Pump();
    window->Hide();
    EXPECT_TRUE(guitest::WaitFor([&] { return wxWindow::GetCapture() == nullptr; }));
    window->Show();
    guitest::Settle(window);
    sim.MouseUp();
    guitest::Pump();
    EXPECT_EQ(TimeZoomOf(panel), 160);
}

// Real wheel notches: with Control the time zoom, with Control and Shift the levels,
// without Control the view.
TEST(HistoryWindow, WheelZoomsAndScrolls)
{
    MainFrame main;
    SrcModHistoryFrame* window = WindowWithHistory(main);
    SrcModHistoryPanel* panel = window->GetPanel();
    wxUIActionSimulator sim;
    sim.MouseMove(OnScreen(panel, wxPoint(400, 200)));
    guitest::Pump();

    sim.KeyDown(WXK_CONTROL);
    ASSERT_TRUE(WheelNotch(true));
    ASSERT_TRUE(guitest::WaitFor([&] { return TimeZoomOf(panel) != 100; }));
    EXPECT_EQ(TimeZoomOf(panel), 106);
    sim.KeyDown(WXK_SHIFT);
    WheelNotch(true);
    WheelNotch(true);
    ASSERT_TRUE(guitest::WaitFor([&] { return LevelZoomOf(panel) == 112; }));
    sim.KeyUp(WXK_SHIFT);
    WheelNotch(false);
    ASSERT_TRUE(guitest::WaitFor([&] { return TimeZoomOf(panel) == 100; }));
    sim.KeyUp(WXK_CONTROL);
    guitest::Pump();

    // 14 points a notch at 100 %, 4 back at 300 %.
    panel->SetScrollPosition(500);
    EXPECT_EQ(panel->GetScrollPos(wxHORIZONTAL), 500);
    WheelNotch(true);
    ASSERT_TRUE(guitest::WaitFor([&] { return panel->GetScrollPos(wxHORIZONTAL) != 500; }));
    EXPECT_EQ(panel->GetScrollPos(wxHORIZONTAL), 514);
    // The view shows points 514 on: its newest drawn point is the last of them.
    const int visible = panel->Graph().View().VisiblePoints();
    EXPECT_EQ(SrcModHistoryStore::Locked(panel->Store()).Data().viewPosition, 2 * (514 + visible));
    panel->SetTimeZoom(300);
    WheelNotch(false);
    ASSERT_TRUE(guitest::WaitFor([&] { return panel->GetScrollPos(wxHORIZONTAL) != 514; }));
    EXPECT_EQ(panel->GetScrollPos(wxHORIZONTAL), 510);
}

// The scroll bar shows and takes its own room, and dragging its thumb moves the view.
TEST(HistoryWindow, ScrollBarThumbMovesTheView)
{
    MainFrame main;
    SrcModHistoryFrame* window = WindowWithHistory(main);
    SrcModHistoryPanel* panel = window->GetPanel();
    const wxRect outer = panel->GetScreenRect();
    const wxSize client = panel->GetClientSize();
    const int bar = outer.height - client.y;
    ASSERT_GT(bar, 4) << "no room for a scroll bar";
    const int range = panel->GetScrollRange(wxHORIZONTAL), thumb = panel->GetScrollThumb(wxHORIZONTAL);
    EXPECT_EQ(range, panel->Graph().View().VisiblePoints() - 1 - panel->Graph().View().MarkPoints() + 1000);
    EXPECT_EQ(panel->GetScrollPos(wxHORIZONTAL), range - thumb); // at the end after the live update
    guitest::SaveScreenshot(window, "history-window-thousand-points");

    // The thumb lies at the right end of the bar; drag it half way back.
    const int y = outer.y + client.y + bar / 2;
    const int thumbPixels = outer.width * thumb / range;
    wxUIActionSimulator sim;
    sim.MouseMove(outer.x + outer.width - thumbPixels / 2, y);
    guitest::Pump();
    sim.MouseDown();
    for (int step = 1; step <= 10; ++step)
    {
        sim.MouseMove(outer.x + outer.width - thumbPixels / 2 - step * outer.width / 20, y);
        guitest::Pump();
    }
    sim.MouseUp();
    ASSERT_TRUE(guitest::WaitFor([&] { return panel->GetScrollPos(wxHORIZONTAL) < range - thumb - 100; }));
    const int pos = panel->GetScrollPos(wxHORIZONTAL);
    EXPECT_EQ(SrcModHistoryStore::Locked(panel->Store()).Data().viewPosition,
              2 * (pos + panel->Graph().View().VisiblePoints()));
    guitest::SaveScreenshot(window, "history-window-scrolled");

    // Line and page steps (the bar's arrows and trough, where the theme has them) move from
    // where the bar was, whatever step the toolkit took on its own first.
    const int line = panel->Graph().View().LineStep(), page = panel->Graph().View().VisiblePoints();
    struct Step
    {
        wxEventType type;
        int move;
    } steps[] = {{wxEVT_SCROLLWIN_LINEDOWN, line},
                 {wxEVT_SCROLLWIN_LINEUP, -line},
                 {wxEVT_SCROLLWIN_PAGEUP, -page},
                 {wxEVT_SCROLLWIN_PAGEDOWN, page}};
    for (const Step& step : steps)
    {
        const int from = panel->GetScrollPos(wxHORIZONTAL);
        panel->SetScrollPos(wxHORIZONTAL, from + 1); // the toolkit's own step
        wxScrollWinEvent event(step.type, from + 1, wxHORIZONTAL);
        event.SetEventObject(panel);
        panel->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(panel->GetScrollPos(wxHORIZONTAL), from + step.move) << step.type;
        EXPECT_EQ(SrcModHistoryStore::Locked(panel->Store()).Data().viewPosition,
                  2 * (from + step.move + panel->Graph().View().VisiblePoints()));
    }
    // Vertical events are not the graph's.
    const int before = panel->GetScrollPos(wxHORIZONTAL);
    wxScrollWinEvent vertical(wxEVT_SCROLLWIN_LINEDOWN, 0, wxVERTICAL);
    panel->GetEventHandler()->ProcessEvent(vertical);
    EXPECT_EQ(panel->GetScrollPos(wxHORIZONTAL), before);

    // A hidden window still follows the history, and shows it when shown again.
    window->Hide();
    AppendMaster(panel->Store(), 200);
    panel->UpdateLive();
    EXPECT_EQ(SrcModHistoryStore::Locked(panel->Store()).Data().viewPosition, 2 * 1200 - 2);
    EXPECT_EQ(panel->GetScrollPos(wxHORIZONTAL),
              panel->GetScrollRange(wxHORIZONTAL) - panel->GetScrollThumb(wxHORIZONTAL));
    window->Show();
    guitest::SaveScreenshot(window, "history-window-shown-again");
}

// The file dialog adds no extension: Save adds ".mlh", so that Load's filter shows the file, and
// asks before that name replaces a file the dialog did not ask about.
TEST(HistoryWindow, SaveAddsTheExtensionAndAsksBeforeReplacing)
{
    TempDir dir;
    MainFrame main;
    SrcModHistoryFrame* window = main.View();
    SrcModHistoryStore& store = window->GetPanel()->Store();
    store.Init(2, 65536, 2822400);
    AppendRamp(store, 2, 30);
    guitest::Settle(window);
    guitest::SaveScreenshot(window, "history-window-before-save");

    wxString answer;
    std::vector<bool> saves;
    SrcModHistoryPanel::FileChooser original = SrcModHistoryPanel::HistoryFileChooser();
    SrcModHistoryPanel::HistoryFileChooser() =
        [&](wxWindow*, bool save, const wxString&, const wxString&, wxString* path)
    {
        saves.push_back(save);
        *path = answer;
        return true;
    };
    const std::string saved = dir / "take.mlh";
    answer = wxString::FromUTF8((dir / "take").c_str());
    Choose(window, "ID_MENU_FILE_SAVE");
    EXPECT_FALSE(wxFileExists(answer));
    ASSERT_TRUE(wxFileExists(wxString::FromUTF8(saved.c_str())));
    EXPECT_EQ(ReadBytes(saved).size(), 44u + 60u * 12u);
    wxString folder;
    EXPECT_TRUE(SrcThePreferences().Read("/LastDirs/ModLevHist", &folder));
    EXPECT_EQ(folder, wxString::FromUTF8(dir.Path().c_str()));

    // The same name again: the file with the extension exists, so the user is asked. No keeps it.
    AppendRamp(store, 2, 10, 30);
    wxTEST_DIALOG(Choose(window, "ID_MENU_FILE_SAVE"), wxExpectModal<wxMessageDialog>(wxNO).Describe("replace?"));
    EXPECT_EQ(ReadBytes(saved).size(), 44u + 60u * 12u);
    wxTEST_DIALOG(Choose(window, "ID_MENU_FILE_SAVE"), wxExpectModal<wxMessageDialog>(wxYES).Describe("replace?"));
    EXPECT_EQ(ReadBytes(saved).size(), 44u + 80u * 12u);
    // Chosen with its extension, the dialog has asked already: no second question.
    answer = wxString::FromUTF8(saved.c_str());
    AppendRamp(store, 2, 5, 40);
    Choose(window, "ID_MENU_FILE_SAVE");
    EXPECT_EQ(ReadBytes(saved).size(), 44u + 90u * 12u);

    // Load takes it back.
    store.Init(1, 65536, 2822400);
    answer = wxString::FromUTF8(saved.c_str());
    Choose(window, "ID_MENU_FILE_LOAD");
    SrcModHistoryPanel::HistoryFileChooser() = original;
    EXPECT_EQ(saves, (std::vector<bool>{true, true, true, true, false}));
    SrcModHistoryStore::Locked locked(store);
    EXPECT_EQ(locked.Data().channels, 2);
    EXPECT_EQ(locked.Data().recordCount, 90);
}
