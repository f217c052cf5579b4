// Window places: what a stored place restores, and a save and restore with real windows.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "GuiTestResources.h"
#include "GuiTestSupport.h"
#include "SrcPreferences.h"
#include "SrcWindowPosition.h"

namespace
{
// A frame whose contents need 300 x 200 pixels.
wxFrame* MakeFrame(const wxString& title)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, title, wxPoint(40, 40), wxSize(500, 400));
    wxPanel* panel = new wxPanel(frame);
    panel->SetMinSize(wxSize(300, 200));
    wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    frame->SetSizer(sizer);
    return frame;
}

void Store(const wxString& name, const char* part, int value)
{
    SrcThePreferences().Write("winpos/" + name + part, static_cast<long>(value));
}

void Forget(const wxString& name)
{
    for (const char* part : {"-x", "-y", "-dx", "-dy"})
        SrcThePreferences().DeleteEntry("winpos/" + name + part);
}
} // namespace

TEST(WindowPosition, StoredPositionOnTheScreen)
{
    const wxSize screen(1920, 1080);
    const struct
    {
        wxPoint stored, restored;
    } table[] = {
        {{100, 200}, {100, 200}},
        {{5000, 200}, {1820, 200}},
        // At the edge is as far off the screen as beyond it.
        {{1920, 1080}, {1820, 980}},
        {{1919, 1079}, {1919, 1079}},
        {{-8, -30}, {0, 0}},
        {{40, 20000}, {40, 980}},
    };
    for (const auto& e : table)
        EXPECT_EQ(SrcRestoredPosition(e.stored, screen), e.restored) << e.stored.x << "," << e.stored.y;
    // Never smaller than the contents need; a missing size (-1) gives the fitted one.
    EXPECT_EQ(SrcRestoredClientSize(wxSize(640, 480), wxSize(300, 200)), wxSize(640, 480));
    EXPECT_EQ(SrcRestoredClientSize(wxSize(100, 480), wxSize(300, 200)), wxSize(300, 480));
    EXPECT_EQ(SrcRestoredClientSize(wxSize(-1, -1), wxSize(300, 200)), wxSize(300, 200));
}

TEST(WindowPosition, SavedPlaceComesBackInANewWindow)
{
    guitest::UseTestHomeWithDataDir();
    Forget("wp-test");
    wxFrame* first = MakeFrame("first");
    first->Show();
    first->SetPosition(wxPoint(320, 240));
    first->SetClientSize(wxSize(520, 330));
    guitest::Settle(first);
    SrcSaveWindowPosition(first, "wp-test");
    const wxPoint where = first->GetPosition();
    const wxSize size = first->GetClientSize();
    EXPECT_EQ(where, wxPoint(320, 240));
    first->Destroy();

    wxFrame* second = MakeFrame("second");
    SrcRestoreWindowPosition(second, "wp-test", true);
    second->Show();
    guitest::Settle(second);
    EXPECT_EQ(second->GetPosition(), where);
    EXPECT_EQ(second->GetClientSize(), size);
    // Fitted to its contents, which is now its minimum.
    EXPECT_GE(second->GetMinSize().GetWidth(), 300);
    EXPECT_GE(second->GetMinSize().GetHeight(), 200);

    // Stored smaller than the contents need, or half stored: the fitted size.
    Store("wp-test", "-dx", 50);
    Store("wp-test", "-dy", 50);
    SrcRestoreWindowPosition(second, "wp-test", true);
    EXPECT_EQ(second->GetClientSize(), wxSize(300, 200));
    second->SetClientSize(wxSize(600, 600));
    SrcThePreferences().DeleteEntry("winpos/wp-test-dy");
    SrcRestoreWindowPosition(second, "wp-test", true);
    EXPECT_EQ(second->GetClientSize(), wxSize(300, 200));
    second->Destroy();
    guitest::Pump();
}

TEST(WindowPosition, HalfAPositionMovesNothingAndWithoutSizeKeepsTheSize)
{
    guitest::UseTestHomeWithDataDir();
    Forget("wp-half");
    wxFrame* frame = MakeFrame("half");
    frame->Show();
    guitest::Settle(frame);
    const wxPoint before = frame->GetPosition();
    Store("wp-half", "-x", 700);
    SrcRestoreWindowPosition(frame, "wp-half", false);
    EXPECT_EQ(frame->GetPosition(), before);

    // Beyond the screen, position only: moved back onto it, the size untouched.
    const wxSize screen = wxGetDisplaySize();
    const wxSize size = frame->GetClientSize();
    Store("wp-half", "-x", screen.x);
    Store("wp-half", "-y", 90);
    Store("wp-half", "-dx", 999);
    Store("wp-half", "-dy", 999);
    SrcRestoreWindowPosition(frame, "wp-half", false);
    guitest::Settle(frame);
    EXPECT_EQ(frame->GetPosition(), wxPoint(screen.x - 100, 90));
    EXPECT_EQ(frame->GetClientSize(), size);

    // Partly left of the screen is stored at the edge.
    frame->Move(-8, 30);
    guitest::Settle(frame);
    SrcSaveWindowPosition(frame, "wp-half");
    int x = -1;
    ASSERT_TRUE(SrcThePreferences().Read("winpos/wp-half-x", &x));
    EXPECT_EQ(x, 0);
    frame->Destroy();
    guitest::Pump();
}
