// The main frame as the window start builds it: its size from the panel, its log window, the
// templates of the three modes, configuration files, missing resources, and its close.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "MainFrameTestSupport.h"

using namespace frametest;

namespace
{
// Names the suite in the test output and adds nothing else; preferences, resources and window
// clean-up come from the base fixture.
class MainFrame : public MainFrameTest
{
};
} // namespace

// Runs with every window position and template preference cleared by SetUp, so it checks the
// defaults that apply when nothing is stored.
TEST_F(MainFrame, TakesThePanelsSizeAndOpensItsLogWindowBesideIt)
{
    SrcMainFrame* frame = Build();
    ASSERT_TRUE(frame->IsComplete());
    frame->Show();
    guitest::Settle(frame);
    // The mode shows in the title; a configuration without a file adds no name.
    EXPECT_EQ(frame->GetTitle(), "Korvane - [p2p] ");
    EXPECT_EQ(frame->GetPosition(), wxPoint(50, 50));
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    EXPECT_EQ(frame->GetId(), wxXmlResource::GetXRCID("KorvanePanel"));
    // The frame bears the panel's id itself, so the panel is looked for among its children.
    wxPanel* panel = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (child->GetId() == frame->GetId() && dynamic_cast<wxPanel*>(child))
            panel = dynamic_cast<wxPanel*>(child);
    ASSERT_TRUE(panel);
    // Build asks for 450 by 600, so a different client size shows that the requested size gave way
    // to the panel's own.
    EXPECT_NE(frame->GetClientSize(), wxSize(450, 600));
    EXPECT_EQ(panel->GetSize(), panel->GetBestSize());
    ASSERT_TRUE(frame->GetStatusBar());
    EXPECT_EQ(frame->GetStatusBar()->GetFieldsCount(), 2);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Welcome.");
    ASSERT_TRUE(frame->ProgressGauge());
    EXPECT_EQ(frame->ProgressGauge()->GetRange(), 1000);
    EXPECT_EQ(frame->GetMenuBar(), frame->LoadedMenuBar());
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2P);
    // Compares addresses, not contents: the lookup by mode must return the workspace's own P2D
    // object, even while P2P is the current mode.
    EXPECT_EQ(frame->Workspace().GetConfiguration(SRC_MODE_P2D), &frame->Workspace().GetP2D());

    wxWindow* log = wxWindow::FindWindowByName("SRC_LOG_FRAME", frame);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->GetParent(), frame);
    guitest::Settle(log);
    EXPECT_TRUE(log->IsShown());
    // GetRight is the last column inside the rectangle, so a log window that touches the frame
    // passes: a frame at x 50 and 400 wide ends at 449, and a log starting at 450 is beside it.
    EXPECT_GT(log->GetScreenRect().GetLeft(), frame->GetScreenRect().GetRight());
    guitest::SaveScreenshot(frame, "main-frame");
}

TEST_F(MainFrame, StoredPlaceMovesItButNeverSizesIt)
{
    // The four entries must be in place before Build. The size of 900 by 900 is stored as bait:
    // the position has to be taken over and the width has to stay below 900.
    SrcThePreferences().Write("winpos/main-x", 300L);
    SrcThePreferences().Write("winpos/main-y", 120L);
    SrcThePreferences().Write("winpos/main-dx", 900L);
    SrcThePreferences().Write("winpos/main-dy", 900L);
    SrcMainFrame* frame = Build();
    frame->Show();
    guitest::Settle(frame);
    EXPECT_EQ(frame->GetPosition(), wxPoint(300, 120));
    EXPECT_LT(frame->GetClientSize().GetWidth(), 900);

    // Closing stores both windows' places.
    frame->Close();
    // Closing a top-level window deletes it later, from the event loop. Once the list is empty the
    // log window is gone too, and frame must not be used any more.
    ASSERT_TRUE(guitest::WaitFor([] { return wxTopLevelWindows.empty(); }));
    // The starting values would fail the checks below, so an entry that was not written cannot
    // pass unnoticed.
    int x = 0, logX = -1, logDx = -1;
    EXPECT_TRUE(SrcThePreferences().Read("winpos/main-x", &x));
    EXPECT_EQ(x, 300);
    EXPECT_TRUE(SrcThePreferences().Read("winpos/log-x", &logX));
    EXPECT_GT(logX, 300);
    EXPECT_TRUE(SrcThePreferences().Read("winpos/log-dx", &logDx));
    EXPECT_GT(logDx, 0);
}

TEST_F(MainFrame, TemplatesFillTheConfigurationsAndABadOneIsDropped)
{
    // The postfix differs from what a P2P configuration would hold without the template, which
    // makes the template's effect visible after Build.
    SrcConfigurationP2P p2pTemplate;
    p2pTemplate.SetPostfix("-mastered");
    ASSERT_EQ(p2pTemplate.SaveToFile(Str(dir / "p2p-template.src")), 0);
    SrcThePreferences().Write("/Settings/TemplateP2P", Str(dir / "p2p-template.src"));
    // No file is created at this path, so loading this template has to fail while the P2P one
    // succeeds.
    SrcThePreferences().Write("/Settings/TemplateP2D", Str(dir / "missing.src"));

    SrcMainFrame* frame = Build();
    ASSERT_TRUE(frame->IsComplete());

    EXPECT_EQ(frame->Workspace().GetP2P().GetPostfix(), "-mastered");
    // A template gives a configuration no file of its own: saving must ask for one.
    EXPECT_FALSE(frame->Workspace().GetP2P().GetFileName().IsOk());
    EXPECT_EQ(frame->Workspace().GetP2D().GetPostfix(), "-p2d");
    // The entry is emptied, not deleted: Read still returns true and replaces this marker with an
    // empty string.
    wxString key = "unchanged";
    EXPECT_TRUE(SrcThePreferences().Read("/Settings/TemplateP2D", &key));
    EXPECT_EQ(key, "");
    // Filling a configuration from its template does not count as a change by the user.
    EXPECT_FALSE(frame->Workspace().IsModified(SRC_MODE_P2P));
    // The log window existed already: the error went there and to cerr.log.
    wxWindow* log = wxWindow::FindWindowByName("SRC_LOG_FRAME", frame);
    ASSERT_TRUE(log);
    wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(log->FindWindow(wxXmlResource::GetXRCID("ID_TEXTCTRL_LOG")));
    ASSERT_TRUE(text);
    // Log lines arrive through events, so the end of the message is awaited before the full text
    // with its path is compared.
    ASSERT_TRUE(guitest::WaitFor([&] { return text->GetValue().Contains("Ignored and removed."); }));
    EXPECT_TRUE(
        text->GetValue().Contains("Invalid template \"" + Str(dir / "missing.src") + "\". Ignored and removed."));
}

TEST_F(MainFrame, ConfigurationFilesSelectTheirMode)
{
    const std::string take = WriteWav(dir / "take.wav");
    ASSERT_TRUE(SaveWithInput<SrcConfigurationP2P>(dir / "a.src", take));
    ASSERT_TRUE(SaveWithInput<SrcConfigurationP2D>(dir / "b.src", take));
    // The temporary stream is destroyed at the end of the statement, which closes the file before
    // the frame reads it.
    std::ofstream(dir / "c.src") << "not a configuration\n";

    SrcMainFrame* frame = Build();
    ASSERT_TRUE(frame->IsComplete());
    // A new frame starts in P2P, so the P2D file goes first; loading a.src afterwards proves the
    // switch in the other direction.
    EXPECT_TRUE(frame->LoadConfigurationFile(wxFileName(Str(dir / "b.src"))));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2D);
    EXPECT_EQ(frame->Workspace().GetP2D().GetInputFiles().size(), 1u);
    EXPECT_EQ(frame->Workspace().GetP2D().GetFileName().GetFullPath(), Str(dir / "b.src"));
    EXPECT_TRUE(frame->LoadConfigurationFile(wxFileName(Str(dir / "a.src"))));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2P);
    EXPECT_TRUE(frame->Workspace().IsValid(SRC_MODE_P2P));
    // A file that cannot be read as a configuration leaves the mode and the loaded input as they
    // were: still P2P, still one file.
    EXPECT_FALSE(frame->LoadConfigurationFile(wxFileName(Str(dir / "c.src"))));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2P);
    EXPECT_EQ(frame->Workspace().GetP2P().GetInputFiles().size(), 1u);
}

TEST_F(MainFrame, MissingResourcesAreLoggedAndMakeNoWindow)
{
    // The panel without its gauge, and no menu bar at all.
    const wxString main = guitest::ResourceFile("main.xrc");
    wxString broken;
    {
        std::ifstream in(main.utf8_string());
        std::stringstream s;
        s << in.rdbuf();
        broken = Str(s.str());
    }
    // Renaming keeps the XML well formed, so the file itself loads and the failure appears only
    // when the frame looks the names up.
    broken.Replace("name=\"ID_GAUGE_PROGRESS\"", "name=\"ID_GAUGE_ELSEWHERE\"");
    broken.Replace("name=\"KorvaneMainMenu\"", "name=\"SomeOtherMenu\"");
    const std::string brokenPath = dir / "broken.xrc";
    std::ofstream(brokenPath) << broken.utf8_string();
    // The intact file has to go first, since a lookup searches all loaded files and would still
    // find the original names there.
    ASSERT_TRUE(wxXmlResource::Get()->Unload(main));
    ASSERT_TRUE(wxXmlResource::Get()->Load(Str(brokenPath)));

    // No log window comes up, so the errors reach the error stream itself.
    std::ostringstream errors;
    // The redirection covers Build alone. The old buffer must be back before errors goes out of
    // scope, or cerr would write to a destroyed buffer.
    std::streambuf* own = std::cerr.rdbuf(errors.rdbuf());
    SrcMainFrame* frame = Build();
    std::cerr.rdbuf(own);
    // The constructor still yields a frame object when resources are missing; IsComplete is how
    // the caller learns of it.
    EXPECT_FALSE(frame->IsComplete());
    EXPECT_FALSE(frame->ProgressGauge());
    EXPECT_FALSE(wxWindow::FindWindowByName("SRC_LOG_FRAME", frame));
    EXPECT_NE(errors.str().find("The resource \"KorvaneMainMenu\" can not be loaded. Please check your installation."),
              std::string::npos)
        << errors.str();
    EXPECT_NE(errors.str().find("The resource \"KorvanePanel\" has no wxGauge ID_GAUGE_PROGRESS."), std::string::npos)
        << errors.str();
    frame->Destroy();

    // The resource store is shared by the whole process, so the intact file is put back for the
    // tests that follow.
    ASSERT_TRUE(wxXmlResource::Get()->Unload(Str(brokenPath)));
    ASSERT_TRUE(wxXmlResource::Get()->Load(main));
}
