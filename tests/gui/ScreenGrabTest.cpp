/*
 * Recolours one visible frame three times and compares a pixel of each screen capture with the
 * colour just set, then expects a capture wholly off the screen to be refused.
 */
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>

#include "GuiTestSupport.h"

// Screenshots are looked at to judge the windows: each must show the screen as it is now.
TEST(ScreenGrab, EveryGrabShowsTheScreenAsItIsNow)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "grab", wxPoint(200, 200), wxSize(120, 80));
    frame->SetBackgroundColour(*wxRED);
    frame->Show();
    const wxColour colours[] = {*wxRED, *wxBLUE, *wxGREEN};
    for (const wxColour& c : colours)
    {
        frame->SetBackgroundColour(c);
        frame->Refresh();
        // Refresh only asks for a repaint; a grab taken too early could still show the previous
        // colour.
        guitest::Settle(frame);
        wxImage image;
        const wxRect r = frame->GetScreenRect();
        ASSERT_TRUE(guitest::CaptureScreen(r, image));
        EXPECT_EQ(image.GetWidth(), r.width);
        EXPECT_EQ(wxColour(image.GetRed(10, 10), image.GetGreen(10, 10), image.GetBlue(10, 10)), c);
    }
    wxImage outside;
    EXPECT_FALSE(guitest::CaptureScreen(wxRect(-500, -500, 100, 100), outside)) << "nothing of it is on the screen";
    frame->Destroy();
    guitest::Pump();
}
