#include <gtest/gtest.h>

#include <thread>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "GuiTestSupport.h"
#include "HistoryTestSupport.h"
#include "SrcModHistoryFile.h"
#include "SrcModHistoryPanel.h"
#include "SrcPreferences.h"

using namespace histtest;

namespace
{
// Answers an error box with OK and keeps its caption and text.
class ExpectError : public wxExpectModal<wxMessageDialog>
{
public:
    ExpectError(wxString* caption, wxString* text)
        : wxExpectModal<wxMessageDialog>(wxID_OK), m_caption(caption), m_text(text)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        *m_caption = dialog->GetTitle();
        *m_text = dialog->GetMessage();
        return wxID_OK;
    }

private:
    wxString* m_caption;
    wxString* m_text;
};

// A frame whose client area the panel fills, as the history window will.
struct Window
{
    explicit Window(const wxSize& client = wxSize(900, 560))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Korvane MLH test");
        panel = new SrcModHistoryPanel(frame, "Korvane MLH test");
        frame->SetClientSize(client);
        panel->SetSize(frame->GetClientSize());
        frame->Show();
        guitest::Settle(frame);
    }
    ~Window()
    {
        frame->Destroy();
        guitest::Pump();
    }
    wxFrame* frame;
    SrcModHistoryPanel* panel;
};

// Two channels as a master shows them, the newest point in view.
void GenerateHistory(SrcModHistoryPanel& panel, int points)
{
    panel.Init(2, 65536, 2822400);
    AppendMaster(panel.Store(), points);
    SrcModHistoryStore::Locked locked(panel.Store());
    locked.SetViewPosition(locked.Data().recordCount - 2);
}

// The whole picture on a memory bitmap of the client size.
wxImage Render(SrcModHistoryPanel& panel, const wxString& name)
{
    const wxSize size = panel.GetClientSize();
    wxBitmap bitmap(size, 24);
    {
        wxMemoryDC dc(bitmap);
        panel.Draw(dc);
    }
    wxFileName::Mkdir(KORVANE_SCREENSHOT_DIR, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    bitmap.SaveFile(wxString(KORVANE_SCREENSHOT_DIR) + "/" + name + ".png", wxBITMAP_TYPE_PNG);
    return bitmap.ConvertToImage();
}

wxColour Pixel(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Whether some pixel of the row between x0 and x1 has the colour (dotted lines leave gaps).
bool RowHas(const wxImage& image, int y, int x0, int x1, const wxColour& colour)
{
    for (int x = x0; x <= x1; ++x)
        if (Pixel(image, x, y) == colour)
            return true;
    return false;
}
} // namespace

TEST(HistoryPanel, DrawsReadablePlotsAtEveryZoom)
{
    Window window;
    SrcModHistoryPanel& panel = *window.panel;
    GenerateHistory(panel, 400);
    struct View
    {
        const char* name;
        int timeZoom, levelZoom;
    } views[] = {{"history-100", 100, 100}, {"history-zoom-out", 40, 60}, {"history-zoom-in", 250, 200}};
    for (const View& v : views)
    {
        SCOPED_TRACE(v.name);
        panel.SetTimeZoom(v.timeZoom);
        panel.SetLevelZoom(v.levelZoom);
        panel.Graph().InvalidateLayout();
        const wxImage image = Render(panel, v.name);
        const SrcModHistoryGraph& g = panel.Graph();
        const int w = image.GetWidth();
        ASSERT_EQ(g.Layout().GraphWidth(), w - 96);
        const wxColour frame(150, 150, 150);
        // Exact pixels: the frame's corners, and nothing smeared beside them.
        EXPECT_EQ(Pixel(image, 50, 45), frame);
        EXPECT_EQ(Pixel(image, w - 46, 45), frame);
        EXPECT_EQ(Pixel(image, 50, 45 + g.Layout().ChannelHeight() + 5), frame);
        EXPECT_EQ(Pixel(image, 49, 60), wxColour(0, 0, 0));
        EXPECT_EQ(Pixel(image, 50, 44), wxColour(0, 0, 0));
        // The 0 dB line of both channels, where it fits.
        for (int c = 0; c < 2; ++c)
        {
            const int y = 46 + c * g.Layout().ChannelHeight() + g.View().ZeroOffset();
            if (g.View().ZeroOffset() < g.Layout().PlotHeight())
            {
                EXPECT_TRUE(RowHas(image, y, 52, 80, wxColour(0, 120, 0))) << "channel " << c;
            }
        }
        // The bar of 100 resets in channel 2 spans its plot, in the resets' colour.
        bool found = false;
        const int chTop = 46 + g.Layout().ChannelHeight();
        for (int x = 51; x < w - 46 && !found; ++x)
            found = Pixel(image, x, chTop + g.Layout().PlotHeight() / 2) == wxColour(250, 200, 0) &&
                    Pixel(image, x, chTop + 3) == wxColour(250, 200, 0);
        EXPECT_TRUE(found);
    }
    guitest::SaveScreenshot(window.frame, "history-window");
}

TEST(HistoryPanel, SaveFailuresAreReportedNeverSuccess)
{
    TempDir dir;
    Window window;
    SrcModHistoryPanel& panel = *window.panel;
    GenerateHistory(panel, 10);
    wxString caption, text;
    const wxString missing = wxString::FromUTF8((dir / "no/such/x.mlh").c_str());
    bool saved = true;
    wxTEST_DIALOG(saved = panel.SaveHistory(missing), ExpectError(&caption, &text));
    EXPECT_FALSE(saved);
    EXPECT_EQ(caption, "Error");
    EXPECT_EQ(text, "Can not open \"" + missing + "\" for writing\nthe  Modulation Level History.");
    // A disk that takes nothing: the box says so.
    wxTEST_DIALOG(saved = panel.SaveHistory("/dev/full"), ExpectError(&caption, &text));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(text.StartsWith("Can not write \"/dev/full\" completely")) << text;
    // A character no path may hold: no file, no box.
    EXPECT_FALSE(panel.SaveHistory(wxString::FromUTF8((dir / "a?.mlh").c_str())));
    EXPECT_TRUE(panel.SaveHistory(wxString::FromUTF8((dir / "ok.mlh").c_str())));
    EXPECT_EQ(ReadBytes(dir / "ok.mlh").size(), 44u + 12u * 20u);
}

TEST(HistoryPanel, LoadShowsTheFileOrSaysWhyNot)
{
    TempDir dir;
    Window window;
    SrcModHistoryPanel& panel = *window.panel;
    GenerateHistory(panel, 30);
    wxString caption, text;
    bool loaded = true;
    const wxString missing = wxString::FromUTF8((dir / "missing.mlh").c_str());
    wxTEST_DIALOG(loaded = panel.LoadHistory(missing), ExpectError(&caption, &text));
    EXPECT_FALSE(loaded);
    EXPECT_EQ(text, "Can not open \"" + missing + "\" for loading\nModulation Level History.");
    std::vector<uint8_t> bad(44, 0);
    PutWord(bad, 0, 0x12345678u);
    WriteBytes(dir / "bad.mlh", bad);
    // The panel's own history cut to its first 120 bytes.
    ASSERT_TRUE(panel.SaveHistory(wxString::FromUTF8((dir / "cut.mlh").c_str())));
    std::vector<uint8_t> cut = ReadBytes(dir / "cut.mlh");
    ASSERT_GT(cut.size(), 120u);
    cut.resize(120);
    WriteBytes(dir / "cut.mlh", cut);
    for (const char* name : {"bad.mlh", "cut.mlh"})
    {
        SCOPED_TRACE(name);
        const wxString corrupt = wxString::FromUTF8((dir / name).c_str());
        wxTEST_DIALOG(loaded = panel.LoadHistory(corrupt), ExpectError(&caption, &text));
        EXPECT_FALSE(loaded);
        EXPECT_EQ(text, "\"" + corrupt + "\" seems to be corrupt.\n");
        EXPECT_EQ(SrcModHistoryStore::Locked(panel.Store()).Data().recordCount, 60);
    }

    // A file of 600 points with zooms out of range and its view at point 300.
    SrcModHistoryStore other(1600);
    other.Init(2, 65536, 2822400);
    AppendRamp(other, 2, 600);
    {
        SrcModHistoryStore::Locked locked(other);
        locked.SetViewPosition(600);
        locked.SetLevelZoom(0);
        locked.SetTimeZoom(1000);
    }
    ASSERT_EQ(other.Save((dir / "good.mlh").c_str()), SrcModHistoryFile::OK);
    ASSERT_TRUE(panel.LoadHistory(wxString::FromUTF8((dir / "good.mlh").c_str())));
    {
        SrcModHistoryStore::Locked locked(panel.Store());
        EXPECT_EQ(locked.Data().recordCount, 1200);
        EXPECT_EQ(locked.Data().timeZoom, 300);
        EXPECT_EQ(locked.Data().levelZoom, 2);
    }
    // The scroll position is a point: the first shown, visiblePoints before the view's.
    const int visible = panel.Graph().View().VisiblePoints();
    EXPECT_EQ(panel.GetScrollPos(wxHORIZONTAL), 300 - visible > 0 ? 300 - visible : 0);
    const wxImage image = Render(panel, "history-loaded");
    EXPECT_EQ(Pixel(image, 50, 45), wxColour(150, 150, 150));
}

TEST(HistoryPanel, FileDialogsRememberTheFolder)
{
    TempDir dir;
    Window window;
    SrcModHistoryPanel& panel = *window.panel;
    GenerateHistory(panel, 10);
    const wxString folder = wxString::FromUTF8(dir.Path().c_str());
    SrcThePreferences().Write("/LastDirs/ModLevHist", "/start");

    // The chooser the user answers: its title and folder are kept, its answer given.
    struct Asked
    {
        bool save;
        wxString title, folder;
    };
    std::vector<Asked> asked;
    wxString answer;
    SrcModHistoryPanel::FileChooser original = SrcModHistoryPanel::HistoryFileChooser();
    SrcModHistoryPanel::HistoryFileChooser() =
        [&](wxWindow* parent, bool save, const wxString& title, const wxString& from, wxString* path)
    {
        EXPECT_EQ(parent, &panel);
        asked.push_back({save, title, from});
        *path = answer;
        return !answer.empty();
    };
    wxString stored;
    panel.SaveHistoryDialog(); // cancelled
    SrcThePreferences().Read("/LastDirs/ModLevHist", &stored);
    EXPECT_EQ(stored, "/start");

    answer = folder + "/x.mlh";
    panel.SaveHistoryDialog();
    EXPECT_EQ(ReadBytes(dir / "x.mlh").size(), 44u + 12u * 20u);
    SrcThePreferences().Read("/LastDirs/ModLevHist", &stored);
    EXPECT_EQ(stored, folder);

    // A load that fails after OK still keeps its folder.
    SrcThePreferences().Write("/LastDirs/ModLevHist", "/start");
    wxString caption, text;
    answer = folder + "/none.mlh";
    wxTEST_DIALOG(panel.LoadHistoryDialog(), ExpectError(&caption, &text));
    SrcThePreferences().Read("/LastDirs/ModLevHist", &stored);
    EXPECT_EQ(stored, folder);
    SrcModHistoryPanel::HistoryFileChooser() = original;

    ASSERT_EQ(asked.size(), 3u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].title, "Save Modulation Level History");
    EXPECT_EQ(asked[0].folder, "/start");
    EXPECT_EQ(asked[2].title, "Open Modulation Level History");
    EXPECT_FALSE(asked[2].save);
}

// What the conversion thread calls: the data at once, the window's part later on the GUI thread.
TEST(HistoryPanel, ConversionThreadCallsPostTheirWindowWork)
{
    TempDir dir;
    Window window;
    SrcModHistoryPanel& panel = *window.panel;
    GenerateHistory(panel, 10);
    const unsigned long before = panel.Store().GetHistoryId();
    unsigned long id = 0;
    std::thread job(
        [&]
        {
            id = panel.Init(6, 65536, 5644800);
            AppendRamp(panel.Store(), 6, 5);
        });
    job.join();
    EXPECT_NE(id, before);
    ASSERT_TRUE(guitest::WaitFor([&] { return panel.Graph().Layout().ClientRect().IsEmpty(); }));
    panel.Refresh();
    guitest::Settle(window.frame);
    EXPECT_EQ(panel.Graph().Layout().ChannelHeight(), panel.Graph().Layout().GraphHeight() / 6);

    // A failed autosave returns at once; its box comes up on the GUI thread.
    wxString caption, text;
    const wxString missing = wxString::FromUTF8((dir / "gone/take1-p2d.mlh").c_str());
    bool saved = true;
    wxTEST_DIALOG(
        {
            std::thread autosave([&] { saved = panel.SaveHistory(missing, id); });
            autosave.join();
            EXPECT_FALSE(saved);
            EXPECT_TRUE(guitest::WaitFor([&] { return !text.empty(); }));
        },
        ExpectError(&caption, &text));
    EXPECT_TRUE(text.StartsWith("Can not open \"" + missing + "\" for writing"));
    // The history of an earlier Init is not the panel's any more: nothing written, no box.
    EXPECT_FALSE(panel.SaveHistory(wxString::FromUTF8((dir / "old.mlh").c_str()), before));
    EXPECT_FALSE(wxFileName::FileExists(wxString::FromUTF8((dir / "old.mlh").c_str())));
}
