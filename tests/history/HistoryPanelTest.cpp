#include <gtest/gtest.h>

#include <cmath>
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
    ExpectError(wxString* caption, wxString* text) : wxExpectModal<wxMessageDialog>(wxID_OK), m_caption(caption), m_text(text) {}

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
    ~Window() { frame->Destroy(); guitest::Pump(); }
    wxFrame* frame;
    SrcModHistoryPanel* panel;
};

// Two channels as a master shows them: the input near -10 dB with a slow swell, the
// modulation level a few dB above, pushed to the limit at a few spots where the modulator reset.
void GenerateHistory(SrcModHistoryPanel& panel, int points)
{
    panel.Init(2, 65536, 2822400);
    Statuses s(2);
    for (int p = 0; p < points; ++p)
        for (int c = 0; c < 2; ++c)
        {
            const float swell = static_cast<float>(4.0 * std::sin(p / 40.0 + c));
            const float input = -11.0f + swell + (p % 7) * 0.3f;
            const bool hot = (c == 0 && (p == points - 60 || p == points - 20)) || (c == 1 && p == points - 45);
            s.Add(c, input, hot ? 3.0f : input + 6.5f, hot ? (c == 0 ? 40 : 100) : 0);
        }
    panel.AppendPoints(s.buffer);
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
        panel.Graph().clientRect = wxRect();
        const wxImage image = Render(panel, v.name);
        const SrcModHistoryGraph& g = panel.Graph();
        const int w = image.GetWidth();
        ASSERT_EQ(g.graphWidth, w - 96);
        const wxColour frame(150, 150, 150);
        // Exact pixels: the frame's corners, and nothing smeared beside them.
        EXPECT_EQ(Pixel(image, 50, 45), frame);
        EXPECT_EQ(Pixel(image, w - 46, 45), frame);
        EXPECT_EQ(Pixel(image, 50, 45 + g.channelHeight + 5), frame);
        EXPECT_EQ(Pixel(image, 49, 60), wxColour(0, 0, 0));
        EXPECT_EQ(Pixel(image, 50, 44), wxColour(0, 0, 0));
        // The 0 dB line of both channels, where it fits.
        for (int c = 0; c < 2; ++c)
        {
            const int y = 46 + c * g.channelHeight + g.zeroOffset;
            if (g.zeroOffset < g.plotHeight)
            {
                EXPECT_TRUE(RowHas(image, y, 52, 80, wxColour(0, 120, 0))) << "channel " << c;
            }
        }
        // The bar of 100 resets in channel 2 spans its plot, in the resets' colour.
        bool found = false;
        const int chTop = 46 + g.channelHeight;
        for (int x = 51; x < w - 46 && !found; ++x)
            found = Pixel(image, x, chTop + g.plotHeight / 2) == wxColour(250, 200, 0) &&
                    Pixel(image, x, chTop + 3) == wxColour(250, 200, 0);
        EXPECT_TRUE(found);
    }
    guitest::SaveScreenshot(window.frame, "history-window");
}
