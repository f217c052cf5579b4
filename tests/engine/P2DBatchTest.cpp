/*
 * Runs real PCM-to-DSD conversions on short WAV files and judges them by the DFF files they leave.
 * For each table row a new temporary folder is filled, a configuration is built from the row and
 * the conversion runs to its end. The first test then walks the target paths the configuration
 * gives, in step with the expected targets, and turns the bits of each channel back into a tone
 * number. The second test spoils one setting per row and looks for the message in the log and for
 * the absence of a target. Rows share no files or state.
 */
#include <gtest/gtest.h>

#include "P2DTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConversionP2D.h"

using namespace dsdtest;

// Channels, IDs and target names of PCM-to-DSD jobs in every batch mode. Each input
// channel carries a tone of its own, so the channel a target holds at each position is
// found from its bits.
namespace
{
const int kRate = 44100;
// The index is the tone number used in the tables. No frequency is a multiple of another, so a
// harmonic of one tone is not taken for a different one. Each fits a whole number of cycles into
// the tenth of a second written, for example 50 at 500 Hz.
const double kFrequencies[] = {500.0, 900.0, 1300.0, 1700.0, 2100.0};

// a.wav mono (tone 0), b.wav stereo (tones 1, 2), the multi-mono set take.L/take.R (3, 4).
struct Inputs
{
    // Writing stops at the first file that fails and leaves ok false, so callers must check ok
    // before they use the folder.
    explicit Inputs(const TempFolder& dir)
    {
        const size_t frames = kRate / 10;
        auto tone = [&](int k) { return Sine(frames, 0.25, kFrequencies[k], kRate); };
        ok = WriteWav(dir / "a.wav", kRate, 1, tone(0)) &&
             WriteWav(dir / "b.wav", kRate, 2, Interleave({tone(1), tone(2)})) &&
             WriteWav(dir / "take.L.wav", kRate, 1, tone(3)) && WriteWav(dir / "take.R.wav", kRate, 1, tone(4));
    }
    bool ok;
};

// The tone that dominates channel c of a target.
int ToneOf(const DffContents& dff, int channel)
{
    // A byte holds eight one-bit samples, so the whole length of the channel is decoded.
    const std::vector<double> x = DecodeBits(dff.frames, dff.channels, channel, 0, dff.ByteFrames() * 8);
    int best = -1;
    double bestAmplitude = 0.0, second = 0.0;
    // The bound has to follow the size of kFrequencies.
    for (int k = 0; k < 5; ++k)
    {
        const double a = ToneAmplitude(x, kFrequencies[k], dff.rate);
        // The old best moves down to second when it is beaten. Amplitudes 0.01, 0.25, 0.02 give
        // best 1 with second 0.02, and 0.25 exceeds ten times that, so the answer is 1. With 0.05
        // as the last value the answer would be -1, which matches no expected tone.
        if (a > bestAmplitude)
        {
            second = bestAmplitude;
            bestAmplitude = a;
            best = k;
        }
        else
            second = std::max(second, a);
    }
    // A clear winner, or none.
    return bestAmplitude > 10.0 * second ? best : -1;
}

// Entry i of ids and of tones both describe channel i of the file, and the length of tones is also
// the expected channel count.
struct Target
{
    const char* name; // file name in the destination
    std::vector<std::string> ids;
    std::vector<int> tones;
};

// The targets must stand in the order in which the configuration numbers its target paths, since
// they are matched by index.
struct Case
{
    const char* what;
    int batchMode;
    std::vector<std::string> inputs;
    int channelMode;
    std::vector<std::string> custom;
    std::vector<Target> targets;
};
} // namespace

// Checks names, IDs and tones together, because a swapped channel pair would still have the right
// names and IDs.
TEST(P2DBatch, ChannelIdsAndChannelOrderInEveryBatchMode)
{
    const std::vector<std::string> all = {"a.wav", "b.wav", "take.L.wav", "take.R.wav"};
    // Custom IDs come out exactly four characters long: "L" is padded to "L   " and "Right" is cut
    // to "Righ". A combined target takes its name from its first input. Split targets are numbered
    // from 1 within each input, so b.wav gives b-p2d.1.dff and b-p2d.2.dff, and the one custom
    // string is used for both.
    const Case cases[] = {
        {"normal, auto",
         SRC_BATCH_NORMAL,
         all,
         SRC_CHANNEL_MODE_AUTO,
         {},
         {{"a-p2d.dff", {"CH00"}, {0}},
          {"b-p2d.dff", {"SLFT", "SRGT"}, {1, 2}},
          {"take.L-p2d.dff", {"CH00"}, {3}},
          {"take.R-p2d.dff", {"CH00"}, {4}}}},
        {"smart, auto: the set becomes one stereo target, L first",
         SRC_BATCH_SMART_INTERLEAVE,
         all,
         SRC_CHANNEL_MODE_AUTO,
         {},
         {{"a-p2d.dff", {"CH00"}, {0}},
          {"b-p2d.dff", {"SLFT", "SRGT"}, {1, 2}},
          {"take.L-p2d.dff", {"SLFT", "SRGT"}, {3, 4}}}},
        {"all, auto: inputs in list order",
         SRC_BATCH_INTERLEAVE_ALL,
         all,
         SRC_CHANNEL_MODE_AUTO,
         {},
         {{"a-p2d.dff", {"MLFT", "MRGT", "C   ", "LS  ", "RS  "}, {0, 1, 2, 3, 4}}}},
        {"split, auto",
         SRC_BATCH_SPLIT,
         all,
         SRC_CHANNEL_MODE_AUTO,
         {},
         {{"a-p2d.1.dff", {"CH00"}, {0}},
          {"b-p2d.1.dff", {"CH00"}, {1}},
          {"b-p2d.2.dff", {"CH00"}, {2}},
          {"take.L-p2d.1.dff", {"CH00"}, {3}},
          {"take.R-p2d.1.dff", {"CH00"}, {4}}}},
        {"normal, custom: IDs in configuration order",
         SRC_BATCH_NORMAL,
         {"b.wav"},
         SRC_CHANNEL_MODE_CUSTOM,
         {"L", "Right"},
         {{"b-p2d.dff", {"L   ", "Righ"}, {1, 2}}}},
        {"smart, custom",
         SRC_BATCH_SMART_INTERLEAVE,
         {"take.L.wav", "take.R.wav"},
         SRC_CHANNEL_MODE_CUSTOM,
         {"LEFT", "RGHT"},
         {{"take.L-p2d.dff", {"LEFT", "RGHT"}, {3, 4}}}},
        {"all, custom: the mono input first",
         SRC_BATCH_INTERLEAVE_ALL,
         {"a.wav", "b.wav"},
         SRC_CHANNEL_MODE_CUSTOM,
         {"C", "L", "R"},
         {{"a-p2d.dff", {"C   ", "L   ", "R   "}, {0, 1, 2}}}},
        {"split, custom",
         SRC_BATCH_SPLIT,
         {"b.wav"},
         SRC_CHANNEL_MODE_CUSTOM,
         {"MONO"},
         {{"b-p2d.1.dff", {"MONO"}, {1}}, {"b-p2d.2.dff", {"MONO"}, {2}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new folder for each row, so a target left by an earlier row cannot pass for one of
        // this row.
        TempFolder dir;
        ASSERT_TRUE(Inputs(dir).ok);
        std::vector<std::string> paths;
        for (const std::string& name : c.inputs)
            paths.push_back(dir / name);
        SrcConfigurationP2D config;
        ASSERT_TRUE(AddInputs(config, paths, dir / "out", c.batchMode));
        config.SetChannelMode(c.channelMode);
        for (const std::string& id : c.custom)
            config.EditChannelStrings().Add(Wx(id));
        ASSERT_EQ(config.Check(false), 0);

        const RunResult run = RunConversion<SrcConversionP2D>(config, 4096);
        // Compared with the number of jobs, not of targets: in split mode one job can write
        // several files.
        EXPECT_EQ(run.jobsDone, static_cast<int>(config.GetJobCount())) << run.out;
        size_t f = 0;
        // An empty path marks the end of the targets. The assertion inside keeps a surplus target
        // from reading past the table, and the comparison after the loop catches a missing one.
        for (; !config.GetTargetPath(static_cast<int>(f)).empty(); ++f)
        {
            ASSERT_LT(f, c.targets.size());
            const Target& expected = c.targets[f];
            EXPECT_EQ(TargetOf(config, static_cast<int>(f)), dir / (std::string("out/") + expected.name));
            const DffContents dff = ReadDff(dir / (std::string("out/") + expected.name));
            ASSERT_TRUE(dff.ok) << expected.name;
            EXPECT_EQ(dff.ids, expected.ids) << expected.name;
            // Has to hold before the loop below, which uses the channel number as an index into
            // tones.
            ASSERT_EQ(dff.channels, static_cast<int>(expected.tones.size()));
            for (int ch = 0; ch < dff.channels; ++ch)
                EXPECT_EQ(ToneOf(dff, ch), expected.tones[static_cast<size_t>(ch)])
                    << expected.name << " channel " << ch;
        }
        EXPECT_EQ(f, c.targets.size());
    }
}

// Jobs that cannot describe their channels, or whose rate the modulator cannot take, end
// before any target is made; the other jobs of the run still convert.
TEST(P2DBatch, JobsThatCannotBeginLeaveNoTargetAndReportWhy)
{
    // Holds one bad setting per row. The message is searched for as a part of the log, so it may
    // be just the fixed beginning of a line.
    struct Failure
    {
        const char* what;
        int channelMode;
        std::vector<std::string> custom;
        int dsdRate;
        const char* message;
    };
    // The first two rows keep a rate that works, so only the channel description can stop them.
    // The two bad rates fail at different steps: 1234 at the sample rate converter, 96000 at the
    // modulator.
    const Failure failures[] = {
        {"unknown channel mode", 7, {}, 2822400, "Invalid DSD channel mode - aborting job."},
        {"three strings for two channels",
         SRC_CHANNEL_MODE_CUSTOM,
         {"L", "R", "C"},
         2822400,
         "Custom channel descriptors do not match channel count of output file - aborting job."},
        {"a rate outside the table",
         SRC_CHANNEL_MODE_AUTO,
         {},
         1234,
         "Allocation of sample rate converter failed with"},
        {"a PCM rate as target",
         SRC_CHANNEL_MODE_AUTO,
         {},
         96000,
         "Creating modulator failed with (1) - aborting job."},
    };
    for (const Failure& c : failures)
    {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        ASSERT_TRUE(Inputs(dir).ok);
        SrcConfigurationP2D config;
        // Check is not called in this test, unlike the one above; the bad setting goes straight to
        // the conversion.
        ASSERT_TRUE(AddInputs(config, {dir / "b.wav"}, dir / "out", SRC_BATCH_NORMAL));
        config.SetChannelMode(c.channelMode);
        for (const std::string& id : c.custom)
            config.EditChannelStrings().Add(Wx(id));
        config.SetTargetRate(c.dsdRate);
        const RunResult run = RunConversion<SrcConversionP2D>(config, 4096);
        EXPECT_EQ(run.jobsDone, 0);
        // The run as a whole still reports its end although its only job failed, so a caller
        // waiting for that event is released.
        EXPECT_EQ(run.allDone, 1);
        EXPECT_EQ(Count(run.out, c.message), 1u) << run.out;
        // The configuration can still name the target; only the file must be absent.
        EXPECT_FALSE(wxFileName::FileExists(config.GetTargetPath(0)));
    }
}
