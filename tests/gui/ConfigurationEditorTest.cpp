// The three mode editors as the main frame runs them: modal, on a copy, driven by a person's
// picks, typing, clicks and drops; what OK hands back compared field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <wx/filename.h>

#include "EditorTestSupport.h"
#include "SrcConfigurationEditorD2P.h"
#include "SrcConfigurationEditorP2D.h"
#include "SrcConfigurationEditorP2P.h"
#include "SrcSuperBatchEditor.h"

using namespace edtest;

namespace
{
// Returns the full paths in the order the configuration holds its inputs, so comparing two results
// checks the order as well as the files.
std::vector<std::string> InputPaths(const SrcConfigurationBase<SrcInputFileInfoPcm>& c)
{
    std::vector<std::string> paths;
    for (const SrcInputFileInfoPcm& input : c.GetInputFiles())
        paths.push_back(input.GetFullPath().ToStdString());
    return paths;
}

// The DSD counterpart of the overload above. The input types differ between the modes, and
// overloading lets ExpectSameBase call one name for PCM and DSD sources alike.
std::vector<std::string> InputPaths(const SrcConfigurationBase<SrcInputFileInfoDsd>& c)
{
    std::vector<std::string> paths;
    for (const SrcInputFileInfoDsd& input : c.GetInputFiles())
        paths.push_back(input.GetFullPath().ToStdString());
    return paths;
}

// The fields every mode shares, and the inputs.
template <typename T> void ExpectSameBase(const T& expected, const T& actual)
{
    EXPECT_EQ(expected.GetBatchMode(), actual.GetBatchMode());
    EXPECT_EQ(expected.GetDestination(), actual.GetDestination());
    EXPECT_EQ(expected.GetGain(), actual.GetGain());
    EXPECT_EQ(expected.GetPostfix(), actual.GetPostfix());
    EXPECT_EQ(expected.GetPostfixEnabled(), actual.GetPostfixEnabled());
    EXPECT_EQ(expected.GetFileName().GetFullPath(), actual.GetFileName().GetFullPath());
    EXPECT_EQ(InputPaths(expected), InputPaths(actual));
    // Just the number of groups is compared, not which inputs they hold.
    EXPECT_EQ(expected.GetFileGroups().size(), actual.GetFileGroups().size());
}

// Used for the two modes that write PCM files, P2P and D2P. The field by field checks come first
// because their failures name what differs; the closing operator== adds the configuration's own
// verdict.
template <typename T> void ExpectSamePcmTarget(const T& expected, const T& actual)
{
    ExpectSameBase(expected, actual);
    EXPECT_EQ(expected.GetTargetFormat().format, actual.GetTargetFormat().format);
    EXPECT_EQ(expected.GetTargetFormat().samplerate, actual.GetTargetFormat().samplerate);
    EXPECT_EQ(expected.GetQuantizer(), actual.GetQuantizer());
    EXPECT_TRUE(expected == actual);
}

// The P2D counterpart of ExpectSamePcmTarget, with the modulator, channel and history settings in
// place of the PCM format and quantizer. It too ends with the configuration's own comparison.
void ExpectSameP2D(const SrcConfigurationP2D& expected, const SrcConfigurationP2D& actual)
{
    ExpectSameBase(expected, actual);
    EXPECT_EQ(expected.GetStabilizer(), actual.GetStabilizer());
    EXPECT_EQ(expected.GetDsdFileType(), actual.GetDsdFileType());
    EXPECT_EQ(expected.GetModulatorType(), actual.GetModulatorType());
    EXPECT_EQ(expected.GetChannelMode(), actual.GetChannelMode());
    EXPECT_EQ(valtest::Strings(expected.GetChannelStrings()), valtest::Strings(actual.GetChannelStrings()));
    EXPECT_EQ(expected.GetDither(), actual.GetDither());
    EXPECT_EQ(expected.GetHistory(), actual.GetHistory());
    EXPECT_EQ(expected.GetHistoryAutoSave(), actual.GetHistoryAutoSave());
    EXPECT_EQ(expected.GetTargetRate(), actual.GetTargetRate());
    EXPECT_TRUE(expected == actual);
}

// Turns a level in dB into an amplitude factor: 0 gives 1, -6 gives 10^(-6/20), about 0.501. The
// tests compare the result exactly with the gain in the editor's copy, so the editor has to reach
// the same double from the typed text.
double GainOfDb(double db)
{
    return std::pow(10.0, db / 20.0);
}

// Fixture for the tests that open an editor: a folder for the generated audio files, plus the hook
// that WithModal uses to reach the running dialog. The tests share one preference store, which
// SetUp brings back to a known state.
class EditorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        guitest::UseTestHomeWithDataDir();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test tries to open
        // an editor without its layouts.
        ASSERT_TRUE(guitest::LoadProgramResources());
        // Every test starts as a first run: no places, no widths, no folders.
        SrcPreferences& store = SrcThePreferences();
        // Editors store their place and column widths when they close, and the file and folder
        // choosers store the last folder. Left in the store, such values would change the sizes
        // and start folders that the next test expects.
        for (const char* group : {"/winpos", "/Settings/col-widths", "/LastDirs"})
            store.DeleteGroup(group);
        // Needed before the tests run: one of them writes an existing target into this folder with
        // a plain ofstream, which does not create folders.
        wxFileName::Mkdir(Path(dir / "out"), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }

    // Writes a PCM file into the test folder and returns its path. The length is given in frames,
    // not seconds: the default of 132300 lasts 3 s at 44100 Hz but about 2.76 s at 48000 Hz. A
    // failed write is recorded and the path is returned all the same.
    wxString Pcm(const std::string& name, int rate = 44100, int channels = 2, int frames = 44100 * 3)
    {
        EXPECT_TRUE(valtest::WritePcm(dir / name, rate, channels, frames));
        return Path(dir / name);
    }
    // Writes a two channel DSDIFF file at 2822400 Hz. The comments go into the file itself, and
    // the D2P editor later shows them in its list.
    wxString Dff(const std::string& name, const std::vector<std::string>& comments = {})
    {
        EXPECT_TRUE(valtest::WriteDff(dir / name, 2822400, 2, 2822400 / 8 * 2, DffExtras{comments}));
        return Path(dir / name);
    }
    // Adds an input before the editor opens. ASSERT_EQ leaves just this helper when it fails: the
    // failure is recorded, and the calling test goes on without that input.
    template <typename T> void Add(T& configuration, const wxString& path)
    {
        ASSERT_EQ(configuration.AddInputFile(wxFileName(path), false), SRC_CONFIG_NO_ERROR) << path;
    }

    // Declared first and therefore destroyed last, so the folder outlives the two objects below
    // it.
    TempFolder dir{"editors-"};
    AssertsFail asserts;
    // Besides giving access to the modal dialog, it records the message boxes shown in boxes and
    // answers them from answers, in order.
    DialogHook hook;
};

// Clicks OK and waits for the dialog to leave its modal state. It therefore fails when the editor
// stays open, as it does for a gain it cannot read or when a warning is answered with Cancel.
template <class E> bool PressOk(E& editor)
{
    return Click(OkButton(&editor), [&] { return !editor.IsModal(); });
}
} // namespace

// The pattern of most tests below: one function opens the editor through SrcEditConfiguration,
// which returns when the dialog has ended, and a second one drives the controls while it is open.
// The result in edited can be looked at after WithModal has returned.
TEST_F(EditorTest, P2PTakesWhatIsPickedAndTyped)
{
    SrcConfigurationP2P source;
    Add(source, Pcm("a.wav"));
    // 75 seconds of audio, to get a duration with a minutes part: the list must show it as
    // 0h:1m:15s.0ms.
    Add(source, Pcm("b.wav", 44100, 2, 44100 * 75));
    source.SetDestination(Path(dir / "out"));
    // Serves twice: source must still equal it after the edit, and the expected result is built
    // from it by changing just the fields the test touches. A field the editor altered by accident
    // then shows up as a difference.
    const SrcConfigurationP2P before = source;
    SrcConfigurationP2P edited;
    // The test does not create this folder. The status must still read valid once it is typed in,
    // so a destination does not have to exist beforehand.
    const wxString destination = Path(dir / "masters");

    bool ok = false;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            EXPECT_EQ(e.GetTitle(), "PCM to PCM Configuration");
            // The validated controls sit in static boxes, which the dialog-wide transfers reach.
            EXPECT_NE(Control<wxChoice>(&e, "ID_CHOICE_RATE")->GetParent(), &e);
            EXPECT_EQ(e.m_statusText->GetValue(), "Configuration valid.\n");
            wxChoice* format = Control<wxChoice>(&e, "ID_CHOICE_FORMAT");
            // Five encodings belong to the container a new configuration starts with. Picking FLAC
            // refills the choice with two, which is why the test waits for that count before it
            // picks an encoding.
            ASSERT_EQ(format->GetCount(), 5u);
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_TYPE"), "FLAC"));
            // The encodings of the new container at once.
            ASSERT_TRUE(guitest::WaitFor([&] { return format->GetCount() == 2; }));
            ASSERT_TRUE(guitest::PickItem(format, "24 bit fixed point"));
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_RATE"), "96 kHz"));
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_DITHER"), "POWr2"));
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_BATCH"), "Normal: one target per input"));
            wxComboBox* gain = Control<wxComboBox>(&e, "ID_COMBO_GAIN");
            // The wait is on the gain in the editor's copy and not on the text in the box, because
            // the text is there before the transfer has run. -3 dB has to arrive as 10^(-3/20),
            // about 0.708.
            ASSERT_TRUE(TypeAndEnter(gain, "-3", [&] { return e.m_configuration.GetGain() == GainOfDb(-3); }));
            wxTextCtrl* folder = Control<wxTextCtrl>(&e, "ID_TEXTCTRL_FOLDER");
            ASSERT_TRUE(
                TypeAndEnter(folder, destination, [&] { return e.m_configuration.GetDestination() == destination; }));
            wxTextCtrl* postfix = Control<wxTextCtrl>(&e, "ID_TEXTCTRL_POSTFIX");
            ASSERT_TRUE(TypeAndEnter(postfix, "-master", [&] { return e.m_configuration.GetPostfix() == "-master"; }));
            // The target names follow every change.
            EXPECT_EQ(e.m_fileList->GetItemText(0, 5), "a-master.flac");
            EXPECT_EQ(e.m_fileList->GetItemText(1, 2), "0h:1m:15s.0ms");
            EXPECT_EQ(e.m_statusText->GetValue(), "Configuration valid.\n");
            EXPECT_TRUE(e.Validate());
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "editor-p2p"));
            EXPECT_TRUE(PressOk(e));
        }));
    // ok gets its value when SrcEditConfiguration returns, so it is checked out here. True means
    // that edited was filled from the editor's copy.
    ASSERT_TRUE(ok);
    EXPECT_TRUE(source == before) << "the editor changed the owner's configuration";

    SrcConfigurationP2P expected = before;
    // The libsndfile values behind the two picks above: 0x170000 is the FLAC container and 0x0003
    // its 24 bit PCM encoding. The numbers are spelled out so that the expectation does not depend
    // on the editor's own tables.
    expected.EditTargetFormat().format = 0x170000 | 0x0003;
    expected.EditTargetFormat().samplerate = 96000;
    // The value that picking "POWr2" in the dither choice has to store.
    expected.SetQuantizer(2);
    expected.SetBatchMode(SRC_BATCH_NORMAL);
    expected.SetGain(GainOfDb(-3));
    expected.SetDestination(destination);
    expected.SetPostfix("-master");
    ExpectSamePcmTarget(expected, edited);
}

// Covers the controls that the PCM modes lack, above all those that become usable through another
// control: the channel strings through the channel mode, and the history autosave through the
// history box.
TEST_F(EditorTest, P2DTakesModeControlsAndChannelStrings)
{
    SrcConfigurationP2D source;
    Add(source, Pcm("take.wav"));
    source.SetDestination(Path(dir / "out"));
    // A postfix unlike the generated one, so that the Generate button has something to replace.
    source.SetPostfix("-old");
    const SrcConfigurationP2D before = source;
    SrcConfigurationP2D edited;

    bool ok = false;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2D>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2D& e)
        {
            wxTextCtrl* strings = Control<wxTextCtrl>(&e, "ID_TEXTCTRL_CHANNEL_STRINGS");
            wxCheckBox* autosave = Control<wxCheckBox>(&e, "ID_CHECKBOX_AUTOSAVE_HISTORY");
            // Both start disabled because the controls they depend on are not set yet. The test
            // waits for each to be enabled before using it, since a disabled control takes neither
            // typing nor clicks.
            EXPECT_FALSE(strings->IsEnabled());
            EXPECT_FALSE(autosave->IsEnabled());
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_MODULATOR"), "Type 2 (10th order)"));
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_RATE"), "5.6448 MHz (DSD128)"));
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_CHANNEL_MODE"), "Custom"));
            ASSERT_TRUE(guitest::WaitFor([&] { return strings->IsEnabled(); }));
            // Custom channels without strings: the check says so at once.
            EXPECT_NE(e.m_statusText->GetValue(), "Configuration valid.\n");
            // The text is split at the comma, so "l, r" must give two strings, one for each
            // channel of the stereo input.
            ASSERT_TRUE(
                TypeAndEnter(strings, "l, r", [&] { return e.m_configuration.GetChannelStrings().GetCount() == 2; }));
            // The box is rewritten from the copy after the transfer: the lower case input comes
            // back as the upper case labels that were stored.
            EXPECT_EQ(strings->GetValue(), "L, R");
            EXPECT_EQ(e.m_statusText->GetValue(), "Configuration valid.\n");
            ASSERT_TRUE(ClickCheck(Control<wxCheckBox>(&e, "ID_CHECKBOX_HISTORY")));
            // The autosave box follows the history box at once.
            ASSERT_TRUE(guitest::WaitFor([&] { return autosave->IsEnabled(); }));
            ASSERT_TRUE(ClickCheck(autosave));
            // A new configuration has the stabilizer on, so this click turns it off, while the
            // dither click that follows turns dither on. The expected values at the end of the
            // test are the opposite of the defaults for both.
            ASSERT_TRUE(ClickCheck(Control<wxCheckBox>(&e, "ID_CHECKBOX_STABILIZER")));
            ASSERT_TRUE(ClickCheck(Control<wxCheckBox>(&e, "ID_CHECKBOX_DITHER")));
            // For a DSD target the generated postfix is just the mode, without the rate or
            // encoding that the PCM modes put in brackets.
            ASSERT_TRUE(Click(Control<wxButton>(&e, "ID_BUTTON_GENERATE"),
                              [&] { return e.m_configuration.GetPostfix() == "-p2d"; }));
            // The target name is the input's base name, the postfix and the extension of the DSD
            // file type, here "take" + "-p2d" + ".dff".
            EXPECT_EQ(e.m_fileList->GetItemText(0, 5), "take-p2d.dff");
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "editor-p2d"));
            EXPECT_TRUE(PressOk(e));
        }));
    ASSERT_TRUE(ok);

    // Again built from the untouched copy. The gain, destination and batch mode are not set here,
    // so they must come through the editor unchanged.
    SrcConfigurationP2D expected = before;
    expected.SetModulatorType(2);
    expected.SetTargetRate(5644800);
    expected.SetChannelMode(SRC_CHANNEL_MODE_CUSTOM);
    // The expected labels are in upper case although lower case was typed, since the editor stores
    // the normalised form.
    expected.SetChannelStrings(valtest::Labels({"L", "R"}));
    expected.SetHistory(true);
    expected.SetHistoryAutoSave(true);
    expected.SetStabilizer(false);
    expected.SetDither(true);
    expected.SetPostfix("-p2d");
    ExpectSameP2D(expected, edited);
}

// Follows what picking an encoding sets off without any further input: the dither choice is
// switched off, and the postfix made from the picks later appears in the target names.
TEST_F(EditorTest, D2PEncodingChoiceRechecksAtOnceAndGeneratesThePostfix)
{
    SrcConfigurationD2P source;
    Add(source, Dff("concert.dff", {"Hall A", "Take 3"}));
    Add(source, Dff("encore.dff"));
    source.SetDestination(Path(dir / "out"));
    const SrcConfigurationD2P before = source;
    SrcConfigurationD2P edited;

    bool ok = false;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorD2P>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorD2P& e)
        {
            // Column 7 exists for DSD sources and joins the comments read from the file, numbered
            // from 0 in file order.
            EXPECT_EQ(e.m_fileList->GetItemText(0, 7), "[0] Hall A, [1] Take 3");
            wxChoice* dither = Control<wxChoice>(&e, "ID_CHOICE_DITHER");
            EXPECT_TRUE(dither->IsEnabled());
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_TYPE"), "AIFF"));
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_FORMAT"), "32 bit floating point"));
            // No other change needed: the dither choice follows the encoding at once.
            ASSERT_TRUE(guitest::WaitFor([&] { return !dither->IsEnabled(); }));
            // Being disabled is not enough: the selection must be gone as well, so the choice does
            // not show a dither that a floating point target would not get.
            EXPECT_EQ(dither->GetSelection(), wxNOT_FOUND);
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_RATE"), "88.2 kHz"));
            // The postfix is put together from the current picks: "float" for the encoding and
            // "88.2kHz" for the rate. The button is therefore pressed after both have been chosen.
            ASSERT_TRUE(Click(Control<wxButton>(&e, "ID_BUTTON_GENERATE"),
                              [&] { return e.m_configuration.GetPostfix() == "-d2p(float88.2kHz)"; }));
            EXPECT_EQ(Control<wxTextCtrl>(&e, "ID_TEXTCTRL_POSTFIX")->GetValue(), "-d2p(float88.2kHz)");
            // Checked on the second row to see that the new postfix reached more than the first
            // input.
            EXPECT_EQ(e.m_fileList->GetItemText(1, 5), "encore-d2p(float88.2kHz).aiff");
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "editor-d2p"));
            EXPECT_TRUE(PressOk(e));
        }));
    ASSERT_TRUE(ok);

    SrcConfigurationD2P expected = before;
    // The libsndfile values for the picks above: 0x020000 is AIFF and 0x0006 is 32 bit floating
    // point.
    expected.EditTargetFormat().format = 0x020000 | 0x0006;
    expected.EditTargetFormat().samplerate = 88200;
    expected.SetPostfix("-d2p(float88.2kHz)");
    // The quantizer was not set in expected, so this comparison also checks that emptying the
    // dither choice leaves the stored quantizer as it was.
    ExpectSamePcmTarget(expected, edited);
}

// An editor holding an encoding its container cannot hold keeps the normalisation of its check
// and logs once which encoding the targets get instead.
TEST_F(EditorTest, AnUnheldEncodingIsNormalisedWithAWarning)
{
    SrcConfigurationP2P source;
    Add(source, Pcm("take.wav", 44100, 2, 4410));
    source.SetDestination(Path(dir / "out"));
    // libsndfile's FLAC has no floating point encoding, so the check has to replace this one. It
    // is set directly because the editor's own choice would not offer it.
    source.EditTargetFormat().format = SF_FORMAT_FLAC | SF_FORMAT_FLOAT;
    SrcConfigurationP2P edited;

    bool ok = false;
    testing::internal::CaptureStdout();
    // The result is kept in shown and asserted later. An ASSERT placed around this call could
    // leave the test while standard output is still captured, and the capture would then reach
    // into later tests.
    const bool shown = WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            wxChoice* encoding = Control<wxChoice>(&e, "ID_CHOICE_FORMAT");
            // Any change runs the check; the encoding choice then shows what it kept.
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_RATE"), "48 kHz"));
            ASSERT_TRUE(guitest::WaitFor([&] { return encoding->GetStringSelection() == "16 bit fixed point"; }));
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "editor-p2p-unheld-encoding"));
            EXPECT_TRUE(PressOk(e));
        });
    // Ends the capture, which is why it comes before the first assertion that can return.
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(shown);
    ASSERT_TRUE(ok);
    EXPECT_EQ(edited.GetTargetFormat().format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    const std::string warning = "[warning] The target format Free Lossless Audio Codec (flac) cannot hold 32 bit "
                                "floating point; 16 bit fixed point is written instead.";
    EXPECT_NE(out.find(warning), std::string::npos) << out;
    // Equal first and last positions mean that the warning occurs once in the output, however many
    // checks ran while the editor was open.
    EXPECT_EQ(out.find(warning), out.rfind(warning)) << out;
}

// Leaves the editor in both ways that discard the edit, then opens it again to see what the close
// box stored. The later steps depend on the earlier ones, because the reopened editor reads the
// place and width written by the second run.
TEST_F(EditorTest, CancelAndTheCloseBoxChangeNothingAndTheCloseBoxKeepsThePlace)
{
    SrcConfigurationP2P source;
    Add(source, Pcm("a.wav"));
    source.SetDestination(Path(dir / "out"));
    const SrcConfigurationP2P before = source;
    const SrcConfigurationP2P untouched;
    SrcConfigurationP2P edited = untouched;

    // Starts as true, so the false expected afterwards must come from SrcEditConfiguration.
    bool ok = true;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_RATE"), "192 kHz"));
            // Shows that the editor's copy really changed. Without it, the comparisons after
            // Cancel would also pass if the pick had done nothing.
            ASSERT_EQ(e.m_configuration.GetTargetRate(), 192000);
            EXPECT_TRUE(Click(dynamic_cast<wxButton*>(e.FindWindow(wxID_CANCEL)), [&] { return !e.IsModal(); }));
        }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(source == before);
    EXPECT_TRUE(edited == untouched);

    ok = true;
    wxSize size;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            ASSERT_TRUE(guitest::PickItem(Control<wxChoice>(&e, "ID_CHOICE_RATE"), "48 kHz"));
            // Size and column width are both moved away from their defaults, so that finding them
            // again later proves they were stored and not computed anew.
            e.SetClientSize(e.GetClientSize() + wxSize(40, 30));
            e.m_fileList->SetColumnWidth(0, 333);
            // Read back and not calculated, so the later comparisons hold for whatever size the
            // window system granted.
            size = e.GetClientSize();
            e.Close();
            // Close ends the modal state before it returns, so nothing has to be waited for.
            EXPECT_FALSE(e.IsModal());
        }));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(source == before);
    EXPECT_TRUE(edited == untouched);
    long stored = 0;
    // The key is made of the editor's name and the column number, which keeps the widths of the
    // modes apart.
    EXPECT_TRUE(SrcThePreferences().Read("/Settings/col-widths/p2p-config-0", &stored));
    EXPECT_EQ(stored, 333);
    EXPECT_TRUE(SrcThePreferences().Read("winpos/p2p-config-dx", &stored));
    // The width stored under -dx is that of the client area, not of the whole window with its
    // frame.
    EXPECT_EQ(stored, size.x);

    // Opened again: the place and the widths come back; another mode keeps its own.
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            EXPECT_EQ(e.GetClientSize(), size);
            EXPECT_EQ(e.m_fileList->GetColumnWidth(0), 333);
            e.Close();
        }));
    SrcConfigurationD2P d2p, d2pEdited;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorD2P>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, d2p, d2pEdited); },
        [&](SrcConfigurationEditorD2P& e)
        {
            // This editor has not been opened since SetUp cleared the store, so it has no width of
            // its own yet. It must fall back to the first-run width of its heading and not pick up
            // the 333 stored for P2P.
            EXPECT_EQ(e.m_fileList->GetColumnWidth(0), SrcFirstColumnWidth("Source"));
            e.Close();
        }));
}

// Opens the editor with an empty configuration and an empty preference store, so the widths come
// from the headings and not from saved values or list contents.
TEST_F(EditorTest, FirstRunColumnsShowTheirHeadings)
{
    SrcConfigurationD2P source;
    SrcConfigurationD2P edited;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorD2P>(
        hook, [&] { SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorD2P& e)
        {
            ASSERT_EQ(e.m_fileList->GetColumnCount(), 8);
            for (int c = 0; c < e.m_fileList->GetColumnCount(); ++c)
            {
                wxListItem column;
                // The mask names the field wanted from GetColumn, here the heading text.
                column.SetMask(wxLIST_MASK_TEXT);
                e.m_fileList->GetColumn(c, column);
                EXPECT_GE(e.m_fileList->GetColumnWidth(c), SrcFirstColumnWidth(column.GetText())) << c;
                // Strictly greater, because a column exactly as wide as its text leaves no room
                // for the margins that the heading is drawn with.
                EXPECT_GT(e.m_fileList->GetColumnWidth(c), e.m_fileList->GetTextExtent(column.GetText()).x) << c;
            }
            // Without inputs, with a destination of nothing.
            EXPECT_EQ(e.m_statusText->GetValue(),
                      e.m_configuration.GetErrorText(e.m_configuration.Check(false)) + "\n");
            EXPECT_FALSE(e.Validate());
            e.Close();
        }));
}

// One long session in which each step starts from the rows the previous one left: three files are
// added, then a fourth, two are removed by button, one by key, and the list is emptied at last.
TEST_F(EditorTest, AddRemoveAndTheListKeys)
{
    // Takes the place of the file and folder dialogs: the test sets what they return, then reads
    // back the message, wildcard and start folder that the editor asked for.
    Choosers choosers;
    std::ofstream(dir / "notes.txt") << "not audio\n";
    const wxString a = Pcm("a.wav"), b = Pcm("b.wav"), c = Pcm("c.wav"), d = Pcm("d.wav");
    SrcConfigurationP2P source;
    SrcConfigurationP2P edited;
    bool ok = false;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            choosers.chosenFiles = wxArrayString();
            // The files are given out of order and with one that is not audio, so this single
            // press shows the sorting, the refusal and that the good files are still added: four
            // names, three rows.
            for (const wxString& p : {c, Path(dir / "notes.txt"), a, b})
                choosers.chosenFiles.Add(p);
            choosers.chosenFilesFolder = Path(dir.Path());
            ASSERT_TRUE(
                Click(Control<wxButton>(&e, "ID_BUTTON_ADD"), [&] { return e.m_fileList->GetItemCount() == 3; }));
            EXPECT_EQ(choosers.lastMessage, "Select input files");
            EXPECT_EQ(choosers.lastWildcard, SrcPcmInputWildcard());
            // One box for the one refused file. It stays in the record, so the warning near the
            // end of the test is the second entry.
            ASSERT_EQ(hook.boxes.size(), 1u);
            EXPECT_EQ(hook.boxes[0].caption, "Error");
            EXPECT_EQ(hook.boxes[0].message,
                      "The file \"" + Path(dir / "notes.txt") + "\" is either corrupt or not supported.");
            wxString folder;
            EXPECT_TRUE(SrcThePreferences().Read("/LastDirs/PcmIn", &folder));
            EXPECT_EQ(folder, Path(dir.Path()));
            // Sorted by path; the first input named the destination.
            EXPECT_EQ(e.m_fileList->GetItemText(0), "a.wav");
            EXPECT_EQ(e.m_fileList->GetItemText(2), "c.wav");
            EXPECT_EQ(e.m_configuration.GetDestination(), Path(dir / "src"));
            EXPECT_EQ(e.m_statusText->GetValue(), "Configuration valid.\n");

            // Insert in the list opens the file dialog, in the folder last used.
            choosers.chosenFiles = wxArrayString();
            choosers.chosenFiles.Add(d);
            // The simulator sends its keys to whichever window has the focus, so the list must
            // have it before Insert is sent.
            ASSERT_TRUE(guitest::FocusOn(e.m_fileList));
            wxUIActionSimulator sim;
            sim.Char(WXK_INSERT);
            ASSERT_TRUE(guitest::WaitFor([&] { return e.m_fileList->GetItemCount() == 4; }));
            EXPECT_EQ(choosers.lastStart, Path(dir.Path()));

            // Rows 1 and 3 (b, d) go; the others keep their order.
            ASSERT_TRUE(ClickRow(e.m_fileList, 1, false));
            // The last argument of ClickRow decides whether the click adds to the selection. Both
            // rows are then removed by one press, and the numbers 1 and 3 refer to the list before
            // removal: a, b, c, d becomes a, c.
            ASSERT_TRUE(ClickRow(e.m_fileList, 3, true));
            ASSERT_TRUE(
                Click(Control<wxButton>(&e, "ID_BUTTON_REMOVE"), [&] { return e.m_fileList->GetItemCount() == 2; }));
            EXPECT_EQ(e.m_fileList->GetItemText(0), "a.wav");
            EXPECT_EQ(e.m_fileList->GetItemText(1), "c.wav");
            // Delete removes the selected row; arrows still move in the list.
            ASSERT_TRUE(ClickRow(e.m_fileList, 0, false));
            sim.Char(WXK_DOWN);
            // Delete acts on the selected row, so the move must have taken effect first. Sent too
            // early, it would remove a.wav, and the check of the remaining name would fail.
            ASSERT_TRUE(guitest::WaitFor([&] { return e.m_fileList->GetItemState(1, wxLIST_STATE_SELECTED) != 0; }));
            sim.Char(WXK_DELETE);
            ASSERT_TRUE(guitest::WaitFor([&] { return e.m_fileList->GetItemCount() == 1; }));
            EXPECT_EQ(e.m_fileList->GetItemText(0), "a.wav");
            // Nothing selected: nothing goes, the status is computed anew.
            e.m_fileList->SetItemState(0, 0, wxLIST_STATE_SELECTED);
            // A marker for the wait below. Removing with no selection leaves the list as it is, so
            // a recomputed status is the sign that the press was handled.
            e.m_statusText->ChangeValue("stale");
            ASSERT_TRUE(Click(Control<wxButton>(&e, "ID_BUTTON_REMOVE"),
                              [&] { return e.m_statusText->GetValue() != "stale"; }));
            EXPECT_EQ(e.m_fileList->GetItemCount(), 1);
            EXPECT_EQ(e.m_fileList->GetItemText(0), "a.wav");
            EXPECT_EQ(e.m_statusText->GetValue(), "Configuration valid.\n");
            ASSERT_TRUE(Click(Control<wxButton>(&e, "ID_BUTTON_REMOVE_ALL"),
                              [&] { return e.m_fileList->GetItemCount() == 0; }));
            EXPECT_EQ(e.m_statusText->GetValue(), "No input files specified.\n");

            // OK on an invalid copy asks; Cancel keeps the dialog open, OK keeps the copy.
            hook.answers = {wxID_CANCEL, wxID_OK};
            // The wait is for the second box, since the dialog does not end this time: the first
            // queued answer, Cancel, sends the user back to the editor.
            ASSERT_TRUE(Click(OkButton(&e), [&] { return hook.boxes.size() == 2; }));
            EXPECT_EQ(hook.boxes[1].caption, "Warning");
            EXPECT_TRUE(hook.boxes[1].message.StartsWith("Configuration seems to be invalid"));
            EXPECT_TRUE(e.IsModal());
            // This press meets the same warning and takes the second queued answer, OK. The
            // invalid copy is then handed back, which is why ok is true and edited has no inputs.
            EXPECT_TRUE(PressOk(e));
        }));
    EXPECT_TRUE(ok);
    EXPECT_TRUE(edited.GetInputFiles().empty());
}

TEST_F(EditorTest, BrowseSetsTheDestinationAndRemembersTheFolder)
{
    Choosers choosers;
    // Written before the editor opens and different from the destination, so the start folder
    // checked below can be told apart: it must come from this key.
    SrcThePreferences().Write("/LastDirs/DsdOut", Path(dir.Path()));
    SrcConfigurationP2D source;
    Add(source, Pcm("a.wav"));
    SrcConfigurationP2D edited;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2D>(
        hook, [&] { SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2D& e)
        {
            // Cancelled: nothing changes.
            ASSERT_TRUE(Click(Control<wxButton>(&e, "ID_BUTTON_BROWSE"), [&] { return choosers.folderCalls == 1; }));
            // No folder was set in choosers, which counts as a cancelled dialog. As nothing in the
            // editor changes then, the step above waits for the number of calls.
            EXPECT_EQ(choosers.lastStart, Path(dir.Path()));
            // The test set no destination. The folder src beside the first input was filled in,
            // and the cancelled dialog must leave it there.
            EXPECT_EQ(e.m_configuration.GetDestination(), Path(dir / "src"));
            choosers.chosenFolder = Path(dir / "out");
            ASSERT_TRUE(Click(Control<wxButton>(&e, "ID_BUTTON_BROWSE"),
                              [&] { return e.m_configuration.GetDestination() == Path(dir / "out"); }));
            EXPECT_EQ(choosers.lastMessage, "Select Destination Directory.");
            EXPECT_EQ(Control<wxTextCtrl>(&e, "ID_TEXTCTRL_FOLDER")->GetValue(), Path(dir / "out"));
            e.Close();
        }));
    wxString folder;
    EXPECT_TRUE(SrcThePreferences().Read("/LastDirs/DsdOut", &folder));
    // The key now holds the folder that was chosen, in place of the one written at the start.
    EXPECT_EQ(folder, Path(dir / "out"));
}

// The conflicts are set up before the editor opens, so they must be in the status from the start
// and not only after a change.
TEST_F(EditorTest, OverwritesAndCollisionsShowInTheStatus)
{
    wxFileName::Mkdir(Path(dir / "one"), wxS_DIR_DEFAULT, 0);
    wxFileName::Mkdir(Path(dir / "two"), wxS_DIR_DEFAULT, 0);
    SrcConfigurationP2P source;
    Add(source, Pcm("one/song.wav"));
    // Target names do not keep the source folder, so this file and two/take.wav both lead to
    // out/take-p2p.wav. song.wav has no such twin.
    Add(source, Pcm("one/take.wav"));
    Add(source, Pcm("two/take.wav"));
    source.SetDestination(Path(dir / "out"));
    // Stands exactly where the target of song.wav would go: base name, the default postfix "-p2p"
    // and the WAV extension.
    std::ofstream(dir / "out/song-p2p.wav") << "an earlier target\n";

    SrcConfigurationP2P edited;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            // Conflicts do not make the configuration invalid: the first line stays, and the two
            // lists follow it, overwritten files before collisions.
            EXPECT_EQ(e.m_statusText->GetValue(), "Configuration valid.\n"
                                                  "These files are going to be overwritten:\n\t" +
                                                      Path(dir / "out/song-p2p.wav") +
                                                      "\n"
                                                      "Source file collision detected:\n\t\"" +
                                                      Path(dir / "one/take.wav") + "\" collides with \"" +
                                                      Path(dir / "two/take.wav") + "\"\n");
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "editor-p2p-conflicts"));
            // Without the postfix the existing file is no target any more; the collision stays.
            wxTextCtrl* postfix = Control<wxTextCtrl>(&e, "ID_TEXTCTRL_POSTFIX");
            ASSERT_TRUE(ClickCheck(Control<wxCheckBox>(&e, "ID_CHECKBOX_POSTFIX")));
            EXPECT_FALSE(postfix->IsEnabled());
            EXPECT_EQ(e.m_statusText->GetValue(), "Configuration valid.\n"
                                                  "Source file collision detected:\n\t\"" +
                                                      Path(dir / "one/take.wav") + "\" collides with \"" +
                                                      Path(dir / "two/take.wav") + "\"\n");
            e.Close();
        }));
}

// Drops single files and expects the other halves of their multi-mono sets to be looked up on
// disk. Names that cannot be used are reported together and do not stop the others from being
// added.
TEST_F(EditorTest, DroppedFilesComeWithTheirSetAndTheRefusedAreNamed)
{
    SrcConfigurationP2P source;
    source.SetDestination(Path(dir / "out"));
    // The .L and .R parts of the names make these two mono files a set. The drop below names just
    // the left one.
    const wxString left = Pcm("take.L.wav", 48000, 1);
    const wxString right = Pcm("take.R.wav", 48000, 1);
    const wxString plain = Pcm("solo.wav");
    const wxString mixLeft = Pcm("mix.L.wav", 48000, 1);
    std::ofstream(dir / "mix.R.wav") << "not audio\n";
    std::ofstream(dir / "notes.txt") << "not audio\n";
    wxFileName::Mkdir(Path(dir / "folder"), wxS_DIR_DEFAULT, 0);
    const wxString notes = Path(dir / "notes.txt"), folder = Path(dir / "folder"), missing = Path(dir / "gone.wav");

    SrcConfigurationP2P edited;
    bool ok = false;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            // The smart box is not ticked: a drop brings the set all the same.
            EXPECT_FALSE(Control<wxCheckBox>(&e, "ID_CHECKBOX_SMARTADD")->GetValue());
            wxFileDropTarget* target = dynamic_cast<wxFileDropTarget*>(e.GetDropTarget());
            ASSERT_TRUE(target);
            wxArrayString names;
            // Six names go in. take.L brings take.R with it, solo and mix.L come alone, and notes,
            // the folder and the missing file are refused, which makes 2 + 1 + 1 = 4 rows.
            for (const wxString& p : {left, notes, folder, plain, mixLeft, missing})
                names.Add(p);
            // The drop target is called directly instead of simulating a drag with the mouse. The
            // position is a plain point inside the dialog.
            EXPECT_TRUE(target->OnDropFiles(20, 20, names));
            EXPECT_EQ(e.m_fileList->GetItemCount(), 4);
            // The files are already in the list when the handler returns, but the messages wait
            // for the event loop, which the next step lets run.
            EXPECT_TRUE(hook.boxes.empty()) << "no box inside the drop";
            ASSERT_TRUE(guitest::WaitFor([&] { return hook.boxes.size() == 1; }));
            EXPECT_EQ(hook.boxes[0].caption, "Warning");
            // Four messages share one box, in the order in which the names were dropped and not
            // grouped by reason.
            EXPECT_EQ(hook.boxes[0].message, "The file \"" + notes + "\" is either corrupt or not supported.\n\"" +
                                                 folder + "\" is a folder, not a file.\nNot every file of the " +
                                                 "multi-mono set of \"" + mixLeft + "\" could be read.\nThe file \"" +
                                                 missing + "\" can not be read.");
            // Smart Interleave: the set is one target.
            EXPECT_EQ(e.m_fileList->GetItemText(0, 5), "mix.L-p2p.wav");
            EXPECT_EQ(e.m_fileList->GetItemText(1, 5), "solo-p2p.wav");
            // Both halves show the same target, with .L and .R dropped from its name, and the
            // status reports no collision for them. mix.L, whose partner could not be read, keeps
            // its .L and is a target by itself.
            EXPECT_EQ(e.m_fileList->GetItemText(2, 5), "take-p2p.wav");
            EXPECT_EQ(e.m_fileList->GetItemText(3, 5), "take-p2p.wav");
            EXPECT_EQ(e.m_statusText->GetValue(), "Configuration valid.\n");
            EXPECT_TRUE(PressOk(e));
        }));
    ASSERT_TRUE(ok);
    // The inputs are sorted by path and not by the order of the drop. take.R is among them
    // although it was not dropped.
    EXPECT_EQ(InputPaths(edited), (std::vector<std::string>{mixLeft.ToStdString(), plain.ToStdString(),
                                                            left.ToStdString(), right.ToStdString()}));
    ASSERT_EQ(edited.GetFileGroups().size(), 2u);
}

// Separates two things: Validate reads the controls and gives an answer without touching the copy,
// while Enter in a box transfers the controls into it.
TEST_F(EditorTest, ValidateAnswersForTheControlsAndLeavesTheCopy)
{
    SrcConfigurationP2P source;
    Add(source, Pcm("a.wav"));
    source.SetDestination(Path(dir / "out"));
    SrcConfigurationP2P edited;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            EXPECT_TRUE(e.Validate());
            const SrcConfigurationP2P copy = e.m_configuration;
            wxComboBox* gain = Control<wxComboBox>(&e, "ID_COMBO_GAIN");
            // Typed without Enter, so no transfer has run. Validate has to read the box itself to
            // refuse the text, and the comparison after it shows that the copy stayed as it was.
            ASSERT_TRUE(guitest::TypeInto(gain, "loud"));
            EXPECT_FALSE(e.Validate());
            EXPECT_TRUE(e.m_configuration == copy);
            wxTextCtrl* postfix = Control<wxTextCtrl>(&e, "ID_TEXTCTRL_POSTFIX");
            // Also left without Enter. The Enter in the gain box that follows transfers the other
            // controls too, which is how this text reaches the copy.
            ASSERT_TRUE(guitest::TypeInto(postfix, "a:b"));
            ASSERT_TRUE(TypeAndEnter(gain, "1", [&] { return e.m_configuration.GetGain() == GainOfDb(1); }));
            // The postfix with a forbidden character came along; the check refuses it.
            EXPECT_EQ(e.m_configuration.GetPostfix(), "a:b");
            // The gain is readable by now, so the refusal comes from the colon in the postfix.
            EXPECT_FALSE(e.Validate());
            EXPECT_NE(e.m_statusText->GetValue(), "Configuration valid.\n");
            e.Close();
        }));
}

namespace
{
// The editor template on any layout, to see what a broken installation does.
class LayoutEditor : public SrcConfigurationEditor<SrcConfigurationP2P>
{
public:
    // Fixed answers to what a mode tells the editor template about itself. Create fails in both
    // uses below, so no editor is shown with them.
    wxString GetInputWildcard() const override { return "*"; }
    wxString GetInputDirKey() const override { return "/LastDirs/Test"; }
    wxString GetOutputDirKey() const override { return "/LastDirs/Test"; }
    wxString GetEditorName() const override { return "test-config"; }
};
} // namespace

// Create has to report failure by returning false, both for a layout that does not exist and for
// one that exists but was made for another dialog.
TEST_F(EditorTest, AMissingLayoutOrControlOpensNothing)
{
    SrcConfigurationP2P source;
    {
        LayoutEditor editor;
        EXPECT_FALSE(editor.Create(nullptr, source, "NO_SUCH_LAYOUT"));
    }
    {
        // A dialog of the resources that lacks the editor's controls.
        LayoutEditor editor;
        EXPECT_FALSE(editor.Create(nullptr, source, "ID_SUPER_BATCH_EDIT"));
        EXPECT_EQ(editor.GetValidator(), nullptr);
    }
    // Both editors are destroyed by now. Handling the pending events here brings out an event that
    // was still meant for one of them.
    guitest::Pump();
}

// Needs neither a window nor the fixture, since the status text is made from its arguments alone.
TEST(EditorStatus, ConflictsAreListedLastFirst)
{
    // The lists are flat. Overwrites come in pairs of source and target, and the target is
    // printed. Collisions come in groups of three, of which the first two are printed. Reading
    // from the end gives t2 before t1, and the pair e2, s2 before e1, s1.
    const wxArrayString overwrites = valtest::Labels({"s1", "t1", "s2", "t2"});
    const wxArrayString collisions = valtest::Labels({"e1", "s1", "t1", "e2", "s2", "t2"});
    EXPECT_EQ(SrcConfigurationStatusText(0, "", overwrites, collisions),
              "Configuration valid.\nThese files are going to be overwritten:\n\tt2\n\tt1\n"
              "Source file collision detected:\n\t\"e2\" collides with \"s2\"\n\t\"e1\" collides with \"s1\"\n");
    // With a code other than 0, the given error text replaces the line for a valid configuration,
    // and empty lists add no section.
    EXPECT_EQ(SrcConfigurationStatusText(17, "No input files specified.", wxArrayString(), wxArrayString()),
              "No input files specified.\n");
    // The same group that SetUp deletes, so widths saved under such keys do not reach the next
    // test.
    EXPECT_EQ(SrcColumnWidthKey("p2p-config", 3), "/Settings/col-widths/p2p-config-3");
}

// Text typed into a box and left with Tab, never entered: every button that rewrites the controls
// takes it in first.
TEST_F(EditorTest, TypedTextSurvivesEveryButton)
{
    Choosers choosers;
    const wxString a = Pcm("a.wav"), b = Pcm("b.wav");
    SrcConfigurationP2P source;
    Add(source, a);
    source.SetDestination(Path(dir / "out"));
    SrcConfigurationP2P edited;
    bool ok = false;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            wxTextCtrl* folder = Control<wxTextCtrl>(&e, "ID_TEXTCTRL_FOLDER");
            choosers.chosenFiles = valtest::Labels({});
            choosers.chosenFiles.Add(b);
            choosers.chosenFilesFolder = Path(dir.Path());
            // Pairs each button with the condition that shows it has done its work. The order
            // matters: Add waits for the list to go from one row to two, and the last entry waits
            // for it to become empty.
            const struct
            {
                const char* button;
                std::function<bool()> done;
            } cases[] = {
                {"ID_BUTTON_GENERATE", [&] { return e.m_configuration.GetPostfix() == "-p2p(16bit44.1kHz)"; }},
                {"ID_BUTTON_ADD", [&] { return e.m_fileList->GetItemCount() == 2; }},
                {"ID_BUTTON_REMOVE", [&] { return e.m_statusText->GetValue() != "stale"; }},
                {"ID_BUTTON_REMOVE_ALL", [&] { return e.m_fileList->GetItemCount() == 0; }},
            };
            int n = 0;
            for (const auto& c : cases)
            {
                SCOPED_TRACE(c.button);
                // A new folder in each round, typed1 to typed4, so a value left over from the
                // round before cannot pass for the current one. The last of them is what OK hands
                // back.
                const wxString typed = Path(dir / ("typed" + std::to_string(++n)));
                ASSERT_TRUE(guitest::TypeInto(folder, typed));
                wxUIActionSimulator().Char(WXK_TAB);
                // The focus must really have left the box before the button is pressed, otherwise
                // the round would not test text that was left behind.
                ASSERT_TRUE(guitest::WaitFor([&] { return wxWindow::FindFocus() != folder; }));
                // Matters for the Remove round, whose condition is that the status was computed
                // anew; the other conditions do not look at it.
                e.m_statusText->ChangeValue("stale");
                ASSERT_TRUE(Click(Control<wxButton>(&e, c.button), c.done));
                // Box and copy are both checked. A button that refilled the controls from the copy
                // before reading them would put the earlier folder back into the box.
                EXPECT_EQ(folder->GetValue(), typed);
                EXPECT_EQ(e.m_configuration.GetDestination(), typed);
            }
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "editor-p2p-typed-folder-kept"));
            EXPECT_TRUE(PressOk(e));
        }));
    ASSERT_TRUE(ok);
    EXPECT_EQ(edited.GetDestination(), Path(dir / "typed4"));
    // Generated in the first round and still there after three more transfers, so the later
    // buttons did not reset it.
    EXPECT_EQ(edited.GetPostfix(), "-p2p(16bit44.1kHz)");
}

// A gain that is no number: the status says so, the gain stays, the other changes of the same
// transfer are kept, and OK does not end the dialog on it.
TEST_F(EditorTest, RefusedGainIsNamedAndKeepsTheOtherChanges)
{
    SrcConfigurationP2P source;
    Add(source, Pcm("a.wav"));
    source.SetDestination(Path(dir / "out"));
    source.SetGain(GainOfDb(-3));
    SrcConfigurationP2P edited;
    bool ok = false;
    ASSERT_TRUE(WithModal<SrcConfigurationEditorP2P>(
        hook, [&] { ok = SrcEditConfiguration(nullptr, source, edited); },
        [&](SrcConfigurationEditorP2P& e)
        {
            wxComboBox* gain = Control<wxComboBox>(&e, "ID_COMBO_GAIN");
            wxTextCtrl* postfix = Control<wxTextCtrl>(&e, "ID_TEXTCTRL_POSTFIX");
            const wxString shown = gain->GetValue();
            // The stored factor, about 0.708, is turned back into dB and shown with six decimals.
            // The refused texts below must bring back exactly this text.
            ASSERT_EQ(shown, "-3.000000");
            int n = 0;
            // Three kinds of unusable text: a word, a number with a decimal comma, and one that
            // does parse but is far too large, as 10^(1000000/20) = 10^50000 exceeds what a double
            // can hold.
            for (const char* text : {"loud", "-3,5", "1e6"})
            {
                SCOPED_TRACE(text);
                // A new postfix per round, entered together with the bad gain. Finding it in the
                // copy afterwards shows that the refused gain did not stop the rest of the
                // transfer.
                const wxString mine = wxString::Format("-mine%d", ++n);
                ASSERT_TRUE(guitest::TypeInto(postfix, mine));
                const wxString line =
                    "The gain \"" + wxString(text) + "\" is not a usable number of dB; it stays at " + shown + " dB.\n";
                // The expected line contains the text just typed, so the message from the round
                // before cannot satisfy the wait.
                ASSERT_TRUE(TypeAndEnter(gain, text, [&] { return e.m_statusText->GetValue().StartsWith(line); }));
                EXPECT_EQ(e.m_statusText->GetValue(), line + "Configuration valid.\n");
                EXPECT_EQ(e.m_configuration.GetGain(), GainOfDb(-3));
                // The box does not keep the refused text but goes back to the gain that still
                // applies, in agreement with the message.
                EXPECT_EQ(gain->GetValue(), shown);
                EXPECT_EQ(e.m_configuration.GetPostfix(), mine);
                EXPECT_EQ(postfix->GetValue(), mine);
            }
            EXPECT_TRUE(guitest::SaveScreenshot(&e, "editor-p2p-refused-gain"));
            // A readable gain clears the line.
            ASSERT_TRUE(TypeAndEnter(gain, "-6", [&] { return e.m_configuration.GetGain() == GainOfDb(-6); }));
            EXPECT_EQ(e.m_statusText->GetValue(), "Configuration valid.\n");

            // OK with a gain that is no number keeps the dialog open and says why.
            ASSERT_TRUE(guitest::TypeInto(gain, "loud"));
            ASSERT_TRUE(
                Click(OkButton(&e), [&] { return e.m_statusText->GetValue().StartsWith("The gain \"loud\""); }));
            EXPECT_TRUE(e.IsModal());
            // The refusal is told in the status text alone; no message box asks whether to go on.
            EXPECT_TRUE(hook.boxes.empty());
            // The same button now works, since the refusal put the kept gain back into the box.
            // The dialog ends with -6 dB, and the postfix is the one from the third round.
            EXPECT_TRUE(PressOk(e));
        }));
    ASSERT_TRUE(ok);
    EXPECT_EQ(edited.GetGain(), GainOfDb(-6));
    EXPECT_EQ(edited.GetPostfix(), "-mine3");
}
