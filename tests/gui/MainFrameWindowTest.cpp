// The main window as a user sees it: the modes chosen by radio button and menu, the super-batch
// box, what is enabled before, during and after a run, files dropped on it, the manual, the log
// and history windows, and pictures of it in each mode.
#include <gtest/gtest.h>

#include <fstream>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/filefn.h>
#include <wx/radiobut.h>

#include "MainFrameTestSupport.h"
#include "SrcModHistoryLink.h"
#include "ValidatorTestSupport.h"

using namespace frametest;

namespace
{
class MainFrameWindow : public MainFrameTest
{
protected:
    // Records the click that a drop posts to open the editor, instead of opening it.
    void CatchEditClicks(SrcMainFrame* frame)
    {
        frame->Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { ++editClicks; }, wxXmlResource::GetXRCID("ID_BUTTON_EDITCONFIG"));
    }
    int editClicks = 0;
};

// Enabled states of the controls the update-UI pass sets, in one text for readable failures.
wxString Shown(SrcMainFrame* frame)
{
    wxString s;
    for (const char* id :
         {"ID_BUTTON_EDITCONFIG", "ID_BUTTON_CONVERT", "ID_BUTTON_ABORT", "ID_CHECK_SUPER_BATCH", "ID_RADIO_P2P"})
        s += wxString(id) + (frame->FindWindow(wxXmlResource::GetXRCID(id))->IsEnabled() ? "+ " : "- ");
    for (const char* id : {"ID_FILE_OPEN", "ID_MENU_RECENT", "ID_EDIT_CONFIG", "ID_PROC_CONV", "ID_PROC_PAUSE",
                           "ID_PROC_ABORT", "ID_SET_P2P"})
        s += wxString(id) + (Item(frame, id)->IsEnabled() ? "+ " : "- ");
    return s + Control<wxButton>(frame, "ID_BUTTON_CONVERT")->GetLabelText();
}

// A history window that records what the frame asks of it.
class FakeHistory : public SrcModHistoryLink
{
public:
    bool Show(bool show) override
    {
        shows += show ? 1 : 0;
        return true;
    }
    void SetFileMenuBusy(bool) override {}
    unsigned long Init(int, int, int) override { return 1; }
    void AppendPoints(const QDspScalarAudioBuffer<const QDspDsStatus*>&) override {}
    void UpdateLive() override {}
    bool SaveHistory(const wxString&, unsigned long) override { return false; }
    int shows = 0;
};
FakeHistory* madeHistory = nullptr;
wxString madeTitle;
wxEvtHandler* madeParent = nullptr;
wxRect madePlace;
} // namespace

TEST_F(MainFrameWindow, ModesFollowTheRadioButtonsAndTheMenu)
{
    ASSERT_TRUE(SaveWithInput<SrcConfigurationP2P>(dir / "live.src", WriteWav(dir / "take.wav")));
    SrcMainFrame* frame = Build();
    frame->Show();
    guitest::Settle(frame);
    ASSERT_TRUE(frame->LoadConfigurationFile(wxFileName(Str(dir / "live.src"))));
    EXPECT_TRUE(Control<wxButton>(frame, "ID_BUTTON_CONVERT")->IsEnabled());

    wxRadioButton* d2p = Control<wxRadioButton>(frame, "ID_RADIO_D2P");
    ASSERT_TRUE(Click(
        d2p, [&] { return frame->Workspace().GetMode() == SRC_MODE_D2P; }, ClickAt::Mark));
    EXPECT_EQ(frame->GetTitle(), "Korvane - [d2p] ");
    EXPECT_TRUE(Item(frame, "ID_SET_D2P")->IsChecked());
    EXPECT_FALSE(Item(frame, "ID_SET_P2P")->IsChecked());
    // An empty D2P configuration fails its check: nothing to convert.
    EXPECT_FALSE(Control<wxButton>(frame, "ID_BUTTON_CONVERT")->IsEnabled());
    EXPECT_FALSE(Item(frame, "ID_PROC_CONV")->IsEnabled());

    // Only the selected mode is checked again: P2P keeps its earlier result.
    frame->Workspace().SetValid(SRC_MODE_P2P, false);
    ASSERT_TRUE(Choose(frame, "ID_SET_P2D"));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2D);
    EXPECT_FALSE(frame->Workspace().IsValid(SRC_MODE_P2P));
    EXPECT_TRUE(Control<wxRadioButton>(frame, "ID_RADIO_P2D")->GetValue());
    EXPECT_TRUE(Item(frame, "ID_SET_P2D")->IsChecked());
    ASSERT_TRUE(Choose(frame, "ID_SET_P2P"));
    EXPECT_TRUE(frame->Workspace().IsValid(SRC_MODE_P2P));
    EXPECT_EQ(frame->GetTitle(), "Korvane - [p2p] live");

    // The super-batch box: Convert is offered whatever the mode's check says; no mode can be chosen.
    ASSERT_TRUE(Choose(frame, "ID_SET_D2P"));
    wxCheckBox* box = frame->SuperBatchCheck();
    ASSERT_TRUE(Click(
        box, [&] { return box->GetValue() && frame->GetTitle() == "Korvane - Super Batch"; }, ClickAt::Mark));
    EXPECT_TRUE(Control<wxButton>(frame, "ID_BUTTON_CONVERT")->IsEnabled());
    EXPECT_FALSE(d2p->IsEnabled());
    EXPECT_FALSE(Item(frame, "ID_SET_P2P")->IsEnabled());
    EXPECT_FALSE(Choose(frame, "ID_SET_P2P"));
    guitest::SaveScreenshot(frame, "main-frame-super-batch");
    ASSERT_TRUE(Click(
        box, [&] { return !box->GetValue() && frame->GetTitle() == "Korvane - [d2p] "; }, ClickAt::Mark));
    EXPECT_TRUE(d2p->IsEnabled());
}

TEST_F(MainFrameWindow, ARunLocksEverythingThatEditsUntilItsObjectIsGone)
{
    SrcMainFrame* frame = Build();
    frame->Show();
    guitest::Settle(frame);
    frame->Workspace().SetValid(SRC_MODE_P2P, true);
    frame->UpdateWindowUI();
    const wxString idle = Shown(frame);
    EXPECT_EQ(idle, "ID_BUTTON_EDITCONFIG+ ID_BUTTON_CONVERT+ ID_BUTTON_ABORT- ID_CHECK_SUPER_BATCH+ ID_RADIO_P2P+ "
                    "ID_FILE_OPEN+ ID_MENU_RECENT+ ID_EDIT_CONFIG+ ID_PROC_CONV+ ID_PROC_PAUSE- ID_PROC_ABORT- "
                    "ID_SET_P2P+ Convert");

    IdleConversion* run = new IdleConversion(frame);
    frame->Launcher().Adopt(run);
    frame->UpdateWindowUI();
    EXPECT_EQ(Shown(frame), "ID_BUTTON_EDITCONFIG- ID_BUTTON_CONVERT+ ID_BUTTON_ABORT+ ID_CHECK_SUPER_BATCH- "
                            "ID_RADIO_P2P- ID_FILE_OPEN- ID_MENU_RECENT- ID_EDIT_CONFIG- ID_PROC_CONV+ "
                            "ID_PROC_PAUSE+ ID_PROC_ABORT+ ID_SET_P2P- Pause");
    guitest::SaveScreenshot(frame, "main-frame-running");
    // No editing through the menu either, and no drop.
    EXPECT_FALSE(Choose(frame, "ID_FILE_OPEN"));
    EXPECT_FALSE(Choose(frame, "ID_EDIT_CONFIG"));
    wxString caption, text;
    wxArrayString dropped;
    dropped.Add("x.wav");
    wxTEST_DIALOG(frame->OnDropFiles(dropped), Answer(wxID_OK, &caption, &text));
    EXPECT_EQ(caption, "Note");
    EXPECT_EQ(text, "Drag and Drop is not allowed when a conversion is running.");

    run->paused = true;
    frame->UpdateWindowUI();
    EXPECT_EQ(Shown(frame), "ID_BUTTON_EDITCONFIG- ID_BUTTON_CONVERT+ ID_BUTTON_ABORT+ ID_CHECK_SUPER_BATCH- "
                            "ID_RADIO_P2P- ID_FILE_OPEN- ID_MENU_RECENT- ID_EDIT_CONFIG- ID_PROC_CONV- "
                            "ID_PROC_PAUSE- ID_PROC_ABORT+ ID_SET_P2P- Continue");

    // Abort confirmed, the stopping conversion still reads its configuration.
    frame->SetAbortRequested(true);
    frame->UpdateWindowUI();
    EXPECT_EQ(Shown(frame), "ID_BUTTON_EDITCONFIG- ID_BUTTON_CONVERT- ID_BUTTON_ABORT- ID_CHECK_SUPER_BATCH- "
                            "ID_RADIO_P2P- ID_FILE_OPEN- ID_MENU_RECENT- ID_EDIT_CONFIG- ID_PROC_CONV- "
                            "ID_PROC_PAUSE- ID_PROC_ABORT- ID_SET_P2P- Convert");
    guitest::SaveScreenshot(frame, "main-frame-aborting");

    frame->Launcher().Release();
    delete run;
    frame->SetAbortRequested(false);
    frame->UpdateWindowUI();
    EXPECT_EQ(Shown(frame), idle);
}

TEST_F(MainFrameWindow, DroppedFilesGoToTheModeTheFirstOnePicks)
{
    SrcMainFrame* frame = Build();
    frame->Show();
    CatchEditClicks(frame);
    wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_TRUE(target);

    // A DSD file while P2P is selected: D2P takes it; the editor opens after the drop.
    ASSERT_TRUE(valtest::WriteDff(dir / "TAKE.DFF", 2822400, 2, 4096));
    wxArrayString dsd;
    dsd.Add(Str(dir / "TAKE.DFF"));
    EXPECT_TRUE(target->OnDropFiles(10, 10, dsd));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_D2P);
    EXPECT_EQ(frame->Workspace().GetD2P().GetInputFiles().size(), 1u);
    EXPECT_TRUE(frame->Workspace().IsModified(SRC_MODE_D2P));
    EXPECT_EQ(editClicks, 0);
    EXPECT_TRUE(guitest::WaitFor([&] { return editClicks == 1; }));

    // PCM files while D2P is selected: P2P; a DSD file behind them is offered to P2P too.
    wxArrayString pcm;
    pcm.Add(Str(WriteWav(dir / "a.wav")));
    pcm.Add(Str(WriteWav(dir / "b.wav")));
    pcm.Add(Str(dir / "TAKE.DFF"));
    EXPECT_TRUE(target->OnDropFiles(10, 10, pcm));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2P);
    EXPECT_EQ(frame->Workspace().GetP2P().GetInputFiles().size(), 2u);
    EXPECT_EQ(frame->Workspace().GetD2P().GetInputFiles().size(), 1u);
    EXPECT_TRUE(frame->Workspace().IsValid(SRC_MODE_P2P));
    EXPECT_EQ(frame->GetTitle(), "Korvane - [p2p] ");

    // P2D keeps PCM drops; a file that cannot be read adds nothing but still counts as a change.
    ASSERT_TRUE(Choose(frame, "ID_SET_P2D"));
    wxArrayString unreadable;
    unreadable.Add(Str(dir / "nothing.wav"));
    EXPECT_TRUE(target->OnDropFiles(10, 10, unreadable));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2D);
    EXPECT_TRUE(frame->Workspace().GetP2D().GetInputFiles().empty());
    EXPECT_TRUE(frame->Workspace().IsModified(SRC_MODE_P2D));
    EXPECT_TRUE(guitest::WaitFor([&] { return editClicks == 3; }));

    // While an editor is open a drop is refused, and still reported to the toolkit as taken.
    frame->SetEditorOpen(true);
    wxString caption, text;
    bool taken = false;
    wxTEST_DIALOG(taken = target->OnDropFiles(10, 10, pcm), Answer(wxID_OK, &caption, &text));
    EXPECT_TRUE(taken);
    EXPECT_EQ(caption, "Note");
    EXPECT_EQ(text, "Drag and Drop works only when all configuration editors are closed.");
    EXPECT_TRUE(frame->Workspace().GetP2D().GetInputFiles().empty());
    frame->SetEditorOpen(false);
    guitest::Pump();
    EXPECT_EQ(editClicks, 3);
}

TEST_F(MainFrameWindow, HelpOpensTheManualThatShipsOrSaysWhyNot)
{
    std::vector<wxString> opened;
    bool launches = true;
    SrcMainFrame::ManualViewer() = [&](const wxString& path)
    {
        opened.push_back(path);
        return launches;
    };
    SrcMainFrame* frame = Build();
    frame->Show();

    // Without the key: the manual built beside the program.
    ASSERT_TRUE(Choose(frame, wxID_HELP));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], wxString(KORVANE_DATA_DIR) + "/manual/Korvane.pdf");
    std::ifstream pdf(opened[0].utf8_string(), std::ios::binary);
    char magic[5] = {};
    pdf.read(magic, 4);
    EXPECT_STREQ(magic, "%PDF");

    const struct
    {
        const char* value; // null: the shipped manual
        bool launches;
    } cases[] = {{"", true}, {"/no/such/manual.pdf", true}, {nullptr, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value ? c.value : "viewer fails");
        if (c.value)
            SrcThePreferences().Write("/Settings/ManualPdf", wxString(c.value));
        else
            SrcThePreferences().DeleteEntry("/Settings/ManualPdf");
        launches = c.launches;
        const wxString path = c.value ? wxString(c.value) : opened[0];
        wxString caption, text;
        wxTEST_DIALOG(Choose(frame, wxID_HELP), Answer(wxID_OK, &caption, &text));
        EXPECT_EQ(caption, "Error");
        // The manual is there but nothing opens it: the viewer is named as the cause, not the file.
        EXPECT_EQ(text, (c.launches ? "Can not load manual from \"" : "No application could open the manual \"") +
                            path + "\".");
        EXPECT_TRUE(LogShows(frame, text));
    }
    // Only the viewer was asked, never with an empty or missing path.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(MainFrameWindow, ViewShowsTheLogAndTheHistoryWindow)
{
    SrcMainFrame* frame = Build();
    frame->Show();
    wxWindow* log = wxWindow::FindWindowByName(SrcFrameLog::NAME, frame);
    ASSERT_TRUE(log);
    ASSERT_TRUE(guitest::WaitFor([&] { return log->IsShown(); }));
    ASSERT_TRUE(Choose(frame, "ID_VIEW_LOG"));
    EXPECT_FALSE(log->IsShown());
    // Its shortcut from the main window brings it back.
    guitest::Settle(frame);
    ASSERT_TRUE(guitest::FocusOn(Control<wxButton>(frame, "ID_BUTTON_EDITCONFIG")));
    wxUIActionSimulator sim;
    sim.Char('l', wxMOD_CONTROL);
    EXPECT_TRUE(guitest::WaitFor([&] { return log->IsShown(); }, 10000));

    // Without a history window in the program the command says so.
    SrcModHistoryLink::Factory installed = SrcModHistoryLink::WindowFactory();
    SrcModHistoryLink::WindowFactory() = nullptr;
    ASSERT_TRUE(Choose(frame, "ID_VIEW_HIST"));
    EXPECT_FALSE(frame->HistoryWindow());
    EXPECT_TRUE(LogShows(frame, "The modulation level history window is not available in this build."));

    // Made once, with the frame as its parent, and shown at every use.
    SrcModHistoryLink::WindowFactory() =
        [](wxEvtHandler* parent, const wxString& title, int x, int y, int width, int height)
    {
        madeParent = parent;
        madeTitle = title;
        madePlace = wxRect(x, y, width, height);
        return static_cast<SrcModHistoryLink*>(madeHistory = new FakeHistory);
    };
    ASSERT_TRUE(Choose(frame, "ID_VIEW_HIST"));
    ASSERT_TRUE(Choose(frame, "ID_VIEW_HIST"));
    SrcModHistoryLink::WindowFactory() = installed;
    ASSERT_TRUE(madeHistory);
    EXPECT_EQ(frame->HistoryWindow(), madeHistory);
    EXPECT_EQ(madeParent, frame);
    EXPECT_EQ(madeTitle, "Korvane MLH");
    EXPECT_EQ(madePlace, wxRect(50, 50, 600, 200));
    EXPECT_EQ(madeHistory->shows, 2);
    frame->SetHistoryWindow(nullptr);
    delete madeHistory;
    madeHistory = nullptr;
}

TEST_F(MainFrameWindow, PicturesOfTheThreeModes)
{
    const std::string take = WriteWav(dir / "take.wav");
    ASSERT_TRUE(SaveWithInput<SrcConfigurationP2P>(dir / "studio session.src", take));
    ASSERT_TRUE(SaveWithInput<SrcConfigurationP2D>(dir / "to dsd64.src", take));
    ASSERT_TRUE(valtest::WriteDff(dir / "master.dff", 2822400, 2, 4096));
    ASSERT_TRUE(SaveWithInput<SrcConfigurationD2P>(dir / "from dsd.src", dir / "master.dff"));

    SrcMainFrame* frame = Build();
    frame->Show();
    for (const char* name : {"studio session.src", "to dsd64.src", "from dsd.src"})
        ASSERT_TRUE(frame->LoadConfigurationFile(wxFileName(Str(dir / name))));
    const struct
    {
        SrcConversionMode mode;
        const char* title;
        const char* picture;
    } modes[] = {{SRC_MODE_P2P, "Korvane - [p2p] studio session", "main-frame-p2p"},
                 {SRC_MODE_P2D, "Korvane - [p2d] to dsd64", "main-frame-p2d"},
                 {SRC_MODE_D2P, "Korvane - [d2p] from dsd", "main-frame-d2p"}};
    for (const auto& m : modes)
    {
        frame->SetMode(m.mode);
        EXPECT_EQ(frame->GetTitle(), m.title);
        EXPECT_TRUE(frame->Workspace().IsValid(m.mode));
        EXPECT_TRUE(Control<wxButton>(frame, "ID_BUTTON_CONVERT")->IsEnabled());
        EXPECT_TRUE(guitest::SaveScreenshot(frame, m.picture));
    }
}
