// The start-up splash: the image the build draws, centred and on top, gone after its time.
#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/splash.h>
#include <wx/weakref.h>

#include "GuiTestSupport.h"
#include "SrcSplash.h"

// Shows the loaded image twice: first with a long timeout, so that flags, size and position can be
// read before Destroy ends it, then with a short one, so that it goes without help. The weak
// reference turns null once the window is deleted, which is what the last wait looks for.
TEST(Splash, ShowsTheBuiltImageCentredAndEndsByItself)
{
    wxBitmap image;
    ASSERT_TRUE(SrcLoadSplashImage(wxString(KORVANE_DATA_DIR) + "/images/splash.png", image));
    EXPECT_EQ(image.GetSize(), wxSize(480, 300));

    wxWeakRef<wxSplashScreen> splash = SrcShowSplash(image, 60000);
    ASSERT_TRUE(splash);
    guitest::Settle(splash);
    EXPECT_TRUE(splash->HasFlag(wxSTAY_ON_TOP));
    EXPECT_EQ(splash->GetParent(), nullptr);
    const wxRect r = splash->GetScreenRect();
    EXPECT_EQ(r.GetSize(), wxSize(480, 300));
    const wxSize screen = wxGetDisplaySize();
    // Halving odd sizes rounds, hence the 2 pixels of tolerance; on a 1920 wide screen x is 720
    // and 720 + 240 gives 960.
    EXPECT_NEAR(r.x + r.width / 2, screen.x / 2, 2);
    EXPECT_NEAR(r.y + r.height / 2, screen.y / 2, 2);
    guitest::SaveScreenshot(splash, "splash");
    splash->Destroy();
    guitest::Pump();

    wxWeakRef<wxSplashScreen> brief = SrcShowSplash(image, 100);
    EXPECT_TRUE(guitest::WaitFor([&] { return !brief; }));
}

TEST(Splash, MissingImageLoadsNothing)
{
    wxBitmap image;
    EXPECT_FALSE(SrcLoadSplashImage("", image));
    EXPECT_FALSE(SrcLoadSplashImage(wxString(KORVANE_DATA_DIR) + "/images/none.png", image));
    EXPECT_FALSE(image.IsOk());
}
