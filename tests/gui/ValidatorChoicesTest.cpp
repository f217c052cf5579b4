// Choices and check boxes changed as a person changes them, what the editors
// show at set-up, and the transfers to and from the window of every field.
#include "ValidatorTestSupport.h"

using namespace valtest;

// Every expectation here reads the dialog's own copy. A pick or click fires an event, and its
// handler transfers the controls, checks the copy and shows it again before the next line runs.
TEST(ValidatorChoices, PickedItemsAndClickedBoxesReachTheCopy)
{
    ShownDialog<SrcConfigurationP2P> dlg(SrcConfigurationP2P{});
    // A new configuration starts in batch mode 1, "Smart Interleave"; item position and mode
    // number are the same for this choice.
    EXPECT_EQ(dlg->batch->GetSelection(), 1);
    ASSERT_TRUE(PickItem(dlg->batch, "Interleave All"));
    EXPECT_EQ(dlg->configuration.GetBatchMode(), SRC_BATCH_INTERLEAVE_ALL);
    ASSERT_TRUE(PickItem(dlg->rate, "96000"));
    EXPECT_EQ(dlg->configuration.GetTargetRate(), 96000);
    // Dither codes do not follow the item positions: "POWr2" is item 3 but code 2, "TPDF" is item
    // 1 but code 0, and "Truncate" at item 0 stands for code 4.
    ASSERT_TRUE(PickItem(dlg->dither, "POWr2"));
    EXPECT_EQ(dlg->configuration.GetQuantizer(), 2);
    ASSERT_TRUE(PickItem(dlg->dither, "Truncate"));
    EXPECT_EQ(dlg->configuration.GetQuantizer(), 4);

    // The postfix switch takes the postfix box and the Generate button with it.
    ASSERT_TRUE(ClickCheck(*dlg.dialog, dlg->postfixSwitch));
    // The postfix is on by default, so the first click switches it off and the second restores it.
    EXPECT_FALSE(dlg->configuration.GetPostfixEnabled());
    EXPECT_FALSE(dlg->postfix->IsEnabled());
    EXPECT_FALSE(dlg->generate->IsEnabled());
    ASSERT_TRUE(ClickCheck(*dlg.dialog, dlg->postfixSwitch));
    EXPECT_TRUE(dlg->configuration.GetPostfixEnabled());
    EXPECT_TRUE(dlg->postfix->IsEnabled());
    EXPECT_TRUE(dlg->generate->IsEnabled());
}

// Covers the P2D fields that the PCM editors lack, and the two controls whose enabled state hangs
// on another one: the channel IDs on the channel mode, autosave on the history box.
TEST(ValidatorChoices, DsdSettingsPickedAndClicked)
{
    ShownDialog<SrcConfigurationP2D> dlg(SrcConfigurationP2D{});
    // By default the channel mode is automatic and the history is off, so both dependent controls
    // start disabled.
    EXPECT_FALSE(dlg->channelStrings->IsEnabled());
    EXPECT_FALSE(dlg->autosave->IsEnabled());
    ASSERT_TRUE(PickItem(dlg->modulator, "Type 2"));
    EXPECT_EQ(dlg->configuration.GetModulatorType(), 2);
    ASSERT_TRUE(PickItem(dlg->rate, "5644800"));
    EXPECT_EQ(dlg->configuration.GetTargetRate(), 5644800);
    ASSERT_TRUE(PickItem(dlg->channelMode, "Custom"));
    EXPECT_EQ(dlg->configuration.GetChannelMode(), SRC_CHANNEL_MODE_CUSTOM);
    EXPECT_TRUE(dlg->channelStrings->IsEnabled());

    // The stabilizer is on by default and the dither off, so one click each gives opposite
    // results.
    ASSERT_TRUE(ClickCheck(*dlg.dialog, dlg->stabilizer));
    EXPECT_FALSE(dlg->configuration.GetStabilizer());
    ASSERT_TRUE(ClickCheck(*dlg.dialog, dlg->ditherBox));
    EXPECT_TRUE(dlg->configuration.GetDither());
    // History on makes autosave usable at once; off again, autosave keeps and stores its value.
    ASSERT_TRUE(ClickCheck(*dlg.dialog, dlg->history));
    EXPECT_TRUE(dlg->configuration.GetHistory());
    EXPECT_TRUE(dlg->autosave->IsEnabled());
    ASSERT_TRUE(ClickCheck(*dlg.dialog, dlg->autosave));
    EXPECT_TRUE(dlg->configuration.GetHistoryAutoSave());
    ASSERT_TRUE(ClickCheck(*dlg.dialog, dlg->history));
    EXPECT_FALSE(dlg->configuration.GetHistory());
    EXPECT_FALSE(dlg->autosave->IsEnabled());
    EXPECT_TRUE(dlg->autosave->GetValue());
    // The copy is changed behind the control's back. The box is disabled but still ticked, so the
    // next transfer must write true again; a validator that skipped disabled controls would leave
    // false here.
    dlg->configuration.SetHistoryAutoSave(false);
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_TRUE(dlg->configuration.GetHistoryAutoSave());
    EXPECT_TRUE(SaveDialogScreenshot(dlg.dialog, "validators-p2d"));
}

// Values the choices cannot show: shown as the table says at set-up, and
// what the next transfer from the window makes of them.
TEST(ValidatorChoices, SetUpOfValuesOutsideTheChoices)
{
    // Batch mode 7 and quantizer 5 have no item and are kept as they are, while the rate 22050 is
    // replaced by the table's default.
    SrcConfigurationP2P p2p;
    p2p.SetTargetRate(22050);
    p2p.SetBatchMode(7);
    p2p.SetQuantizer(5);
    p2p.SetPostfixEnabled(false);
    {
        ShownDialog<SrcConfigurationP2P> dlg(p2p);
        // Showing the rate already writes to the copy: 22050 is not in the table, so the copy
        // holds 44100 before anything is taken from the window. The p2p variable itself stays at
        // 22050, as the dialog works on its own copy.
        EXPECT_EQ(dlg->configuration.GetTargetRate(), 44100);
        EXPECT_EQ(dlg->rate->GetSelection(), 0);
        EXPECT_EQ(dlg->batch->GetSelection(), wxNOT_FOUND);
        EXPECT_EQ(dlg->dither->GetSelection(), wxNOT_FOUND);
        EXPECT_TRUE(dlg->dither->IsEnabled());
        EXPECT_FALSE(dlg->postfix->IsEnabled());
        EXPECT_FALSE(dlg->generate->IsEnabled());
        // Both the batch mode and the quantizer are out of range; the check reports the batch mode
        // first.
        EXPECT_EQ(dlg->status->GetValue(), "Invalid batch mode.");
        // With nothing selected the choice has no new value to offer, so the transfer succeeds and
        // leaves 7 and 5 stored.
        EXPECT_TRUE(dlg->TransferDataFromWindow());
        EXPECT_EQ(dlg->configuration.GetBatchMode(), 7);
        EXPECT_EQ(dlg->configuration.GetQuantizer(), 5);
    }

    SrcConfigurationP2D p2d;
    // Unlike the batch mode and quantizer above, these P2D values fall back to item 0 when shown,
    // and the next transfer stores what item 0 stands for.
    p2d.SetTargetRate(1234);
    p2d.SetModulatorType(5);
    p2d.SetChannelMode(0);
    p2d.SetDsdFileType(SRC_DSD_FILE_RAW);
    p2d.SetHistory(false);
    p2d.SetHistoryAutoSave(true);
    p2d.SetChannelStrings(SrcParseChannelStrings("l,r"));
    {
        ShownDialog<SrcConfigurationP2D> dlg(p2d);
        EXPECT_EQ(dlg->configuration.GetTargetRate(), 2822400);
        EXPECT_EQ(dlg->rate->GetSelection(), 0);
        EXPECT_EQ(dlg->modulator->GetSelection(), 0);
        EXPECT_EQ(dlg->channelMode->GetSelection(), 0);
        // The raw file type is also shown as item 0, though the layout has a second label for it,
        // and is stored as DSDIFF further down.
        EXPECT_EQ(dlg->type->GetSelection(), 0);
        EXPECT_FALSE(dlg->autosave->IsEnabled());
        EXPECT_TRUE(dlg->autosave->GetValue());
        EXPECT_FALSE(dlg->channelStrings->IsEnabled());
        // The text is rebuilt from the parsed strings, so "l,r" comes back in capitals with a
        // space after the comma.
        EXPECT_EQ(dlg->channelStrings->GetValue(), "L, R");
        EXPECT_TRUE(dlg->TransferDataFromWindow());
        // Modulator type 5 becomes 0 and channel mode 0 becomes automatic at this point, not at
        // set-up.
        EXPECT_EQ(dlg->configuration.GetModulatorType(), 0);
        EXPECT_EQ(dlg->configuration.GetChannelMode(), SRC_CHANNEL_MODE_AUTO);
        EXPECT_EQ(dlg->configuration.GetDsdFileType(), SRC_DSD_FILE_DSDIFF);
        EXPECT_TRUE(dlg->configuration.GetHistoryAutoSave());
        // The channel IDs survive although their box is disabled in automatic mode.
        EXPECT_EQ(dlg->configuration.GetChannelStrings().GetCount(), 2u);
    }
}

namespace
{
// Every bound field of copy set to other values than source's; the inputs stay.
void Scramble(SrcConfiguration& c)
{
    // The destination, gain and postfix here are used by none of the round-trip sources below, and
    // the flag is inverted so that it differs whatever the source holds.
    c.SetBatchMode(SRC_BATCH_NORMAL);
    c.SetDestination("elsewhere");
    c.SetGain(0.25);
    c.SetPostfix("-x");
    c.SetPostfixEnabled(!c.GetPostfixEnabled());
}

// A template, so that P2P and D2P share it. The sources use other rates, formats and quantizers
// than the ones set here; a new source should keep it that way, or its field is no longer tested.
template <typename T> void ScramblePcmTarget(T& c)
{
    Scramble(c);
    c.SetTargetRate(48000);
    c.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    c.SetQuantizer(0);
}

// The flags are inverted and the list of channel IDs is emptied, so the transfer has to rebuild
// all six strings from the text box. The DSD file type is left alone.
void ScrambleDsd(SrcConfigurationP2D& c)
{
    Scramble(c);
    c.SetTargetRate(2822400);
    c.SetModulatorType(0);
    c.SetChannelMode(SRC_CHANNEL_MODE_AUTO);
    c.EditChannelStrings().Clear();
    c.SetStabilizer(!c.GetStabilizer());
    c.SetDither(!c.GetDither());
    c.SetHistory(!c.GetHistory());
    c.SetHistoryAutoSave(!c.GetHistoryAutoSave());
}

// Adds the gain, postfix and its switch to the configuration's own description for the failure
// message. Seventeen significant digits tell any two different doubles apart.
template <typename T> std::string Describe(const T& c)
{
    wxString out;
    c.Describe(out, -1);
    return (out +
            wxString::Format(" gain %.17g postfix '%s' %d", c.GetGain(), c.GetPostfix(), (int)c.GetPostfixEnabled()))
        .ToStdString();
}

// Shows source, scrambles the copy, takes the controls back: the copy is source
// again. The gain goes through its six-decimal dB text, so source gains are
// whole dB texts.
template <typename T, typename Scrambler> void ExpectRoundTrip(const T& source, Scrambler scramble)
{
    ShownDialog<T> dlg(source);
    // Holds only for sources whose values the controls can show; a rate outside the table, for
    // instance, is replaced at set-up.
    EXPECT_TRUE(dlg->configuration == source) << "set-up changed the copy";
    scramble(dlg->configuration);
    // Guards the test itself: if the scrambling changed nothing, the equality after the transfer
    // would prove nothing.
    EXPECT_FALSE(dlg->configuration == source);
    // The controls have not been refreshed since the scrambling, so they still show the source and
    // are the place its values come back from.
    EXPECT_TRUE(SrcTransferAllOrNoneFromWindow(*dlg.dialog, dlg->configuration));
    EXPECT_TRUE(dlg->configuration == source) << Describe(dlg->configuration) << "\n" << Describe(source);
    // A second pass through the controls must not drift, for example through the gain's rounding
    // to text.
    EXPECT_TRUE(dlg->TransferDataToWindow());
    EXPECT_TRUE(dlg->TransferDataFromWindow());
    EXPECT_TRUE(dlg->configuration == source);
}
} // namespace

// One source per mode, filled mostly with values that differ from the defaults.
TEST(ValidatorChoices, EveryFieldRoundTripsInEveryMode)
{
    SrcConfigurationP2P p2p;
    p2p.SetBatchMode(SRC_BATCH_SPLIT);
    p2p.SetDestination("/tmp/targets of today");
    // 4.5 dB, a factor of about 1.679, is shown as "4.500000" and reads back without loss.
    p2p.SetGain(std::pow(10.0, 4.5 / 20.0));
    p2p.SetPostfix("-master");
    p2p.SetPostfixEnabled(false);
    p2p.SetTargetRate(192000);
    p2p.EditTargetFormat().format = SF_FORMAT_AIFF | SF_FORMAT_PCM_24;
    p2p.SetQuantizer(3);
    // The lambda fixes the template's type; the bare name of a function template could not be
    // deduced as the scrambler argument.
    ExpectRoundTrip(p2p, [](SrcConfigurationP2P& c) { ScramblePcmTarget(c); });

    SrcConfigurationD2P d2p;
    d2p.SetBatchMode(SRC_BATCH_INTERLEAVE_ALL);
    d2p.SetDestination("out");
    d2p.SetGain(std::pow(10.0, 6.0 / 20.0));
    // An empty postfix is a real value and must replace the scrambled "-x".
    d2p.SetPostfix("");
    d2p.SetTargetRate(352800);
    d2p.EditTargetFormat().format = SF_FORMAT_RF64 | SF_FORMAT_PCM_32;
    d2p.SetQuantizer(1);
    ExpectRoundTrip(d2p, [](SrcConfigurationD2P& c) { ScramblePcmTarget(c); });

    SrcConfigurationP2D p2d;
    p2d.SetBatchMode(SRC_BATCH_NORMAL);
    p2d.SetDestination("dsd");
    // A negative gain, -3.25 dB or a factor of about 0.688.
    p2d.SetGain(std::pow(10.0, -3.25 / 20.0));
    p2d.SetPostfix("-sacd");
    p2d.SetTargetRate(5644800);
    p2d.SetModulatorType(2);
    p2d.SetChannelMode(SRC_CHANNEL_MODE_CUSTOM);
    p2d.SetChannelStrings(SrcParseChannelStrings("mlft,mrgt,c,lfe,ls,rs"));
    p2d.SetStabilizer(false);
    p2d.SetDither(true);
    p2d.SetHistory(true);
    p2d.SetHistoryAutoSave(true);
    ExpectRoundTrip(p2d, [](SrcConfigurationP2D& c) { ScrambleDsd(c); });
}

// A validator attached to no control, or to a control of another kind, does
// nothing and says so.
TEST(ValidatorChoices, WithoutTheirControlValidatorsDoNothing)
{
    SrcConfigurationP2P p2p;
    SrcConfigurationP2D p2d;
    // Kept to prove at the end that none of the calls wrote to either configuration.
    const SrcConfigurationP2P p2pBefore = p2p;
    const SrcConfigurationP2D p2dBefore = p2d;
    wxDialog* parent = new wxDialog(nullptr, wxID_ANY, "Other controls");
    wxButton* button = new wxButton(parent, wxID_ANY, "not a control they know");

    typedef SrcChoiceValidator<SrcConfigurationP2P> PcmChoice;
    typedef SrcChoiceValidator<SrcConfigurationP2D> DsdChoice;
    // These are plain heap objects owned by the test, since no control takes them over; each is
    // deleted at the end of its turn in the loop.
    std::vector<wxValidator*> validators = {
        new SrcChoiceValidator<SrcConfiguration>(&p2p, SrcBatchMapping()),
        new SrcTextFieldValidator(&p2p, &SrcConfiguration::GetDestination, &SrcConfiguration::SetDestination),
        new SrcTextFieldValidator(&p2p, &SrcConfiguration::GetPostfix, &SrcConfiguration::SetPostfix),
        new SrcGainComboValidator(&p2p),
        new SrcCheckBoxValidator<SrcConfiguration>(&p2p, &SrcConfiguration::GetPostfixEnabled,
                                                   &SrcConfiguration::SetPostfixEnabled, nullptr, {nullptr, nullptr}),
        new PcmChoice(&p2p, SrcRateMapping<SrcConfigurationP2P, SrcPcmTargetRateTable>()),
        new PcmChoice(&p2p, SrcContainerMapping<SrcConfigurationP2P>()),
        new PcmChoice(&p2p, SrcEncodingMapping<SrcConfigurationP2P>()),
        new PcmChoice(&p2p, SrcQuantizerMapping<SrcConfigurationP2P>()),
        new SrcInputListValidator<SrcInputFileInfoPcm>(&p2p),
        new DsdChoice(&p2d, SrcDsdFileTypeMapping()),
        new DsdChoice(&p2d, SrcModulatorMapping()),
        new DsdChoice(&p2d, SrcChannelModeMapping()),
        new SrcChannelStringsValidator(&p2d),
        new SrcCheckBoxValidator<SrcConfigurationP2D>(&p2d, &SrcConfigurationP2D::GetDither,
                                                      &SrcConfigurationP2D::SetDither),
        new SrcCheckBoxValidator<SrcConfigurationP2D>(&p2d, &SrcConfigurationP2D::GetHistoryAutoSave,
                                                      &SrcConfigurationP2D::SetHistoryAutoSave,
                                                      &SrcConfigurationP2D::GetHistory),
    };
    for (size_t i = 0; i < validators.size(); ++i)
    {
        // First no window at all, then a button, which none of the validators handles.
        for (wxWindow* window : {(wxWindow*)nullptr, (wxWindow*)button})
        {
            validators[i]->SetWindow(window);
            EXPECT_FALSE(validators[i]->TransferToWindow()) << i;
            // Controls keep a clone of the validator they are given, so a clone must carry the
            // window along, null included.
            wxObject* clone = validators[i]->Clone();
            ASSERT_NE(clone, nullptr);
            EXPECT_EQ(static_cast<wxValidator*>(clone)->GetWindow(), window) << i;
            delete clone;
        }
        // The list shows only; it never writes back, with or without a list.
        const bool isList = dynamic_cast<SrcInputListValidator<SrcInputFileInfoPcm>*>(validators[i]) != nullptr;
        // The button is still set from the inner loop's last round. Among these validators the
        // list alone reports success, because it has nothing to store.
        EXPECT_EQ(validators[i]->TransferFromWindow(), isList) << i;
        delete validators[i];
    }
    EXPECT_TRUE(p2p == p2pBefore);
    EXPECT_TRUE(p2d == p2dBefore);
    parent->Destroy();
}
