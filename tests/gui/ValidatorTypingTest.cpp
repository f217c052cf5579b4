// Text typed into the editors' text boxes, as a person types it, and what the
// edited configuration then holds.
#include <cmath>

#include <wx/clipbrd.h>

#include "ValidatorTestSupport.h"

using namespace valtest;

// (text typed into the gain box + Enter) -> stored factor, or refused: the box
// shows the stored gain again and the factor stays.
TEST(ValidatorTyping, GainTypedInDecibels)
{
    convtest::UseTestHome();
    ShownDialog<SrcConfigurationP2P> dlg(SrcConfigurationP2P{});
    EXPECT_EQ(dlg->gain->GetValue(), "-0.200000");
    struct Case
    {
        const char* text;
        bool accepted;
        double gain;
    };
    const Case cases[] = {
        {"6", true, 1.9952623149688795},
        {"-0.2", true, 0.9772372209558107},
        {"3", true, std::pow(10.0, 0.15)},
        {"loud", false, 0},
        {"6 dB", false, 0},
        {"nan", false, 0},
        {"inf", false, 0},
        {"-inf", false, 0},
        {"1e999", false, 0},
        {"7000", false, 0},
        {"", false, 0},
        {"-12.5", true, std::pow(10.0, -12.5 / 20.0)},
    };
    for (const Case& c : cases)
    {
        const double before = dlg->configuration.GetGain();
        ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->gain, c.text)) << c.text;
        EXPECT_EQ(dlg->lastTransfer, c.accepted) << c.text;
        const double expected = c.accepted ? c.gain : before;
        EXPECT_DOUBLE_EQ(dlg->configuration.GetGain(), expected) << c.text;
        EXPECT_TRUE(std::isfinite(dlg->configuration.GetGain())) << c.text;
        EXPECT_EQ(dlg->gain->GetValue(), SrcFormatGainDb(expected)) << c.text;
    }
}

// Enter on the text the box shows keeps the stored factor bit for bit, also a
// factor without a dB form from a hand-edited file.
TEST(ValidatorTyping, UnchangedGainTextKeepsTheFactor)
{
    for (double stored : {0.5, 0.0})
    {
        SrcConfigurationD2P source;
        source.SetGain(stored);
        ShownDialog<SrcConfigurationD2P> dlg(source);
        const wxString shown = dlg->gain->GetValue();
        EXPECT_EQ(shown, stored > 0 ? "-6.020600" : "");
        ASSERT_TRUE(FocusOn(dlg->gain));
        const int before = dlg->changes;
        wxUIActionSimulator().Char(WXK_RETURN);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg->changes > before; }));
        EXPECT_TRUE(dlg->lastTransfer);
        EXPECT_EQ(dlg->configuration.GetGain(), stored);
        EXPECT_EQ(dlg->gain->GetValue(), shown);
    }
}

// The toolkit's own transfer stops at a refused gain after the controls before
// it have stored theirs; the editors' transfer takes every value or none.
TEST(ValidatorTyping, RefusedGainLeavesTheCopyAsItWas)
{
    TempFolder tmp("korvane-validators-");
    ShownDialog<SrcConfigurationP2P> dlg(SrcConfigurationP2P{});
    const SrcConfigurationP2P before = dlg->configuration;

    ASSERT_TRUE(TypeInto(dlg->postfix, "-mine"));
    ASSERT_TRUE(TypeInto(dlg->folder, tmp.Path()));
    ASSERT_TRUE(TypeInto(dlg->gain, "nan"));
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    EXPECT_EQ(dlg->configuration.GetPostfix(), "-mine"); // half applied
    EXPECT_EQ(dlg->configuration.GetDestination(), tmp.Path());
    dlg->configuration = before;

    ASSERT_TRUE(TypeInto(dlg->postfix, "-mine"));
    ASSERT_TRUE(TypeInto(dlg->folder, tmp.Path()));
    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->gain, "1e999"));
    EXPECT_FALSE(dlg->lastTransfer);
    EXPECT_TRUE(dlg->configuration == before);
    EXPECT_EQ(dlg->configuration.GetPostfix(), "-p2p");
    EXPECT_EQ(dlg->configuration.GetDestination(), "");
    // The boxes show the copy again.
    EXPECT_EQ(dlg->postfix->GetValue(), "-p2p");
    EXPECT_EQ(dlg->folder->GetValue(), "");
    EXPECT_EQ(dlg->gain->GetValue(), "-0.200000");

    // With a readable gain everything is taken.
    ASSERT_TRUE(TypeInto(dlg->postfix, "-mine"));
    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->gain, "-1"));
    EXPECT_TRUE(dlg->lastTransfer);
    EXPECT_EQ(dlg->configuration.GetPostfix(), "-mine");
    EXPECT_DOUBLE_EQ(dlg->configuration.GetGain(), std::pow(10.0, -0.05));
}

// The postfix and the destination are taken as typed; the check judges them.
TEST(ValidatorTyping, PostfixAndDestinationAsTyped)
{
    TempFolder tmp("korvane-validators-");
    ShownDialog<SrcConfigurationP2D> dlg(SrcConfigurationP2D{});
    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->folder, tmp.Path()));
    EXPECT_EQ(dlg->configuration.GetDestination(), tmp.Path());
    EXPECT_EQ(dlg->status->GetValue(), "No input files specified.");

    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->postfix, " -take 2 "));
    EXPECT_EQ(dlg->configuration.GetPostfix(), " -take 2 ");
    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->postfix, "-a/b"));
    EXPECT_EQ(dlg->configuration.GetPostfix(), "-a/b");
    EXPECT_EQ(dlg->status->GetValue(), "Invalid/forbidden characters in postfix.");
    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->postfix, ""));
    EXPECT_EQ(dlg->configuration.GetPostfix(), "");
}

// (text typed into the channel-strings box + Enter) -> the stored strings and
// the text the box then shows.
TEST(ValidatorTyping, ChannelStringsTyped)
{
    SrcConfigurationP2D source;
    source.SetChannelMode(SRC_CHANNEL_MODE_CUSTOM);
    ShownDialog<SrcConfigurationP2D> dlg(source);
    ASSERT_TRUE(dlg->channelStrings->IsEnabled());
    struct Case
    {
        const char* text;
        std::vector<std::string> strings;
        const char* shown;
    };
    const Case cases[] = {
        {"l, r ,center", {"L", "R", "CENT"}, "L, R, CENT"},
        {"fl,,fr", {"FL", "", "FR"}, "FL, , FR"},
        {"fl,fr,", {"FL", "FR"}, "FL, FR"},
        {",,", {""}, ""},
        {"", {}, ""},
        {"mlft,mrgt,c,lfe,ls,rs", {"MLFT", "MRGT", "C", "LFE", "LS", "RS"}, "MLFT, MRGT, C, LFE, LS, RS"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->channelStrings, c.text)) << c.text;
        EXPECT_EQ(Strings(dlg->configuration.GetChannelStrings()), c.strings) << c.text;
        EXPECT_EQ(dlg->channelStrings->GetValue(), c.shown) << c.text;
        EXPECT_EQ(dlg->configuration.GetChannelMode(), SRC_CHANNEL_MODE_CUSTOM);
    }
}

// Text pasted into the channel-strings box + Enter: a control or non-ASCII
// character would land raw in the targets' headers, so the box refuses it as
// the gain box refuses letters, and the stored strings stay.
TEST(ValidatorTyping, ChannelStringsWithControlOrNonAsciiRefused)
{
    SrcConfigurationP2D source;
    source.SetChannelMode(SRC_CHANNEL_MODE_CUSTOM);
    source.EditChannelStrings().Add("SLFT");
    source.EditChannelStrings().Add("SRGT");
    ShownDialog<SrcConfigurationP2D> dlg(source);
    const struct
    {
        wxString text;
        bool accepted;
    } cases[] = {
        {wxString::FromUTF8("l,s\x07"
                            "ft"),
         false},
        {wxString::FromUTF8("l,\x1b[2J"), false},
        {wxString::FromUTF8("\xc3\xa9t\xc3\xa9"), false},
        {wxString::FromUTF8("l,\x7f"), false},
        {wxString::FromUTF8("\tl\t, r "), true}, // white space around a piece is trimmed away
    };
    for (const auto& c : cases)
    {
        const wxArrayString before = dlg->configuration.GetChannelStrings();
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(c.text));
        wxTheClipboard->Close();
        ASSERT_TRUE(FocusOn(dlg->channelStrings));
        wxUIActionSimulator sim;
        sim.Char('a', wxMOD_CONTROL);
        sim.Char('v', wxMOD_CONTROL);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg->channelStrings->GetValue() == c.text; }, 10000))
            << c.text.utf8_str() << " shown as " << dlg->channelStrings->GetValue().utf8_str();
        const int changes = dlg->changes;
        sim.Char(WXK_RETURN);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg->changes > changes; }, 10000));
        EXPECT_EQ(dlg->lastTransfer, c.accepted) << c.text.utf8_str();
        const wxArrayString expected = c.accepted ? SrcParseChannelStrings(c.text) : before;
        EXPECT_EQ(Strings(dlg->configuration.GetChannelStrings()), Strings(expected)) << c.text.utf8_str();
        EXPECT_EQ(dlg->channelStrings->GetValue(), SrcJoinChannelStrings(expected)) << c.text.utf8_str();
    }
    EXPECT_EQ(Strings(dlg->configuration.GetChannelStrings()), (std::vector<std::string>{"L", "R"}));
    EXPECT_TRUE(SaveDialogScreenshot(dlg.dialog, "validator-channel-strings-refused"));
}
