/*
 * Checks the about dialog with its XRC resource loaded and again without it: the text of its
 * version label, whether its layout fits, and what ShowModal returns. The loaded resource is
 * shared state, so the second test loads it again after unloading it.
 */
#include <gtest/gtest.h>

#include <wx/msgdlg.h>
#include <wx/regex.h>
#include <wx/stattext.h>

#include "DialogTestSupport.h"
#include "SrcAboutDlg.h"

using namespace dialogtest;

TEST(AboutDialog, ShowsTheVersionAndBuildTimeAndClosesWithOK)
{
    ASSERT_TRUE(LoadResource("about.xrc"));
    const wxString stamp = SrcAboutDlg::BuildStamp();
    // The day may be padded with a space, as the compiler's date macro does, so "Jan  2 2025"
    // matches as well as "Jan 12 2025".
    EXPECT_TRUE(wxRegEx("^[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}$").Matches(stamp)) << stamp;
    EXPECT_EQ(SrcAboutDlg::VersionLabel("01.61-27", "Jan  2 2025, 10:11:12"), "01.61-27 (Jan  2 2025, 10:11:12)");

    SrcAboutDlg about(nullptr, "01.61-27");
    ASSERT_TRUE(about.IsLoaded());
    wxStaticText* version = Find<wxStaticText>(&about, "ID_TEXT_VERSION");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->GetLabel(), "01.61-27 (" + stamp + ")");

    const int result = RunModal(&about,
                                [&]
                                {
                                    EXPECT_TRUE(guitest::SaveScreenshot(&about, "about"));
                                    const wxSize best = about.GetBestSize();
                                    EXPECT_GE(about.GetClientSize().x, best.x) << "the layout fits";
                                    EXPECT_GE(version->GetSize().x, version->GetBestSize().x)
                                        << "the version label is not clipped";
                                    Click(Find<wxWindow>(&about, "wxID_OK"));
                                });
    EXPECT_EQ(result, wxID_OK);
}

TEST(AboutDialog, AMissingResourceShowsAnErrorInsteadOfAnEmptyWindow)
{
    UnloadResource("about.xrc");
    {
        SrcAboutDlg about(nullptr, "01.61-27");
        EXPECT_FALSE(about.IsLoaded());
        int result = 0;
        // ShowModal puts up a message box here, which the macro expects and answers with OK; the
        // dialog itself still has to report cancel.
        wxTEST_DIALOG(result = about.ShowModal(), wxExpectModal<wxMessageDialog>(wxID_OK));
        EXPECT_EQ(result, wxID_CANCEL);
    }
    ASSERT_TRUE(LoadResource("about.xrc"));
}
