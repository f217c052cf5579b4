// The main frame's configuration files as a user meets them: File > Open, Save and Save As
// through the file chooser, the question before a ".src" twin is replaced, a blank
// configuration, and the recent files in the File menu.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <tuple>

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include "MainFrameTestSupport.h"
#include "SrcRecentConfigurations.h"

using namespace frametest;

namespace
{
// Returns the whole file as text. A file that cannot be opened gives an empty string, so a search
// for expected text then fails rather than the read itself.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fixture for the file commands. AnswerChooser sets what the file chooser returns, and that answer
// stays in force until the next call, so one answer may serve several commands. Each chooser that
// opens adds an entry to asked with its title, folder and whether it was for saving; an empty
// asked therefore proves that no chooser came up.
class MainFrameFiles : public MainFrameTest
{
protected:
    // A P2P and a P2D configuration of one WAV file, saved as p2p.src and p2d.src.
    void SaveConfigurations()
    {
        const std::string take = WriteWav(dir / "take.wav");
        ASSERT_TRUE(SaveWithInput<SrcConfigurationP2P>(dir / "p2p.src", take));
        ASSERT_TRUE(SaveWithInput<SrcConfigurationP2D>(dir / "p2d.src", take));
    }
    // Always returns COUNT entries, newest first; unused places are empty strings, so a test can
    // index past the last real entry.
    static std::vector<wxString> Recent()
    {
        std::vector<wxString> list;
        for (int i = 0; i < SrcRecentConfigurations::COUNT; ++i)
            list.push_back(SrcRecentConfigurations::Get(i));
        return list;
    }
    // The items the recent submenu holds, as (id, label, help).
    static std::vector<std::tuple<int, wxString, wxString>> RecentItems(SrcMainFrame* frame)
    {
        // Stays empty when the menu or its submenu is absent. The label is read without mnemonic
        // marks, that is, as the user sees it.
        std::vector<std::tuple<int, wxString, wxString>> items;
        wxMenuItem* holder = Item(frame, "ID_MENU_RECENT");
        if (holder && holder->GetSubMenu())
            for (wxMenuItem* item : holder->GetSubMenu()->GetMenuItems())
                items.emplace_back(item->GetId(), item->GetItemLabelText(), item->GetHelp());
        return items;
    }
};
} // namespace

// Three choosers in a row: one cancelled, one with a good file, one with a file that fails to
// load. The stored folder tells them apart: it stays at /start after the first, becomes the test
// folder after the second and its sub folder after the third.
TEST_F(MainFrameFiles, OpenLoadsIntoTheModeOfTheFileAndKeepsTheFolder)
{
    SaveConfigurations();
    SrcThePreferences().Write("/LastDirs/ConfFile", "/start");
    SrcMainFrame* frame = Build();
    frame->Show();

    AnswerChooser(""); // Cancel
    ASSERT_TRUE(Choose(frame, "ID_FILE_OPEN"));
    wxString folder;
    SrcThePreferences().Read("/LastDirs/ConfFile", &folder);
    EXPECT_EQ(folder, "/start");
    // With no file loaded the title ends in the blank that would precede the file name.
    EXPECT_EQ(frame->GetTitle(), "Korvane - [p2p] ");

    AnswerChooser(Str(dir / "p2d.src"));
    ASSERT_TRUE(Choose(frame, "ID_FILE_OPEN"));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2D);
    EXPECT_TRUE(frame->Workspace().IsValid(SRC_MODE_P2D));
    EXPECT_EQ(frame->GetTitle(), "Korvane - [p2d] p2d");
    // The mode is shown in two places, the menu and the radio buttons, and both have to follow the
    // loaded file.
    EXPECT_TRUE(Item(frame, "ID_SET_P2D")->IsChecked());
    EXPECT_FALSE(Item(frame, "ID_SET_P2P")->IsChecked());
    EXPECT_TRUE(Control<wxRadioButton>(frame, "ID_RADIO_P2D")->GetValue());
    EXPECT_TRUE(Control<wxButton>(frame, "ID_BUTTON_CONVERT")->IsEnabled());
    EXPECT_TRUE(LogShows(frame, "P2D configuration sucessfully loaded from \"" + Str(dir / "p2d.src") + "\"."));
    SrcThePreferences().Read("/LastDirs/ConfFile", &folder);
    EXPECT_EQ(folder, Str(dir.Path()));

    // A file no mode accepts changes nothing but the folder.
    wxFileName::Mkdir(Str(dir / "sub"));
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the frame opens the file.
    std::ofstream(dir / "sub/bad.src") << "[Header]\nModule=XYZ\n";
    AnswerChooser(Str(dir / "sub/bad.src"));
    // True although the load fails: Choose reports that the command was carried out, not that it
    // succeeded.
    ASSERT_TRUE(Choose(frame, "ID_FILE_OPEN"));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2D);
    EXPECT_TRUE(LogShows(frame, "Incompatible configuration at \"" + Str(dir / "sub/bad.src") + "\"."));
    SrcThePreferences().Read("/LastDirs/ConfFile", &folder);
    EXPECT_EQ(folder, Str(dir / "sub"));
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_FALSE(asked[0].save);
    EXPECT_EQ(asked[0].title, "Load Configuration");
    EXPECT_EQ(asked[0].folder, "/start");
    // The third chooser starts where the second one found its file, as the folder was stored by
    // then.
    EXPECT_EQ(asked[2].folder, Str(dir.Path()));
}

// Follows one frame through three saves: to the file it was loaded from, to a new name because
// there is no file, and to a place that cannot be written.
TEST_F(MainFrameFiles, SaveWritesTheOwnFileOrAsksForOne)
{
    SaveConfigurations();
    SrcMainFrame* frame = Build();
    frame->Show();
    ASSERT_TRUE(frame->LoadConfigurationFile(wxFileName(Str(dir / "p2p.src"))));
    // A postfix that is easy to find in the saved text, which shows below that the file was really
    // rewritten.
    frame->Workspace().GetP2P().SetPostfix("-edited");
    frame->Workspace().SetModified(SRC_MODE_P2P, true);
    // A trap: if Save asked for a name here, it would get this one and asked would no longer be
    // empty. The answer is still in force for the Save after the blank configuration, which does
    // ask.
    AnswerChooser(Str(dir / "never.src"));
    ASSERT_TRUE(Choose(frame, "ID_FILE_SAVE"));
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(frame->Workspace().IsModified(SRC_MODE_P2P));
    EXPECT_NE(ReadAll(dir / "p2p.src").find("-edited"), std::string::npos);

    // A configuration without a file of its own (a template's, a blank one) asks for a name.
    ASSERT_TRUE(Choose(frame, "ID_MENU_LOAD_BLANK_CONF"));
    EXPECT_FALSE(frame->Workspace().GetP2P().GetFileName().IsOk());
    EXPECT_EQ(frame->GetTitle(), "Korvane - [p2p] ");
    ASSERT_TRUE(Choose(frame, "ID_FILE_SAVE"));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].title, "Save Configuration As");
    EXPECT_TRUE(wxFileExists(Str(dir / "never.src")));
    EXPECT_EQ(frame->GetTitle(), "Korvane - [p2p] never");
    // Saving under a new name puts that file at the head of the recent list, just as loading one
    // does.
    EXPECT_EQ(SrcRecentConfigurations::Get(0), Str(dir / "never.src"));

    // A failed save says why, in the log and in a box, and keeps the modified flag.
    frame->Workspace().SetModified(SRC_MODE_P2P, true);
    // The folder is never created, so the write has to fail.
    const wxString blocked = Str(dir / "missing-folder/x.src");
    AnswerChooser(blocked);
    wxString caption, text;
    // wxTEST_DIALOG expects exactly this message box while the command runs, answers it and stores
    // its caption and text; the check fails if no box appears.
    wxTEST_DIALOG(Choose(frame, "ID_FILE_SAVE_AS"), Answer(wxID_OK, &caption, &text));
    EXPECT_EQ(caption, "Error");
    // The reason stands in quotes at the end. The first BeforeLast drops the closing quote, the
    // second drops the reason with its opening quote, which leaves the fixed part up to "failed
    // with " and keeps the quoted path intact.
    EXPECT_EQ(text.BeforeLast('"').BeforeLast('"'), "Saving configuration to \"" + blocked + "\" failed with ");
    EXPECT_TRUE(text.EndsWith("\""));
    EXPECT_TRUE(frame->Workspace().IsModified(SRC_MODE_P2P));
    // The configuration keeps the name of its last good save, so a later plain Save does not aim
    // at the blocked path.
    EXPECT_EQ(frame->Workspace().GetP2P().GetFileName().GetFullPath(), Str(dir / "never.src"));
    EXPECT_TRUE(LogShows(frame, text));
}

// Covers the gap between the name the chooser returned and the name that gets written: "take"
// becomes "take.src", and "notes.txt" becomes "notes.src".
TEST_F(MainFrameFiles, SaveAsAsksBeforeTheAddedExtensionReplacesAFile)
{
    SaveConfigurations();
    // The file in the way belongs to another mode, so loading it as P2P later shows that it was
    // replaced and not merely left in place.
    SrcConfigurationD2P other;
    ASSERT_EQ(other.SaveToFile(Str(dir / "take.src")), 0);
    const std::string before = ReadAll(dir / "take.src");
    SrcMainFrame* frame = Build();
    frame->Show();
    ASSERT_TRUE(frame->LoadConfigurationFile(wxFileName(Str(dir / "p2p.src"))));

    // The file dialog has asked about "take"; what would be written is "take.src".
    AnswerChooser(Str(dir / "take"));
    wxString caption, text;
    wxTEST_DIALOG(Choose(frame, "ID_FILE_SAVE_AS"), Answer(wxID_NO, &caption, &text));
    EXPECT_EQ(caption, "Warning");
    EXPECT_EQ(text, "The file \"" + Str(dir / "take.src") + "\" already exists.\nWould you like to replace it?");
    EXPECT_EQ(ReadAll(dir / "take.src"), before);
    // Answering No gives up the whole save: neither the configuration's file name nor the recent
    // list moves on to take.src.
    EXPECT_EQ(frame->Workspace().GetP2P().GetFileName().GetFullPath(), Str(dir / "p2p.src"));
    EXPECT_EQ(SrcRecentConfigurations::Get(0), Str(dir / "p2p.src"));

    // The chooser still answers "take"; only the reply to the question differs from the first
    // attempt.
    wxTEST_DIALOG(Choose(frame, "ID_FILE_SAVE_AS"), Answer(wxID_YES, &caption, &text));
    SrcConfigurationP2P reloaded;
    EXPECT_EQ(reloaded.LoadFromFile(Str(dir / "take.src")), 0);
    EXPECT_EQ(frame->Workspace().GetP2P().GetFileName().GetFullPath(), Str(dir / "take.src"));
    EXPECT_EQ(frame->GetTitle(), "Korvane - [p2p] take");
    EXPECT_EQ(SrcRecentConfigurations::Get(0), Str(dir / "take.src"));

    // No twin, or a name that already ends in .src (the dialog asked about that one): no question.
    AnswerChooser(Str(dir / "notes.txt"));
    ASSERT_TRUE(Choose(frame, "ID_FILE_SAVE_AS"));
    EXPECT_TRUE(wxFileExists(Str(dir / "notes.src")));
    EXPECT_FALSE(wxFileExists(Str(dir / "notes.txt")));
    // notes.src exists by now, yet no box is expected, so the command runs outside wxTEST_DIALOG.
    AnswerChooser(Str(dir / "notes.src"));
    ASSERT_TRUE(Choose(frame, "ID_FILE_SAVE_AS"));
    EXPECT_EQ(frame->Workspace().GetP2P().GetFileName().GetFullPath(), Str(dir / "notes.src"));
    wxString folder;
    SrcThePreferences().Read("/LastDirs/ConfFile", &folder);
    EXPECT_EQ(folder, Str(dir.Path()));
}

// P2D is loaded last and is therefore the current mode. Blanking must spare it while a conversion
// exists, then empty it, and leave the P2P configuration alone both times.
TEST_F(MainFrameFiles, BlankConfigurationEmptiesTheModeButNotARunningOne)
{
    SaveConfigurations();
    SrcMainFrame* frame = Build();
    frame->Show();
    ASSERT_TRUE(frame->LoadConfigurationFile(wxFileName(Str(dir / "p2p.src"))));
    ASSERT_TRUE(frame->LoadConfigurationFile(wxFileName(Str(dir / "p2d.src"))));
    frame->Workspace().SetModified(SRC_MODE_P2D, true);

    // Stands in for a run in progress: while the launcher holds it, the frame counts as
    // converting.
    IdleConversion* running = new IdleConversion(frame);
    frame->Launcher().Adopt(running);
    // The command is delivered but has no effect, which the input still present on the next line
    // shows.
    ASSERT_TRUE(Choose(frame, "ID_MENU_LOAD_BLANK_CONF"));
    EXPECT_EQ(frame->Workspace().GetP2D().GetInputFiles().size(), 1u);
    // The launcher must let go before the delete, or it would keep a pointer to a destroyed
    // object.
    frame->Launcher().Release();
    delete running;

    ASSERT_TRUE(Choose(frame, "ID_MENU_LOAD_BLANK_CONF"));
    EXPECT_TRUE(frame->Workspace().GetP2D().GetInputFiles().empty());
    EXPECT_FALSE(frame->Workspace().GetP2D().GetFileName().IsOk());
    EXPECT_FALSE(frame->Workspace().IsModified(SRC_MODE_P2D));
    EXPECT_FALSE(frame->Workspace().IsValid(SRC_MODE_P2D));
    EXPECT_EQ(frame->Workspace().GetP2P().GetInputFiles().size(), 1u);
    EXPECT_EQ(frame->GetTitle(), "Korvane - [p2d] ");
    EXPECT_FALSE(Control<wxButton>(frame, "ID_BUTTON_CONVERT")->IsEnabled());
    EXPECT_TRUE(LogShows(frame, "P2D configuration flushed."));
}

// First tests the stored list by itself, then the submenu built from it. Menu ids are 6001 plus
// the index of the stored key, so an id means a different file once the list has been reordered.
TEST_F(MainFrameFiles, RecentListKeepsTenNewestFirstInTheFileMenu)
{
    // The store alone: order, moves, the cap.
    for (const char* p : {"/x/a.src", "/x/b.src", "/x/a.src"})
        SrcRecentConfigurations::Add(p);
    // Adding a, b and a again moves a to the front instead of listing it twice, which leaves the
    // third place empty.
    EXPECT_EQ(Recent()[0], "/x/a.src");
    EXPECT_EQ(Recent()[1], "/x/b.src");
    EXPECT_EQ(Recent()[2], "");
    // False means that the path already heads the list and nothing changed; the frame can then
    // leave its menu as it is.
    EXPECT_FALSE(SrcRecentConfigurations::Add("/x/a.src"));
    EXPECT_TRUE(SrcRecentConfigurations::Add("/X/a.src")); // case counts
    SrcThePreferences().DeleteGroup("/RecentConfigurations");
    for (int i = 0; i < 11; ++i)
        SrcRecentConfigurations::Add(wxString::Format("/x/%i.src", i));
    // Eleven paths, 0 to 10, went into ten places: 10 is newest, 1 sits in the last place and 0
    // has dropped out.
    EXPECT_EQ(Recent()[0], "/x/10.src");
    EXPECT_EQ(Recent()[9], "/x/1.src");
    SrcThePreferences().DeleteGroup("/RecentConfigurations");

    SaveConfigurations();
    // Both odd characters matter: a menu takes "&" as a mnemonic mark, and wxConfig by default
    // expands "$HOME" when it reads a value. The path must survive both unchanged.
    const wxString odd = Str(dir / "rock & roll $HOME.src");
    ASSERT_TRUE(wxCopyFile(Str(dir / "p2d.src"), odd));
    SrcThePreferences().Write(SrcRecentConfigurations::Key(0), odd);
    SrcThePreferences().Write(SrcRecentConfigurations::Key(1), Str(dir / "gone.src"));
    // Key 2 is left out on purpose, so the list has a gap. The keys are written before Build so
    // that the frame finds them when it is created.
    SrcThePreferences().Write(SrcRecentConfigurations::Key(3), Str(dir / "p2p.src"));
    SrcMainFrame* frame = Build();
    frame->Show();

    // Ids follow the keys; a "&" is shown as typed; the help is the path as stored.
    auto items = RecentItems(frame);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::get<0>(items[0]), 6001);
    EXPECT_EQ(std::get<1>(items[0]), "rock & roll $HOME");
    EXPECT_EQ(std::get<2>(items[0]), odd);
    EXPECT_EQ(std::get<0>(items[1]), 6002);
    EXPECT_EQ(std::get<1>(items[1]), "gone");
    // The gap shows no item but still uses up its id: key 3 gives 6004, and 6003 is absent.
    EXPECT_EQ(std::get<0>(items[2]), 6004);

    // A file that has gone: the error line, nothing else changes.
    ASSERT_TRUE(Choose(frame, 6002));
    EXPECT_TRUE(LogShows(frame, "Incompatible configuration at \"" + Str(dir / "gone.src") + "\"."));
    // A failed load neither removes the entry nor moves it.
    EXPECT_EQ(Recent()[1], Str(dir / "gone.src"));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2P);

    ASSERT_TRUE(Choose(frame, 6004));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2P);
    EXPECT_EQ(frame->Workspace().GetP2P().GetInputFiles().size(), 1u);
    // Loading p2p.src puts it first, the other two move down one place and the gap closes, so the
    // ids now run from 6001 to 6003.
    EXPECT_EQ(Recent()[0], Str(dir / "p2p.src"));
    EXPECT_EQ(Recent()[1], odd);
    EXPECT_EQ(Recent()[2], Str(dir / "gone.src"));
    EXPECT_EQ(Recent()[3], "");
    // The tuples are copies, so the list has to be read again after the menu has changed.
    items = RecentItems(frame);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(std::get<1>(items[0]), "p2p");
    EXPECT_EQ(std::get<0>(items[2]), 6003);

    // The id that meant gone.src before now means the file with the odd name, as that one has
    // moved to the second place.
    ASSERT_TRUE(Choose(frame, 6002));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2D);
    EXPECT_EQ(frame->Workspace().GetP2D().GetFileName().GetFullPath(), odd);
    EXPECT_EQ(frame->GetTitle(), "Korvane - [p2d] rock & roll $HOME");
    // Reloading the newest entry rebuilds nothing.
    wxMenuItem* head = Item(frame, "ID_MENU_RECENT")->GetSubMenu()->FindItem(6001);
    frame->AddRecentConfiguration(odd);
    // Comparing the pointer shows that the very same item is still there; a rebuilt submenu would
    // hold new items with equal labels.
    EXPECT_EQ(Item(frame, "ID_MENU_RECENT")->GetSubMenu()->FindItem(6001), head);
    EXPECT_EQ(RecentItems(frame).size(), 3u);
    // The id one past the list is bound and does nothing.
    wxCommandEvent past(wxEVT_MENU, 6011);
    EXPECT_TRUE(frame->HandleWindowEvent(past));
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2D);

    // While a conversion exists the submenu cannot be opened.
    IdleConversion* running = new IdleConversion(frame);
    frame->Launcher().Adopt(running);
    // Enabled states are brought up to date by the update handlers, so they are run by hand after
    // each change of the conversion.
    frame->UpdateWindowUI();
    EXPECT_FALSE(Item(frame, "ID_MENU_RECENT")->IsEnabled());
    frame->Launcher().Release();
    delete running;
    frame->UpdateWindowUI();
    EXPECT_TRUE(Item(frame, "ID_MENU_RECENT")->IsEnabled());
}

// Loads one file twice, through the frame and through a bare SrcWorkspace, and compares the
// results. The load runs inside the event loop because that is where a user's command would run
// it.
TEST_F(MainFrameFiles, AConfigurationOfManyInputsLoadsAsTheWorkspaceLoadsIt)
{
    // Enough inputs that reading them may outlast the window's short wait, a multi-mono pair
    // among them: the window's load, run from its event loop, must give what a plain load gives.
    const std::vector<double> silence(16, 0.0);
    std::vector<wxFileName> inputs;
    for (int i = 0; i < 300; ++i)
    {
        const std::string name = dir / ("in" + std::to_string(i) + ".wav");
        ASSERT_TRUE(WritePcmFile(name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, silence));
        inputs.push_back(wxFileName(Str(name)));
    }
    for (const char* name : {"take.L.wav", "take.R.wav"})
        ASSERT_TRUE(WritePcmFile(dir / name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, silence));
    // Only the left half is named; the right one has to be found beside it. That makes 300 + 2 =
    // 302 inputs.
    inputs.push_back(wxFileName(Str(dir / "take.L.wav")));
    SrcConfigurationP2P saved;
    ASSERT_EQ(saved.AddInputFiles(inputs, true), 0);
    saved.SetDestination(Str(dir / "out"));
    ASSERT_EQ(saved.SaveToFile(Str(dir / "many.src")), 0);

    SrcMainFrame* frame = Build();
    frame->Show();
    bool loaded = false, done = false;
    // Only queues the load; it runs once WaitFor serves events. Two flags are needed because a
    // load that returns false must also end the wait.
    wxTheApp->CallAfter(
        [&]
        {
            loaded = frame->LoadConfigurationFile(wxFileName(Str(dir / "many.src")));
            done = true;
        });
    ASSERT_TRUE(guitest::WaitFor([&] { return done; }));
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(frame->IsEnabled());

    // The reference result: the same file read with no window involved.
    SrcWorkspace plain;
    ASSERT_EQ(plain.LoadFile(Str(dir / "many.src")), SRC_MODE_P2P);
    const SrcConfigurationP2P& shown = frame->Workspace().GetP2P();
    EXPECT_EQ(frame->Workspace().GetMode(), SRC_MODE_P2P);
    EXPECT_EQ(shown.GetInputFiles().size(), 302u);
    EXPECT_TRUE(shown == plain.GetP2P());
    EXPECT_EQ(shown.GetFileGroups(), plain.GetP2P().GetFileGroups());
    EXPECT_EQ(shown.GetFileGroups().size(), 2u);
    EXPECT_EQ(shown.GetJobCount(), plain.GetP2P().GetJobCount());
    EXPECT_TRUE(frame->Workspace().IsValid(SRC_MODE_P2P));
    EXPECT_TRUE(plain.IsValid(SRC_MODE_P2P));
    // A fresh load counts as unmodified, even though inputs were added to the configuration on the
    // way.
    EXPECT_FALSE(frame->Workspace().IsModified(SRC_MODE_P2P));
    EXPECT_TRUE(LogShows(frame, "P2P configuration sucessfully loaded from \"" + Str(dir / "many.src") + "\"."));
}
