// The input list of the editors: what each row shows for a mixed set of
// inputs under every batch mode, in the configuration's order.
#include "EditorTestSupport.h"
#include "SrcConfigurationEditorD2P.h"
#include "SrcConfigurationEditorP2D.h"
#include "SrcConfigurationEditorP2P.h"
#include "SrcPreferences.h"

using namespace valtest;

namespace
{
// GetItemText hands back one cell at a time, so the row is gathered column by column from the
// left. Index 5 of the result is therefore the "Target(s)" cell in both list layouts tested here.
std::vector<std::string> Row(wxListCtrl* list, long row)
{
    std::vector<std::string> texts;
    for (int c = 0; c < list->GetColumnCount(); ++c)
        texts.push_back(list->GetItemText(row, c).ToStdString());
    return texts;
}

// GetColumn fills in just the parts of the item that its mask asks for. Without the text mask, set
// before the call, the heading would come back empty.
std::vector<std::string> Headings(wxListCtrl* list)
{
    std::vector<std::string> headings;
    for (int c = 0; c < list->GetColumnCount(); ++c)
    {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, item);
        headings.push_back(item.GetText().ToStdString());
    }
    return headings;
}

// Column 5 of every row.
std::vector<std::string> Targets(wxListCtrl* list)
{
    // Index 5 is "Target(s)" in the seven columns of the P2P list and in the eight of the D2P
    // list. Reading that column alone lets a test follow a change of batch mode without repeating
    // the other cells.
    std::vector<std::string> targets;
    for (long row = 0; row < list->GetItemCount(); ++row)
        targets.push_back(list->GetItemText(row, 5).ToStdString());
    return targets;
}

// Pixel widths, taken once and compared again later to show that refilling the list leaves the
// columns as they were.
std::vector<int> Widths(wxListCtrl* list)
{
    std::vector<int> widths;
    for (int c = 0; c < list->GetColumnCount(); ++c)
        widths.push_back(list->GetColumnWidth(c));
    return widths;
}

// Each test gets a folder of its own with five real audio files and a configuration that already
// holds them. Members are destroyed in reverse order, so the configuration goes before the folder
// its inputs are in.
class InputListTest : public testing::Test
{
protected:
    void SetUp() override
    {
        convtest::UseTestHome();
        folder = wxString::FromUTF8(tmp.Path());
        // Three single files and a multi-mono pair, added out of order.
        ASSERT_TRUE(WritePcm(tmp / "a_take.wav", 44100, 2, 88200));
        // 176400 frames at 48000 Hz last 3.675 s, which the list must show as "0h:0m:3s.675ms".
        // The odd channel count also gives Split a third target to name.
        ASSERT_TRUE(WritePcm(tmp / "b_room.aiff", 48000, 3, 176400, SF_FORMAT_AIFF | SF_FORMAT_PCM_24));
        // 100000 frames at 96000 Hz last 1.04167 s. The expected text is "1s.41ms", so the
        // milliseconds are cut off and not rounded up to 42.
        ASSERT_TRUE(WritePcm(tmp / "c_hall.w64", 96000, 2, 100000, SF_FORMAT_W64 | SF_FORMAT_FLOAT));
        ASSERT_TRUE(WritePcm(tmp / "voice.L.wav", 48000, 1, 48000));
        ASSERT_TRUE(WritePcm(tmp / "voice.R.wav", 48000, 1, 48000));
        // The right channel of the pair goes in first and a_take.wav only third, so a list in
        // order of adding could not pass the row checks.
        for (const char* name : {"voice.R.wav", "c_hall.w64", "a_take.wav", "voice.L.wav", "b_room.aiff"})
            ASSERT_EQ(source.AddInputFile(wxFileName(folder, name), false), 0) << name;
        // The targets go beside the inputs. TargetPathsPerInput relies on this when it builds the
        // full paths it expects from folder.
        source.SetDestination(folder);
    }

    TempFolder tmp{"korvane-inputlist-"};
    wxString folder;
    SrcConfigurationP2P source;
};
} // namespace

TEST_F(InputListTest, RowsOfMixedInputsInEveryBatchMode)
{
    ShownDialog<SrcConfigurationP2P> dlg(source, "Input list");
    wxListCtrl* list = dlg->list;
    EXPECT_EQ(Headings(list),
              (std::vector<std::string>{"Source", "Rate", "Length", "Channels", "Source Path", "Target(s)", "Format"}));
    const std::string dir = tmp.Path();
    // One row per input, not per output: the joined pair keeps two rows, and both name the one
    // file they end up in.
    ASSERT_EQ(list->GetItemCount(), 5);
    // Sorted by path, whatever the order of adding; Smart Interleave joins the pair.
    EXPECT_EQ(Row(list, 0), (std::vector<std::string>{"a_take.wav", "44.1kHz", "0h:0m:2s.0ms", "2", dir,
                                                      "a_take-p2p.wav", "16 bit fixed point"}));
    EXPECT_EQ(Row(list, 1), (std::vector<std::string>{"b_room.aiff", "48.0kHz", "0h:0m:3s.675ms", "3", dir,
                                                      "b_room-p2p.wav", "24 bit fixed point"}));
    EXPECT_EQ(Row(list, 2), (std::vector<std::string>{"c_hall.w64", "96.0kHz", "0h:0m:1s.41ms", "2", dir,
                                                      "c_hall-p2p.wav", "32 bit floating point"}));
    EXPECT_EQ(Row(list, 3), (std::vector<std::string>{"voice.L.wav", "48.0kHz", "0h:0m:1s.0ms", "1", dir,
                                                      "voice-p2p.wav", "16 bit fixed point"}));
    EXPECT_EQ(Row(list, 4)[5], "voice-p2p.wav");
    // The item data must match the row number after sorting as well, since the files were added in
    // another order.
    for (long row = 0; row < 5; ++row)
        EXPECT_EQ(list->GetItemData(row), row);
    // The widths the dialog set after its first transfer, as an editor restores them.
    const std::vector<int> widths = Widths(list);
    EXPECT_EQ(widths, (std::vector<int>{110, 75, 125, 70, 320, 300, 150}));
    EXPECT_TRUE(SaveDialogScreenshot(dlg.dialog, "inputlist-p2p-smart"));

    // The user picks another batch mode: the targets follow, the widths stay.
    ASSERT_TRUE(PickItem(dlg->batch, "Normal"));
    // Normal gives each input a target of its own, so the names keep .L and .R, which Smart
    // Interleave had dropped for the pair.
    EXPECT_EQ(Targets(list), (std::vector<std::string>{"a_take-p2p.wav", "b_room-p2p.wav", "c_hall-p2p.wav",
                                                       "voice.L-p2p.wav", "voice.R-p2p.wav"}));
    ASSERT_TRUE(PickItem(dlg->batch, "Interleave All"));
    // One file takes everything and is named after the first input in sorted order, a_take.wav,
    // although voice.R.wav was added first. The vector constructor used here makes five equal
    // entries, one for each row.
    EXPECT_EQ(Targets(list), std::vector<std::string>(5, "a_take-p2p.wav"));
    ASSERT_TRUE(PickItem(dlg->batch, "Split"));
    // Split writes one file per channel, numbered from 1: the three channels of b_room.aiff give
    // .1, .2 and .3. A mono input still gets its .1. Several names in a cell are parted by a comma
    // and a space.
    EXPECT_EQ(Targets(list), (std::vector<std::string>{
                                 "a_take-p2p.1.wav, a_take-p2p.2.wav",
                                 "b_room-p2p.1.wav, b_room-p2p.2.wav, b_room-p2p.3.wav",
                                 "c_hall-p2p.1.wav, c_hall-p2p.2.wav",
                                 "voice.L-p2p.1.wav",
                                 "voice.R-p2p.1.wav",
                             }));
    // Checked after three changes of mode, the last of which made the target texts much longer:
    // refilling must not resize columns that already have a width.
    EXPECT_EQ(Widths(list), widths);

    // Postfix, container and switch change the names too.
    ASSERT_TRUE(PickItem(dlg->batch, "Smart Interleave"));
    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->postfix, "-x"));
    ASSERT_TRUE(PickItem(dlg->type, "FLAC"));
    EXPECT_EQ(Targets(list), (std::vector<std::string>{"a_take-x.flac", "b_room-x.flac", "c_hall-x.flac",
                                                       "voice-x.flac", "voice-x.flac"}));
    // Switching the postfix off drops "-x" but keeps the extension, so a_take-x.flac becomes
    // a_take.flac.
    ASSERT_TRUE(ClickCheck(*dlg.dialog, dlg->postfixSwitch));
    EXPECT_EQ(Targets(list)[0], "a_take.flac");
    EXPECT_TRUE(SaveDialogScreenshot(dlg.dialog, "inputlist-p2p-flac"));

    // Emptied: the columns stay, no rows.
    dlg->configuration.RemoveInputFile(-1);
    EXPECT_TRUE(dlg->TransferDataToWindow());
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetColumnCount(), 7);
    EXPECT_EQ(Widths(list), widths);
}

// The one function the list asks for target names: every input's outputs.
TEST_F(InputListTest, TargetPathsPerInput)
{
    const wxString sep = wxFileName::GetPathSeparator();
    // No dialog is involved here, so the mode is set on the configuration itself before the paths
    // are asked for.
    source.SetBatchMode(SRC_BATCH_SMART_INTERLEAVE);
    std::vector<wxArrayString> paths = SrcInputListTargetPaths(source);
    // The result has one entry per input, in the sorted order of the rows. The joined pair
    // therefore makes five entries and not four, with the same path in entries 3 and 4.
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[0].GetCount(), 1u);
    EXPECT_EQ(paths[0][0], folder + sep + "a_take-p2p.wav");
    EXPECT_EQ(paths[3][0], folder + sep + "voice-p2p.wav");
    EXPECT_EQ(paths[4][0], paths[3][0]);
    // A number that stands for no known mode must still yield names. The last input then keeps its
    // own target, voice.R-p2p.wav, and is not joined with its partner.
    source.SetBatchMode(9); // shown as Normal
    paths = SrcInputListTargetPaths(source);
    // Joining strips the folder: the entry holds a full path, while the list shows the file name
    // alone. No paths at all give an empty text.
    EXPECT_EQ(SrcJoinTargetNames(paths[4]), "voice.R-p2p.wav");
    EXPECT_EQ(SrcJoinTargetNames(wxArrayString()), "");

    // A configuration without inputs yields no paths and no rows.
    SrcConfigurationP2P none;
    EXPECT_TRUE(SrcInputListTargetPaths(none).empty());
    EXPECT_TRUE(SrcInputListRows(none).empty());
}

TEST(InputListDsd, ChannelIdsAndComments)
{
    TempFolder tmp("korvane-inputlist-");
    // The last argument counts bytes per channel, eight DSD samples each. 2000 bytes are 16000
    // samples, at 5644800 Hz 2.83 ms, shown as "2ms". The 1000 bytes of album.dff at half that
    // rate last just as long.
    ASSERT_TRUE(WriteDff(tmp / "suite.dff", 5644800, 6, 2000));
    ASSERT_TRUE(WriteDff(tmp / "album.dff", 2822400, 2, 1000, DffExtras{{"a", "b"}}));
    // 352800 bytes make one second at 2822400 Hz, so 61 of them carry the length over into the
    // minutes: "0h:1m:1s.0ms". The second comment holds a line feed and a bell character to see
    // how control characters are shown.
    ASSERT_TRUE(WriteDff(tmp / "live.dff", 2822400, 1, 352800 * 61, DffExtras{{"Recorded in Hall 2", "take\n2\x07"}}));
    SrcConfigurationD2P source;
    for (const char* name : {"suite.dff", "album.dff", "live.dff"})
        ASSERT_EQ(source.AddInputFile(wxFileName(wxString::FromUTF8(tmp.Path()), name), false), 0) << name;

    ShownDialog<SrcConfigurationD2P> dlg(source, "Input list DSD");
    wxListCtrl* list = dlg->list;
    EXPECT_EQ(Headings(list), (std::vector<std::string>{"Source", "Rate", "Length", "Channels", "Source Path",
                                                        "Target(s)", "Ch Descr", "Comments"}));
    const std::string dir = tmp.Path();
    ASSERT_EQ(list->GetItemCount(), 3);
    // The two channels appear under their four-letter identifiers, and the comments are numbered
    // from 0 in the order they were written.
    EXPECT_EQ(Row(list, 0), (std::vector<std::string>{"album.dff", "2822.4kHz", "0h:0m:0s.2ms", "2", dir,
                                                      "album-d2p.wav", "SLFT, SRGT", "[0] a, [1] b"}));
    // Control characters come out as escapes, \x0a and \x07, so the cell stays on one line. A
    // single channel is listed as CH00.
    EXPECT_EQ(Row(list, 1), (std::vector<std::string>{"live.dff", "2822.4kHz", "0h:1m:1s.0ms", "1", dir, "live-d2p.wav",
                                                      "CH00", "[0] Recorded in Hall 2, [1] take\\x0a2\\x07"}));
    // Identifiers shorter than four letters keep their padding, as in "C   ", so the trailing
    // spaces in the expected text matter. A file written without comments leaves the last cell
    // empty.
    EXPECT_EQ(Row(list, 2), (std::vector<std::string>{"suite.dff", "5644.8kHz", "0h:0m:0s.2ms", "6", dir,
                                                      "suite-d2p.wav", "MLFT, MRGT, C   , LFE , LS  , RS  ", ""}));
    EXPECT_TRUE(SaveDialogScreenshot(dlg.dialog, "inputlist-d2p"));
}

namespace
{
// Every column of the list's one row as wide as its text and its heading.
void ExpectColumnsFit(wxListCtrl* list, const char* what)
{
    // Only row 0 is measured below, so exactly one row is required. A failed ASSERT leaves this
    // helper alone; the calling script goes on and still closes its editor.
    ASSERT_EQ(list->GetItemCount(), 1) << what;
    for (int c = 0; c < list->GetColumnCount(); ++c)
    {
        wxListItem column;
        column.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, column);
        const wxString text = list->GetItemText(0, c);
        // The heading has to be narrower than the column. The cell text needs more than 8 pixels
        // on top: a text 100 pixels wide asks for a column of at least 109.
        EXPECT_GT(list->GetColumnWidth(c), list->GetTextExtent(column.GetText()).x) << what << " " << c;
        EXPECT_GT(list->GetColumnWidth(c), list->GetTextExtent(text).x + 8) << what << " " << text;
    }
}
} // namespace

// On a first run no width is stored: each column shows its heading and every text whole.
TEST(InputListEditor, FirstRunColumnsFitHeadingsAndTexts)
{
    guitest::UseTestHomeWithDataDir();
    ASSERT_TRUE(guitest::LoadProgramResources());
    // Stored widths would be used in place of the ones worked out from the texts, and the test
    // would then measure the wrong thing.
    SrcThePreferences().DeleteGroup("/Settings/col-widths");
    TempFolder tmp("korvane-inputlist-");
    const wxString folder = wxString::FromUTF8(tmp.Path());
    // 455000 frames at 44100 Hz last 10.3175 s, cut to "10s.317ms": a length text with more digits
    // than a short take has.
    ASSERT_TRUE(WritePcm(tmp / "take_01.wav", 44100, 2, 455000));
    // The long comment is what stretches the last column of the D2P list far beyond its heading.
    ASSERT_TRUE(WriteDff(tmp / "live.dff", 2822400, 2, 352800 * 10 + 11000,
                         DffExtras{{"Quelmar Labs Korvane reference take, hall 2, ribbon pair", "Take 2"}}));
    SrcConfigurationP2P p2p, p2pEdited;
    ASSERT_EQ(p2p.AddInputFile(wxFileName(folder, "take_01.wav"), false), 0);
    SrcConfigurationD2P d2p, d2pEdited;
    ASSERT_EQ(d2p.AddInputFile(wxFileName(folder, "live.dff"), false), 0);

    // One hook serves the three editors in turn. It forgets a dialog when that dialog ends, so the
    // next WithModal call waits for the new editor and does not pick up the old one.
    edtest::DialogHook hook;
    // The script is queued first and runs inside the modal loop that SrcEditConfiguration starts.
    // A true result says that an editor of this type came up and the script was run; failed
    // expectations inside it are reported on their own.
    ASSERT_TRUE(edtest::WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { SrcEditConfiguration(nullptr, p2p, p2pEdited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            EXPECT_EQ(e.m_fileList->GetItemText(0, 2), "0h:0m:10s.317ms");
            ExpectColumnsFit(e.m_fileList, "P2P");
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "inputlist-first-run-p2p"));
            // Closing comes last because it ends the modal loop. An editor left open would be
            // reported as a failure and cancelled by WithModal.
            e.Close();
        }));
    // Cleared before each further editor, so that widths kept by the one just closed cannot stand
    // in for computed ones.
    SrcThePreferences().DeleteGroup("/Settings/col-widths");
    SrcConfigurationP2D p2d, p2dEdited;
    ASSERT_EQ(p2d.AddInputFile(wxFileName(folder, "take_01.wav"), false), 0);
    ASSERT_TRUE(edtest::WithModal<SrcConfigurationEditorP2D>(
        hook, [&] { SrcEditConfiguration(nullptr, p2d, p2dEdited); },
        [&](SrcConfigurationEditorP2D& e)
        {
            EXPECT_EQ(e.m_fileList->GetItemText(0, 2), "0h:0m:10s.317ms");
            ExpectColumnsFit(e.m_fileList, "P2D");
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "inputlist-first-run-p2d"));
            e.Close();
        }));
    SrcThePreferences().DeleteGroup("/Settings/col-widths");
    ASSERT_TRUE(edtest::WithModal<SrcConfigurationEditorD2P>(
        hook, [&] { SrcEditConfiguration(nullptr, d2p, d2pEdited); },
        [&](SrcConfigurationEditorD2P& e)
        {
            ExpectColumnsFit(e.m_fileList, "D2P");
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "inputlist-first-run-d2p"));
            e.Close();
        }));
}

// On a first run the editor opens empty and the inputs come through Add: the columns without a
// stored width then fit their texts too.
TEST(InputListEditor, FirstRunColumnsFitTheTextsOfAddedInputs)
{
    guitest::UseTestHomeWithDataDir();
    ASSERT_TRUE(guitest::LoadProgramResources());
    SrcThePreferences().DeleteGroup("/Settings/col-widths");
    TempFolder tmp("korvane-inputlist-");
    const wxString folder = wxString::FromUTF8(tmp.Path());
    // The long name widens both the source and the target column, which a list that starts empty
    // cannot have allowed for when it opened.
    ASSERT_TRUE(WritePcm(tmp / "a long name of a take to be converted to DSD.wav", 44100, 2, 452500));
    ASSERT_TRUE(WriteDff(tmp / "live.dff", 2822400, 2, 352800 * 10 + 11000,
                         DffExtras{{"Quelmar Labs Korvane reference take, hall 2, ribbon pair", "Take 2"}}));
    // Replaces the file dialog behind the Add button for as long as it lives, so it has to outlast
    // both editors.
    edtest::Choosers choosers;
    edtest::DialogHook hook;
    // Generic, because it is used with two editor classes and needs nothing from them but
    // FindWindow and m_fileList.
    auto add = [&](auto& e, const std::string& file)
    {
        // Emptied on each call: otherwise the second editor would be offered the first editor's
        // file as well.
        choosers.chosenFiles = wxArrayString();
        choosers.chosenFiles.Add(folder + "/" + wxString::FromUTF8(file));
        choosers.chosenFilesFolder = folder;
        // The click counts as done once the list has its one row, so the columns are not measured
        // before the input is in.
        ASSERT_TRUE(
            guitest::Click(e.FindWindow(XRCID("ID_BUTTON_ADD")), [&] { return e.m_fileList->GetItemCount() == 1; }));
    };
    // Unlike in the test before, the configuration is left empty, and the editor opens with no
    // texts to fit.
    SrcConfigurationP2D p2d, p2dEdited;
    ASSERT_TRUE(edtest::WithModal<SrcConfigurationEditorP2D>(
        hook, [&] { SrcEditConfiguration(nullptr, p2d, p2dEdited); },
        [&](SrcConfigurationEditorP2D& e)
        {
            add(e, "a long name of a take to be converted to DSD.wav");
            ExpectColumnsFit(e.m_fileList, "P2D");
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "inputlist-first-run-added-p2d"));
            e.Close();
        }));
    SrcThePreferences().DeleteGroup("/Settings/col-widths");
    SrcConfigurationD2P d2p, d2pEdited;
    ASSERT_TRUE(edtest::WithModal<SrcConfigurationEditorD2P>(
        hook, [&] { SrcEditConfiguration(nullptr, d2p, d2pEdited); },
        [&](SrcConfigurationEditorD2P& e)
        {
            add(e, "live.dff");
            ExpectColumnsFit(e.m_fileList, "D2P");
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "inputlist-first-run-added-d2p"));
            e.Close();
        }));
    // Leaves no stored widths behind for tests that run later in the same process.
    SrcThePreferences().DeleteGroup("/Settings/col-widths");
}
