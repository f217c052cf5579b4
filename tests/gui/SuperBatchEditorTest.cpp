// The super-batch editor as the main frame runs it: saved configurations added through the file
// dialog and by dropping, listed in stored order, removed; what OK hands back.
#include <gtest/gtest.h>

#include <fstream>

#include "EditorTestSupport.h"
#include "SrcConfigurationListValidator.h"
#include "SrcSuperBatchEditor.h"

using namespace edtest;

namespace
{
// Drives the super-batch editor through its real controls against configurations saved in a
// temporary folder. SetUp writes the input files, Saved turns them into .src files of a chosen
// mode, and Names reads a batch back in stored order. Each editor test passes WithModal two
// callbacks: one opens the editor through SrcEditSuperBatch, the other works on it while it is
// open and must close it. Results are therefore checked after WithModal returns, while message
// boxes are read from the hook.
class SuperBatchEditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        guitest::UseTestHomeWithDataDir();
        ASSERT_TRUE(guitest::LoadProgramResources());
        // Both groups must be empty at the start: the first test later takes the presence of their
        // keys as proof that the editor wrote them.
        SrcThePreferences().DeleteGroup("/winpos");
        SrcThePreferences().DeleteGroup("/LastDirs");
        // Two kinds of input are needed because the mode fixes what it reads: P2P and P2D
        // configurations are saved with tone.wav, D2P ones with tone.dff.
        ASSERT_TRUE(valtest::WritePcm(dir / "tone.wav", 44100, 2, 44100));
        ASSERT_TRUE(valtest::WriteDff(dir / "tone.dff", 2822400, 2, 2822400 / 8));
        // It has the right extension but no usable content, so a refusal comes from loading the
        // file and not from its name.
        std::ofstream(dir / "notes.src") << "not a configuration\n";
    }

    // A valid configuration of the mode saved as dir/name.src.
    template <typename T> wxString Saved(const std::string& name, const std::string& input)
    {
        // The checks here are EXPECT and not ASSERT, because ASSERT needs a function returning
        // void. After a failure the path is still returned and the test goes on.
        T configuration;
        EXPECT_EQ(configuration.AddInputFile(wxFileName(Path(dir / input)), false), SRC_CONFIG_NO_ERROR);
        configuration.SetDestination(Path(dir / "out"));
        const wxString path = Path(dir / (name + ".src"));
        EXPECT_EQ(configuration.SaveToFile(path), SRC_CONFIG_NO_ERROR);
        return path;
    }

    // The names of the entries, in stored order.
    static std::vector<std::string> Names(const SrcConfigurationSuperBatch& batch)
    {
        std::vector<std::string> names;
        // GetName leaves out folder and extension, so an entry loaded from a.src is listed as "a".
        for (size_t i = 0; i < batch.GetCount(); ++i)
            names.push_back(batch.GetEntry(i)->GetFileName().GetName().ToStdString());
        return names;
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlives the hook and
    // the assert guard. Each test gets its own fixture and with it a new folder.
    TempFolder dir{"superbatch-"};
    AssertsFail asserts;
    DialogHook hook;
};

// Keeps the order of the arguments, on which the checks of dialog and drop order rest.
wxArrayString Paths(std::initializer_list<wxString> paths)
{
    wxArrayString out;
    for (const wxString& p : paths)
        out.Add(p);
    return out;
}
} // namespace

// The selection a, b, notes, c is taken from its end: c, then notes, which is refused, then b and
// a. Behind the existing entry this gives first, c, b, a.
TEST_F(SuperBatchEditorTest, AddedInDialogOrderRunFirstAndAFileNoModeLoadsIsRefused)
{
    Choosers choosers;
    SrcConfigurationSuperBatch owned;
    wxString first = Saved<SrcConfigurationP2P>("first", "tone.wav");
    ASSERT_EQ(owned.AddFromFile(wxFileName(first), false), 0);
    const wxString a = Saved<SrcConfigurationP2P>("a", "tone.wav");
    const wxString b = Saved<SrcConfigurationP2D>("b", "tone.wav");
    const wxString c = Saved<SrcConfigurationD2P>("c", "tone.dff");
    const wxString junk = Path(dir / "notes.src");

    SrcConfigurationSuperBatch edited;
    bool ok = false;
    ASSERT_TRUE(WithModal<SrcSuperBatchEditor>(
        hook, [&] { ok = SrcEditSuperBatch(nullptr, owned, edited); },
        [&](SrcSuperBatchEditor& e)
        {
            ASSERT_EQ(e.m_list->GetItemCount(), 1);
            // The answers must be in place before the click, since the click is what opens the
            // file dialog.
            choosers.chosenFiles = Paths({a, b, junk, c});
            choosers.chosenFilesFolder = Path(dir.Path());
            // Four rows are one already there plus three of the four chosen files; the refused one
            // adds none.
            ASSERT_TRUE(Click(Control<wxButton>(&e, "ID_BUTTON_ADD"), [&] { return e.m_list->GetItemCount() == 4; }));
            EXPECT_EQ(choosers.lastMessage, "Select Configurations");
            EXPECT_EQ(choosers.lastWildcard, "Korvane Configurations (*.src)|*.src");
            // An ASSERT, because the next lines index the first box.
            ASSERT_EQ(hook.boxes.size(), 1u);
            EXPECT_EQ(hook.boxes[0].caption, "Error");
            EXPECT_EQ(hook.boxes[0].message,
                      "Adding configuration \"" + junk + "\" failed with \"Unknown or corrupt configuration.\"");
            // Stored order: after what was there, the dialog's list from its end.
            EXPECT_EQ(Rows(e.m_list), (std::vector<std::vector<std::string>>{{"first", "P2P", dir.Path()},
                                                                             {"c", "D2P", dir.Path()},
                                                                             {"b", "P2D", dir.Path()},
                                                                             {"a", "P2P", dir.Path()}}));
            // Row 3 is the last one added, so the columns must have been fitted again after the
            // adding, not only when the editor opened.
            for (int column = 0; column < 3; ++column)
                EXPECT_GE(e.m_list->GetColumnWidth(column), e.m_list->GetTextExtent(e.m_list->GetItemText(3, column)).x)
                    << column;
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "editor-super-batch"));
            EXPECT_TRUE(Click(OkButton(&e), [&] { return !e.IsModal(); }));
        }));
    ASSERT_TRUE(ok);
    // The result goes to the separate output batch; the one passed in keeps its single entry.
    EXPECT_EQ(Names(edited), (std::vector<std::string>{"first", "c", "b", "a"}));
    EXPECT_EQ(Names(owned), (std::vector<std::string>{"first"}));
    wxString folder;
    EXPECT_TRUE(SrcThePreferences().Read("/LastDirs/ConfFile", &folder));
    EXPECT_EQ(folder, Path(dir.Path()));
    // Only the presence of the key is checked, as the position itself depends on the desktop.
    long x = 0;
    EXPECT_TRUE(SrcThePreferences().Read("winpos/super-batch-editor-x", &x));
}

// Unlike the file dialog, a drop keeps the order of its list: a, notes, b, c is stored as a, b, c.
TEST_F(SuperBatchEditorTest, DroppedInDropOrderRefusedNamedAndRemovedByRow)
{
    const wxString a = Saved<SrcConfigurationP2P>("a", "tone.wav");
    const wxString b = Saved<SrcConfigurationP2D>("b", "tone.wav");
    const wxString c = Saved<SrcConfigurationD2P>("c", "tone.dff");
    const wxString junk = Path(dir / "notes.src");
    SrcConfigurationSuperBatch owned, edited;
    bool ok = false;
    ASSERT_TRUE(WithModal<SrcSuperBatchEditor>(
        hook, [&] { ok = SrcEditSuperBatch(nullptr, owned, edited); },
        [&](SrcSuperBatchEditor& e)
        {
            wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(e.GetDropTarget());
            ASSERT_TRUE(target);
            EXPECT_TRUE(target->OnDropFiles(10, 10, Paths({a, junk, b, c})));
            EXPECT_EQ(Names(e.m_superBatch), (std::vector<std::string>{"a", "b", "c"}));
            // The refusal may be shown only after OnDropFiles has returned. So there must be no
            // box right after the call, and exactly one after waiting.
            EXPECT_TRUE(hook.boxes.empty()) << "no box inside the drop";
            ASSERT_TRUE(guitest::WaitFor([&] { return hook.boxes.size() == 1; }));
            EXPECT_EQ(hook.boxes[0].caption, "Warning");
            EXPECT_EQ(hook.boxes[0].message,
                      "Adding configuration \"" + junk + "\" failed with \"Unknown or corrupt configuration.\"");

            // The second click extends the selection, so rows 0 and 2 go together and b, between
            // them, must survive. Removing by row has to allow for the rows moving up: once row 0
            // is gone, c is at 1.
            ASSERT_TRUE(ClickRow(e.m_list, 0, false));
            ASSERT_TRUE(ClickRow(e.m_list, 2, true));
            ASSERT_TRUE(
                Click(Control<wxButton>(&e, "ID_BUTTON_REMOVE"), [&] { return e.m_list->GetItemCount() == 1; }));
            EXPECT_EQ(e.m_list->GetItemText(0), "b");
            // The item data must follow the new position: b was entry 1 and is now entry 0.
            EXPECT_EQ(e.m_list->GetItemData(0), 0);
            EXPECT_TRUE(Click(OkButton(&e), [&] { return !e.IsModal(); }));
        }));
    ASSERT_TRUE(ok);
    EXPECT_EQ(Names(edited), (std::vector<std::string>{"b"}));
}

// The output batch starts with two entries and the owner's with one, so the counts show which
// batch a cancel touched. Both entries come from the same file, so duplicates are accepted.
TEST_F(SuperBatchEditorTest, CancelAndTheCloseBoxKeepTheOwnersBatchRemoveAllEmptiesIt)
{
    const wxString a = Saved<SrcConfigurationP2P>("a", "tone.wav");
    SrcConfigurationSuperBatch owned;
    ASSERT_EQ(owned.AddFromFile(wxFileName(a), false), 0);
    SrcConfigurationSuperBatch edited;
    ASSERT_EQ(edited.AddFromFile(wxFileName(a), false), 0);
    ASSERT_EQ(edited.AddFromFile(wxFileName(a), false), 0);

    for (const bool closeBox : {false, true})
    {
        // Starts as true, so that the false expected below can only come from the call.
        bool ok = true;
        ASSERT_TRUE(WithModal<SrcSuperBatchEditor>(
            hook, [&] { ok = SrcEditSuperBatch(nullptr, owned, edited); },
            [&](SrcSuperBatchEditor& e)
            {
                // The list is emptied first to give the cancel a change to discard.
                ASSERT_TRUE(Click(Control<wxButton>(&e, "ID_BUTTON_REMOVE_ALL"),
                                  [&] { return e.m_list->GetItemCount() == 0; }));
                if (closeBox)
                    e.Close();
                else
                    EXPECT_TRUE(
                        Click(dynamic_cast<wxButton*>(e.FindWindow(wxID_CANCEL)), [&] { return !e.IsModal(); }));
            }));
        EXPECT_FALSE(ok);
        EXPECT_EQ(owned.GetCount(), 1u);
        EXPECT_EQ(edited.GetCount(), 2u) << "untouched after a cancel";
    }

    bool ok = false;
    ASSERT_TRUE(WithModal<SrcSuperBatchEditor>(
        hook, [&] { ok = SrcEditSuperBatch(nullptr, owned, edited); },
        [&](SrcSuperBatchEditor& e)
        {
            ASSERT_TRUE(
                Click(Control<wxButton>(&e, "ID_BUTTON_REMOVE_ALL"), [&] { return e.m_list->GetItemCount() == 0; }));
            // Removing all must delete the rows only; clearing the whole list control would take
            // its columns too.
            EXPECT_EQ(e.m_list->GetColumnCount(), 3);
            EXPECT_TRUE(Click(OkButton(&e), [&] { return !e.IsModal(); }));
        }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(edited.GetCount(), 0u);
}

// The XML resources are shared by the whole process, so the layout is loaded again at the end;
// otherwise later tests in the same run could not open the editor.
TEST(SuperBatchEditor, WithoutItsLayoutNothingOpens)
{
    guitest::UseTestHomeWithDataDir();
    ASSERT_TRUE(guitest::LoadProgramResources());
    const wxString file = guitest::ResourceFile("superbatch.xrc");
    ASSERT_TRUE(wxXmlResource::Get()->Unload(file));
    SrcConfigurationSuperBatch batch, edited;
    EXPECT_FALSE(SrcEditSuperBatch(nullptr, batch, edited));
    EXPECT_TRUE(wxXmlResource::Get()->Load(file));
}

TEST(SuperBatchEditor, ListRowsNameFileTypeAndFolder)
{
    SrcConfigurationD2P withFile;
    // Only the last extension is cut off, so the dot within the name stays. A configuration
    // without a file, as below, still has its type but an empty name and folder.
    withFile.SetFileName(wxFileName("/masters/session 4/night.take.src"));
    EXPECT_EQ(valtest::Strings(SrcConfigurationListRow(withFile)),
              (std::vector<std::string>{"night.take", "D2P", "/masters/session 4"}));
    EXPECT_EQ(valtest::Strings(SrcConfigurationListRow(SrcConfigurationP2D())),
              (std::vector<std::string>{"", "P2D", ""}));
    // The number selects the reason in the text; code 3 stands for a failed check, not for a file
    // that does not load.
    EXPECT_EQ(SrcSuperBatchRefusal("x.src", 3),
              "Adding configuration \"x.src\" failed with \"Configuration check failed.\"");
}
