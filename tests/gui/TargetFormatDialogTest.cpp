// The container, encoding and dither choices of the P2P and D2P editors as a
// person uses them, with the configuration's check running after each change.
#include "ValidatorTestSupport.h"

using namespace valtest;

namespace
{
std::vector<std::string> Items(wxChoice* choice)
{
    std::vector<std::string> items;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        items.push_back(choice->GetString(i).ToStdString());
    return items;
}

const std::vector<std::string> kAllFive = {"16 bit fixed point", "24 bit fixed point", "32 bit fixed point",
                                           "32 bit floating point", "64 bit floating point"};

// One key press in a focused choice.
bool PressKey(ValidatorTestDialog<SrcConfigurationP2P>& dialog, wxChoice* choice, int key)
{
    if (!FocusOn(choice))
        return false;
    const int before = dialog.changes;
    wxUIActionSimulator().Char(key);
    return guitest::WaitFor([&] { return dialog.changes > before; }, 10000);
}

// A configuration whose check passes up to the target stage: one readable
// input and a destination folder that can be made.
class TargetFormatDialog : public testing::Test
{
protected:
    void SetUp() override
    {
        convtest::UseTestHome();
        ASSERT_TRUE(WritePcm(tmp / "in.wav", 44100, 2, 4410));
        ASSERT_EQ(valid.AddInputFile(wxFileName(wxString::FromUTF8(tmp / "in.wav")), false), 0);
        valid.SetDestination(wxString::FromUTF8(tmp / "out"));
        SrcConfigurationP2P probe = valid;
        ASSERT_EQ(probe.Check(false), 0);
    }
    TempFolder tmp{"korvane-formats-"};
    SrcConfigurationP2P valid;
};
} // namespace

TEST_F(TargetFormatDialog, WavWith24Bit)
{
    valid.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    for (int editor = 0; editor < 2; ++editor) // a second editor on the same container fills its choice too
    {
        ShownDialog<SrcConfigurationP2P> dlg(valid);
        EXPECT_EQ(dlg->type->GetSelection(), 0);
        EXPECT_EQ(Items(dlg->format), kAllFive);
        EXPECT_EQ(dlg->format->GetSelection(), 1);
        EXPECT_TRUE(dlg->dither->IsEnabled());
        EXPECT_EQ(dlg->dither->GetSelection(), 1);
        EXPECT_EQ(dlg->status->GetValue(), "Configuration valid.");
    }
}

// One key press from RF64 to FLAC with a 32-bit target: the check fits the
// encoding to FLAC; with no inputs the check stops before that and the stored
// encoding is shown as not available, unchanged.
TEST_F(TargetFormatDialog, ContainerChangedToOneWithoutTheEncoding)
{
    valid.EditTargetFormat().format = SF_FORMAT_RF64 | SF_FORMAT_PCM_32;
    {
        ShownDialog<SrcConfigurationP2P> dlg(valid);
        EXPECT_EQ(dlg->type->GetStringSelection(), "RF64");
        ASSERT_TRUE(PressKey(*dlg.dialog, dlg->type, WXK_DOWN));
        EXPECT_EQ(dlg->type->GetStringSelection(), "FLAC");
        EXPECT_EQ(dlg->configuration.GetTargetFormat().format, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
        EXPECT_EQ(Items(dlg->format), (std::vector<std::string>{"16 bit fixed point", "24 bit fixed point"}));
        EXPECT_EQ(dlg->format->GetStringSelection(), "16 bit fixed point");
        EXPECT_EQ(dlg->status->GetValue(), "Configuration valid.");
        EXPECT_TRUE(SaveDialogScreenshot(dlg.dialog, "formats-flac"));
    }
    SrcConfigurationP2P empty;
    empty.EditTargetFormat().format = SF_FORMAT_RF64 | SF_FORMAT_PCM_32;
    {
        ShownDialog<SrcConfigurationP2P> dlg(empty);
        ASSERT_TRUE(PressKey(*dlg.dialog, dlg->type, WXK_DOWN));
        EXPECT_EQ(dlg->configuration.GetTargetFormat().format, SF_FORMAT_FLAC | SF_FORMAT_PCM_32);
        EXPECT_EQ(Items(dlg->format), (std::vector<std::string>{"16 bit fixed point", "24 bit fixed point",
                                                                "32 bit fixed point (not available)"}));
        EXPECT_EQ(dlg->format->GetSelection(), 2);
        EXPECT_TRUE(dlg->TransferDataFromWindow());
        EXPECT_EQ(dlg->configuration.GetTargetFormat().format, SF_FORMAT_FLAC | SF_FORMAT_PCM_32);
        EXPECT_TRUE(SaveDialogScreenshot(dlg.dialog, "formats-not-available"));
        // The user picks an encoding FLAC has.
        ASSERT_TRUE(PickItem(dlg->format, "24 bit fixed point"));
        EXPECT_EQ(dlg->configuration.GetTargetFormat().format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
        EXPECT_EQ(Items(dlg->format), (std::vector<std::string>{"16 bit fixed point", "24 bit fixed point"}));
    }
}

TEST_F(TargetFormatDialog, OggIsVorbisWithoutDither)
{
    valid.SetQuantizer(3);
    ShownDialog<SrcConfigurationP2P> dlg(valid);
    ASSERT_TRUE(PickItem(dlg->type, "OGG"));
    EXPECT_EQ(dlg->configuration.GetTargetFormat().format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    EXPECT_EQ(Items(dlg->format), std::vector<std::string>{"Vorbis lossy"});
    EXPECT_EQ(dlg->format->GetSelection(), 0);
    EXPECT_FALSE(dlg->dither->IsEnabled());
    EXPECT_EQ(dlg->dither->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dlg->configuration.GetQuantizer(), 3);
    EXPECT_TRUE(SaveDialogScreenshot(dlg.dialog, "formats-ogg"));
}

TEST_F(TargetFormatDialog, FloatingPointTargetsHaveNoDither)
{
    valid.SetQuantizer(2);
    ShownDialog<SrcConfigurationP2P> dlg(valid);
    ASSERT_TRUE(PickItem(dlg->format, "32 bit floating point"));
    EXPECT_EQ(dlg->configuration.GetTargetFormat().format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_FALSE(dlg->dither->IsEnabled());
    EXPECT_EQ(dlg->dither->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dlg->configuration.GetQuantizer(), 2);
    ASSERT_TRUE(PickItem(dlg->format, "24 bit fixed point"));
    EXPECT_TRUE(dlg->dither->IsEnabled());
    EXPECT_EQ(dlg->dither->GetStringSelection(), "POWr2");
}

// A quantizer code the requantiser does not know shows no dither, stays until
// the user picks one, and the check names it.
TEST_F(TargetFormatDialog, UnknownQuantizerCode)
{
    valid.SetQuantizer(5);
    ShownDialog<SrcConfigurationP2P> dlg(valid);
    EXPECT_EQ(dlg->dither->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(dlg->lastCheck, 29);
    EXPECT_EQ(dlg->status->GetValue(), "Illegal quantizer.");
    ASSERT_TRUE(PickItem(dlg->rate, "48000"));
    EXPECT_EQ(dlg->configuration.GetQuantizer(), 5);
    ASSERT_TRUE(PickItem(dlg->dither, "TPDF"));
    EXPECT_EQ(dlg->configuration.GetQuantizer(), 0);
    EXPECT_EQ(dlg->status->GetValue(), "Configuration valid.");
}

// A stored format this libsndfile cannot write: the choice names it and
// changes nothing; only the configuration's own check fits it to the container.
TEST_F(TargetFormatDialog, StoredUnwritableEncoding)
{
    SrcConfigurationD2P stored;
    stored.EditTargetFormat().format = SF_FORMAT_PAF | SF_FORMAT_PCM_32;
    {
        ShownDialog<SrcConfigurationD2P> dlg(stored);
        EXPECT_EQ(dlg->type->GetStringSelection(), "PAF");
        EXPECT_EQ(Items(dlg->format), (std::vector<std::string>{"16 bit fixed point", "24 bit fixed point",
                                                                "32 bit fixed point (not available)"}));
        EXPECT_EQ(dlg->format->GetSelection(), 2);
        EXPECT_TRUE(SrcTransferAllOrNoneFromWindow(*dlg.dialog, dlg->configuration));
        EXPECT_EQ(dlg->configuration.GetTargetFormat().format, SF_FORMAT_PAF | SF_FORMAT_PCM_32);
    }
    // A container that is not offered (here the DSDIFF pseudo format) shows none and becomes WAV.
    stored.EditTargetFormat().format = 0x0FF10000 | SF_FORMAT_PCM_24;
    {
        ShownDialog<SrcConfigurationD2P> dlg(stored);
        EXPECT_EQ(dlg->type->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(dlg->format->GetCount(), 0u);
        EXPECT_TRUE(dlg->dither->IsEnabled());
        EXPECT_TRUE(dlg->TransferDataFromWindow());
        EXPECT_EQ(dlg->configuration.GetTargetFormat().format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    }
}

// Items a layout put into the encoding choice are replaced by the container's.
TEST(TargetFormatChoiceControl, LayoutItemsAreReplaced)
{
    SrcConfigurationP2P configuration;
    configuration.EditTargetFormat().format = SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
    wxDialog* parent = new wxDialog(nullptr, wxID_ANY, "Layout");
    wxChoice* choice = new wxChoice(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, Labels({"16 bit", "24 bit"}));
    EXPECT_EQ(SrcSelectedEncoding(*choice), 0);
    choice->SetValidator(
        SrcChoiceValidator<SrcConfigurationP2P>(&configuration, SrcEncodingMapping<SrcConfigurationP2P>()));
    EXPECT_TRUE(choice->GetValidator()->TransferToWindow());
    EXPECT_EQ(Items(choice), kAllFive);
    EXPECT_EQ(choice->GetSelection(), 1);
    EXPECT_EQ(SrcSelectedEncoding(*choice), SF_FORMAT_PCM_24);
    choice->SetSelection(3);
    EXPECT_TRUE(choice->GetValidator()->TransferFromWindow());
    EXPECT_EQ(configuration.GetTargetFormat().format, SF_FORMAT_AIFF | SF_FORMAT_FLOAT);
    parent->Destroy();
}
