// Text typed into the editors' text boxes, as a person types it, and what the
// edited configuration then holds.
#include <cmath>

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
        const double before = dlg->configuration.m_gain;
        ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->gain, dlg->gain, c.text)) << c.text;
        EXPECT_EQ(dlg->lastTransfer, c.accepted) << c.text;
        const double expected = c.accepted ? c.gain : before;
        EXPECT_DOUBLE_EQ(dlg->configuration.m_gain, expected) << c.text;
        EXPECT_TRUE(std::isfinite(dlg->configuration.m_gain)) << c.text;
        EXPECT_EQ(dlg->gain->GetValue(), FormatGainDb(expected)) << c.text;
    }
}

// Enter on the text the box shows keeps the stored factor bit for bit, also a
// factor without a dB form from a hand-edited file.
TEST(ValidatorTyping, UnchangedGainTextKeepsTheFactor)
{
    for (double stored : {0.5, 0.0})
    {
        SrcConfigurationD2P source;
        source.m_gain = stored;
        ShownDialog<SrcConfigurationD2P> dlg(source);
        const wxString shown = dlg->gain->GetValue();
        EXPECT_EQ(shown, stored > 0 ? "-6.020600" : "");
        ASSERT_TRUE(FocusOn(dlg->gain));
        const int before = dlg->changes;
        wxUIActionSimulator().Char(WXK_RETURN);
        ASSERT_TRUE(guitest::WaitFor([&] { return dlg->changes > before; }));
        EXPECT_TRUE(dlg->lastTransfer);
        EXPECT_EQ(dlg->configuration.m_gain, stored);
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

    ASSERT_TRUE(TypeInto(dlg->postfix, dlg->postfix, "-mine"));
    ASSERT_TRUE(TypeInto(dlg->folder, dlg->folder, tmp.Path()));
    ASSERT_TRUE(TypeInto(dlg->gain, dlg->gain, "nan"));
    EXPECT_FALSE(dlg->TransferDataFromWindow());
    EXPECT_EQ(dlg->configuration.m_postfix, "-mine"); // half applied
    EXPECT_EQ(dlg->configuration.m_destination, tmp.Path());
    dlg->configuration = before;

    ASSERT_TRUE(TypeInto(dlg->postfix, dlg->postfix, "-mine"));
    ASSERT_TRUE(TypeInto(dlg->folder, dlg->folder, tmp.Path()));
    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->gain, dlg->gain, "1e999"));
    EXPECT_FALSE(dlg->lastTransfer);
    EXPECT_TRUE(dlg->configuration == before);
    EXPECT_EQ(dlg->configuration.m_postfix, "-p2p");
    EXPECT_EQ(dlg->configuration.m_destination, "");
    // The boxes show the copy again.
    EXPECT_EQ(dlg->postfix->GetValue(), "-p2p");
    EXPECT_EQ(dlg->folder->GetValue(), "");
    EXPECT_EQ(dlg->gain->GetValue(), "-0.200000");

    // With a readable gain everything is taken.
    ASSERT_TRUE(TypeInto(dlg->postfix, dlg->postfix, "-mine"));
    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->gain, dlg->gain, "-1"));
    EXPECT_TRUE(dlg->lastTransfer);
    EXPECT_EQ(dlg->configuration.m_postfix, "-mine");
    EXPECT_DOUBLE_EQ(dlg->configuration.m_gain, std::pow(10.0, -0.05));
}

// The postfix and the destination are taken as typed; the check judges them.
TEST(ValidatorTyping, PostfixAndDestinationAsTyped)
{
    TempFolder tmp("korvane-validators-");
    ShownDialog<SrcConfigurationP2D> dlg(SrcConfigurationP2D{});
    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->folder, dlg->folder, tmp.Path()));
    EXPECT_EQ(dlg->configuration.m_destination, tmp.Path());
    EXPECT_EQ(dlg->status->GetValue(), "No input files specified.");

    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->postfix, dlg->postfix, " -take 2 "));
    EXPECT_EQ(dlg->configuration.m_postfix, " -take 2 ");
    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->postfix, dlg->postfix, "-a/b"));
    EXPECT_EQ(dlg->configuration.m_postfix, "-a/b");
    EXPECT_EQ(dlg->status->GetValue(), "Invalid/forbidden characters in postfix.");
    ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->postfix, dlg->postfix, ""));
    EXPECT_EQ(dlg->configuration.m_postfix, "");
}

// (text typed into the channel-strings box + Enter) -> the stored strings and
// the text the box then shows.
TEST(ValidatorTyping, ChannelStringsTyped)
{
    SrcConfigurationP2D source;
    source.m_channelMode = ChannelModeCustom;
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
        ASSERT_TRUE(TypeAndEnter(*dlg.dialog, dlg->channelStrings, dlg->channelStrings, c.text)) << c.text;
        EXPECT_EQ(Strings(dlg->configuration.m_channelStrings), c.strings) << c.text;
        EXPECT_EQ(dlg->channelStrings->GetValue(), c.shown) << c.text;
        EXPECT_EQ(dlg->configuration.m_channelMode, ChannelModeCustom);
    }
}
