// The mappings the validators apply, called directly: value <-> item, text <-> number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "SrcChannelStringsValidator.h"
#include "SrcChoiceMappings.h"
#include "SrcConfigurationP2D.h"
#include "SrcGainComboValidator.h"
#include "ValidatorTestSupport.h"

using valtest::Strings;

// The second argument of the item-to-value functions is the value stored now; it is what comes
// back when the item stands for nothing.
TEST(ValidatorMapping, ChoicesMapValuesByItemPosition)
{
    // {value, item shown, value stored back from that item}
    struct Case
    {
        int value, item, stored;
    };
    // Mode 7 has no item and gives -1, and item -1 gives the stored 7 back, so an unknown mode
    // survives a round trip.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 2}, Case{3, 3, 3}, Case{7, -1, 7}, Case{-1, -1, -1}})
    {
        EXPECT_EQ(SrcBatchItemForMode(c.value), c.item) << c.value;
        EXPECT_EQ(SrcBatchModeForItem(c.item, c.value), c.stored) << c.value;
    }
    // Item 4 lies one past the last of the four items, so the stored 2 stays.
    EXPECT_EQ(SrcBatchModeForItem(4, 2), 2);

    // A modulator type the choice cannot show becomes type 0, which item 0 stands for.
    for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 2}, Case{5, 0, 0}, Case{-3, 0, 0}})
    {
        EXPECT_EQ(SrcModulatorItemForType(c.value), c.item) << c.value;
        EXPECT_EQ(SrcModulatorTypeForItem(c.item, c.value), c.stored) << c.value;
    }
    // Showing never yields -1 for a modulator, but a choice without a selection can still pass it;
    // the stored type 2 is kept.
    EXPECT_EQ(SrcModulatorTypeForItem(-1, 2), 2);

    // Modes count from 1 and items from 0, so mode 2 is item 1. Modes 0 and 9 are shown as item 0
    // and come back as 1, the automatic mode.
    for (const Case& c : {Case{1, 0, 1}, Case{2, 1, 2}, Case{0, 0, 1}, Case{9, 0, 1}})
    {
        EXPECT_EQ(SrcChannelModeItemForMode(c.value), c.item) << c.value;
        EXPECT_EQ(SrcChannelModeForItem(c.item), c.stored) << c.value;
    }
    EXPECT_EQ(SrcChannelModeForItem(-1), SRC_CHANNEL_MODE_AUTO);
}

// The last argument of SrcRateForItem is the position of the default rate, used when the item is
// outside the table.
TEST(ValidatorMapping, RateTablesAndTheirDefault)
{
    const wxArrayInt pcm = SrcPcmTargetRateTable();
    const int expected[] = {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
    ASSERT_EQ(pcm.GetCount(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(pcm[i], expected[i]);
        EXPECT_EQ(SrcRateItemForRate(pcm, expected[i]), i);
        EXPECT_EQ(SrcRateForItem(pcm, i, 0), expected[i]);
    }
    EXPECT_EQ(SrcRateItemForRate(pcm, 22050), -1);
    EXPECT_EQ(SrcRateForItem(pcm, -1, 0), 44100);
    // Item 8 is one past the end, so position 3 decides: 96000.
    EXPECT_EQ(SrcRateForItem(pcm, 8, 3), 96000);

    const wxArrayInt dsd = SrcDsdTargetRateTable();
    ASSERT_EQ(dsd.GetCount(), 2u);
    EXPECT_EQ(dsd[0], 2822400);
    EXPECT_EQ(dsd[1], 5644800);
    EXPECT_EQ(SrcRateItemForRate(dsd, 5644800), 1);
    EXPECT_EQ(SrcRateForItem(dsd, 5, 0), 2822400);
    // Nothing to store from an empty table.
    EXPECT_EQ(SrcRateForItem(wxArrayInt(), 0, 0), 0);
}

// The text is 20 * log10(gain) with six decimals: a factor of 0.977 gives -0.2 dB.
TEST(ValidatorMapping, GainTextInDecibels)
{
    EXPECT_EQ(SrcFormatGainDb(0.9772372209558107), "-0.200000");
    EXPECT_EQ(SrcFormatGainDb(1.9952623149688795), "6.000000");
    EXPECT_EQ(SrcFormatGainDb(1.0), "0.000000");
    // No dB form: shown empty, never as "-inf" or "nan" that would be refused when read back.
    for (double g : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_EQ(SrcFormatGainDb(g), "") << g;

    struct Case
    {
        const char* text;
        bool accepted;
        double gain;
    };
    const Case cases[] = {
        {"6", true, 1.9952623149688795},
        {"-0.2", true, 0.9772372209558107},
        {"0", true, 1.0},
        {"-6.000000", true, std::pow(10.0, -0.3)},
        {"+20", true, 10.0},
        {"1e1", true, std::pow(10.0, 0.5)},
        {"", false, 0},
        {"loud", false, 0},
        {"6dB", false, 0},
        {"1,5", false, 0},
        {"nan", false, 0},
        {"NaN", false, 0},
        {"inf", false, 0},
        {"-inf", false, 0},
        {"infinity", false, 0},
        {"1e999", false, 0},
        {"-1e999", false, 0},
        {"7000", false, 0},  // 10^350: no finite factor
        {"-7000", false, 0}, // underflows to 0
    };
    for (const Case& c : cases)
    {
        // A marker value: refused text must leave the caller's gain at 0.5, so a bad entry cannot
        // disturb what is stored.
        double gain = 0.5;
        EXPECT_EQ(SrcParseGainDb(c.text, gain), c.accepted) << c.text;
        if (c.accepted)
            EXPECT_DOUBLE_EQ(gain, c.gain) << c.text;
        else
            EXPECT_EQ(gain, 0.5) << c.text;
    }
    // The table above allows a few units of rounding in the last place; here the parsed values
    // must match to the bit.
    double gain = 0;
    ASSERT_TRUE(SrcParseGainDb("6", gain));
    EXPECT_EQ(gain, 1.9952623149688795); // exactly the P2D/D2P default
    ASSERT_TRUE(SrcParseGainDb("-0.2", gain));
    EXPECT_EQ(gain, 0.9772372209558107);
}

// Each part is trimmed, put in capitals and cut to four characters, so "center" becomes "CENT".
// Empty parts in front or between keep their place, as position decides the channel; empty ones at
// the end are dropped, except that text of commas or blanks alone leaves one empty string.
TEST(ValidatorMapping, ChannelStringsText)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> strings;
    };
    const Case cases[] = {
        {"l, r ,center", {"L", "R", "CENT"}},
        {"fl,,fr", {"FL", "", "FR"}},
        {"fl,fr,", {"FL", "FR"}},
        {"fl,fr,,,", {"FL", "FR"}},
        {",fl", {"", "FL"}},
        {",,,", {""}},
        {"", {}},
        {"   ", {""}},
        {"slft", {"SLFT"}},
        {" lfe1 , c ", {"LFE1", "C"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Strings(SrcParseChannelStrings(c.text)), c.strings) << c.text;

    wxArrayString strings;
    EXPECT_EQ(SrcJoinChannelStrings(strings), "");
    strings.Add("SLFT");
    strings.Add("");
    strings.Add("C");
    // The empty string in the middle keeps its place between two separators, so "C" stays third.
    EXPECT_EQ(SrcJoinChannelStrings(strings), "SLFT, , C");
}
