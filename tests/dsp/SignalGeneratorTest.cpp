/*
 * Drives the signal generator through PCM and DSD runs and checks the files they leave. A run is
 * initialised, stepped until Step returns false and then closed; the result is read back through
 * libsndfile or the DFF reader, and a sine fit measures its level and frequency. Close has to come
 * before the reading, because a run writes beside the final name and takes that name only when
 * closed. Refused settings, overload and runs cut short are covered too.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "FolderEntries.h"
#include "QDspDffFile.h"
#include "QDspSignalGenerator.h"
#include "SineFit.h"
#include "TempFolder.h"

namespace
{
bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

QDspSinkFormat Format(int rate, int channels, int format)
{
    QDspSinkFormat f;
    f.samplerate = rate;
    f.channels = channels;
    f.format = format;
    f.vbrQuality = 0.5f;
    return f;
}

// Runs every step; returns the number of steps that wrote a block.
uint64_t RunAll(QDspSignalGenerator& g)
{
    uint64_t n = 0;
    // The step that returns false is not counted, so after a full run the result equals
    // GetBlockCount. The generator is still open then: the caller closes it.
    while (g.Step())
        ++n;
    return n;
}

// The samples of one channel of a PCM file, and its frame count, rate and channels.
struct PcmFile
{
    SF_INFO info = {};
    std::vector<double> samples; // interleaved
};

// A file that can not be opened gives an empty sample vector. The info has to be zeroed before
// sf_open, which PcmFile's initialiser does.
PcmFile ReadPcm(const std::string& path)
{
    PcmFile f;
    SNDFILE* s = sf_open(path.c_str(), SFM_READ, &f.info);
    if (!s)
        return f;
    f.samples.resize(static_cast<size_t>(f.info.frames * f.info.channels));
    sf_readf_double(s, f.samples.data(), f.info.frames);
    sf_close(s);
    return f;
}

std::vector<double> Channel(const PcmFile& f, int c)
{
    std::vector<double> x;
    // Frames are interleaved: with 3 channels, frame 2 of channel 1 is sample 2 * 3 + 1 = 7.
    for (sf_count_t i = 0; i < f.info.frames; ++i)
        x.push_back(f.samples[static_cast<size_t>(i * f.info.channels + c)]);
    return x;
}
} // namespace

TEST(SignalGenerator, InitResults)
{
    TempFolder dir;
    QDspSignalGenerator g;
    EXPECT_EQ(g.InitPcm((dir / "a.wav").c_str(), Format(44100, 2, SF_FORMAT_WAV | SF_FORMAT_DOUBLE), 1000, 1, 1, 0),
              QDspSignalGenerator::SIGGEN_BLOCK_TOO_SMALL);
    EXPECT_FALSE(g.HasStep());
    EXPECT_EQ(g.InitPcm((dir / "missing/a.wav").c_str(), Format(44100, 2, SF_FORMAT_WAV | SF_FORMAT_DOUBLE), 1000, 1, 1,
                        4096),
              QDspSignalGenerator::SIGGEN_NO_SINK);
    EXPECT_FALSE(g.HasStep());

    const struct
    {
        int type, rate, channels, block, result;
    } dsd[] = {
        {1, 2822400, 2, 7, QDspSignalGenerator::SIGGEN_BLOCK_TOO_SMALL},
        {1, 44100, 2, 4096, QDspSignalGenerator::SIGGEN_NO_MODULATOR},
        {5, 2822400, 2, 4096, QDspSignalGenerator::SIGGEN_NO_MODULATOR},
        {1, 2822400, 0, 4096, QDspSignalGenerator::SIGGEN_NO_DFF},
        {1, 2822400, 1001, 4096, QDspSignalGenerator::SIGGEN_NO_DFF},
    };
    for (const auto& e : dsd)
    {
        // A fresh generator for each row, so no state from an earlier refusal can influence the
        // result. The path is shared, though: a file left behind by one row would fail the later
        // ones as well.
        QDspSignalGenerator d;
        const std::string path = dir / "refused.dff";
        EXPECT_EQ(d.InitDsd(e.type, path.c_str(), e.rate, 1000, 1, e.channels, 0.5, e.block), e.result)
            << e.type << " " << e.rate << " " << e.channels << " " << e.block;
        EXPECT_FALSE(d.HasStep());
        EXPECT_FALSE(Exists(path)) << "nothing is created before the settings are accepted";
    }
    QDspSignalGenerator missing;
    // These settings are accepted elsewhere in the tests; only the folder is missing, so the
    // failure comes from creating the file.
    EXPECT_EQ(missing.InitDsd(1, (dir / "missing/a.dff").c_str(), 2822400, 1000, 1, 2, 0.5, 4096),
              QDspSignalGenerator::SIGGEN_NO_DFF);

    EXPECT_EQ(QDspSignalGenerator::GetErrorText(0), "No error.");
    EXPECT_EQ(QDspSignalGenerator::GetErrorText(1), "Can not create PCM sink.");
    EXPECT_EQ(QDspSignalGenerator::GetErrorText(2), "Can not create DFF file.");
    EXPECT_EQ(QDspSignalGenerator::GetErrorText(3), "Can not create modulator.");
    EXPECT_EQ(QDspSignalGenerator::GetErrorText(4), "Processing frame size too small.");
    EXPECT_EQ(QDspSignalGenerator::GetErrorText(7), "Unknown error (7).");
}

TEST(SignalGenerator, BlockCountsAndFileLengths)
{
    TempFolder dir;
    {
        // PCM: the length rounded up to whole blocks.
        const std::string path = dir / "pcm.wav";
        QDspSignalGenerator g;
        ASSERT_EQ(g.InitPcm(path.c_str(), Format(44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16), 1000, 1.0, 0.5, 4096), 0);
        // 44100 samples / 4096 = 10.77, so 11 blocks, and the file holds 11 * 4096 = 45056 frames.
        EXPECT_EQ(g.GetBlockCount(), 11u);
        EXPECT_EQ(RunAll(g), 11u);
        EXPECT_EQ(g.GetBlocksDone(), 11u);
        EXPECT_FALSE(g.Step()) << "the step after the last block writes nothing";
        EXPECT_TRUE(g.Close());
        const PcmFile f = ReadPcm(path);
        EXPECT_EQ(f.info.frames, 45056);
        EXPECT_EQ(f.info.channels, 2);
        EXPECT_EQ(f.info.samplerate, 44100);
    }
    {
        // DSD: the length rounded down to whole blocks; 4100 frames work as 4096.
        const std::string path = dir / "dsd.dff";
        QDspSignalGenerator g;
        ASSERT_EQ(g.InitDsd(1, path.c_str(), 2822400, 1000, 1.0, 2, 0.5, 4100), 0);
        // 2822400 / 4096 = 689.06, so 689 blocks. Blocks of 4100 would give 688, so the count also
        // shows that the block size was rounded down to a multiple of 8.
        EXPECT_EQ(g.GetBlockCount(), 689u);
        EXPECT_EQ(RunAll(g), 689u);
        EXPECT_FALSE(g.Step());
        EXPECT_TRUE(g.Close());
        QDspDffFile f;
        ASSERT_EQ(f.OpenRead(path.c_str()), 0);
        // A byte frame holds 8 one-bit samples per channel, and 689 * 4096 = 2822144 samples.
        EXPECT_EQ(f.GetByteFrameCount() * 8, 2822144u);
        EXPECT_EQ(f.GetChannelCount(), 2);
        EXPECT_EQ(f.GetSampleRate(), 2822400u);
        ASSERT_TRUE(f.GetComments() && f.GetComments()->size() == 1);
    }
    {
        // More samples than 32 bits hold; only the count is looked at.
        QDspSignalGenerator g;
        // 5644800 * 1800 = 10160640000 samples, which is exactly 2480625 blocks of 4096. Cut to 32
        // bits the product would be 1570705408, or 383473 blocks.
        ASSERT_EQ(g.InitDsd(1, (dir / "long.dff").c_str(), 5644800, 1000, 1800.0, 1, 0.5, 4096), 0);
        EXPECT_EQ(g.GetBlockCount(), 2480625u);
    }
    // Lengths that give no signal at all still end.
    for (double length : {0.0, -1.0, std::nan(""), HUGE_VAL})
    {
        QDspSignalGenerator g;
        // Init accepts these lengths and the block count comes out as zero. NaN compares false
        // with everything, so a plain test for length <= 0 would let it through, and neither it
        // nor infinity can be converted to an integer count.
        ASSERT_EQ(g.InitPcm((dir / "none.wav").c_str(), Format(48000, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT), 1000, length,
                            0.5, 4096),
                  0);
        EXPECT_EQ(g.GetBlockCount(), 0u) << length;
        EXPECT_FALSE(g.Step());
    }
}

TEST(SignalGenerator, PcmSineLevelAndFrequency)
{
    TempFolder dir;
    const struct
    {
        int format;
        double tolerance; // of the amplitude
        bool identical;   // float formats carry no dither, so every channel is the same
    } formats[] = {{SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1e-12, true}, {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1e-6, false}};
    for (const auto& e : formats)
    {
        // Both formats use this one name without an extension, so the container follows from the
        // format alone, and the second run replaces the first one's file.
        const std::string path = dir / "tone";
        const double amplitude = 0.5011872336272722; // -6 dB
        QDspSignalGenerator g;
        ASSERT_EQ(g.InitPcm(path.c_str(), Format(48000, 3, e.format), 997.0, 0.5, amplitude, 4096), 0);
        RunAll(g);
        ASSERT_TRUE(g.Close());
        const PcmFile f = ReadPcm(path);
        ASSERT_EQ(f.info.channels, 3);
        const std::vector<double> first = Channel(f, 0);
        for (int c = 0; c < 3; ++c)
        {
            const std::vector<double> x = Channel(f, c);
            const sinefit::Fit fit = sinefit::FitSine(x.data(), 0, x.size(), 48000, 997.0);
            EXPECT_NEAR(fit.amplitude, amplitude, e.tolerance) << c;
            EXPECT_NEAR(fit.phase, 0.0, 1e-6) << "a sine from index 0";
            // The frequency passed in is 980, not 997, so the result can not simply echo the
            // expected value.
            EXPECT_NEAR(sinefit::MeasureFrequency(x.data(), x.size(), 48000, 980.0), 997.0, 1e-6);
            if (e.identical)
            {
                EXPECT_EQ(x, first) << "every channel carries the same sine";
            }
        }
    }
}

TEST(SignalGenerator, DsdSineLevel)
{
    TempFolder dir;
    const std::string path = dir / "tone.dff";
    const double amplitude = 0.5;
    QDspSignalGenerator g;
    ASSERT_EQ(g.InitDsd(1, path.c_str(), 2822400, 1000.0, 0.25, 2, amplitude, 4096), 0);
    // Capturing starts after InitDsd, so the log holds only what the steps print. It has to be
    // fetched before the test ends to give stdout back.
    testing::internal::CaptureStdout();
    RunAll(g);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find("clipped"), std::string::npos) << "a -6 dB sine never overloads the modulator";
    ASSERT_TRUE(g.Close());

    QDspDffFile f;
    ASSERT_EQ(f.OpenRead(path.c_str()), 0);
    const uint64_t byteFrames = f.GetByteFrameCount();
    // One byte per channel in each byte frame, with the two channels interleaved byte by byte.
    std::vector<unsigned char> bytes(static_cast<size_t>(byteFrames) * 2);
    ASSERT_EQ(f.ReadDsd(bytes.data(), byteFrames), 0);
    for (int c = 0; c < 2; ++c)
    {
        // Unpacks the channel to +1 and -1, the highest bit being the earliest sample: 0xC0
        // becomes two +1 followed by six -1. In the other bit order each group of eight samples
        // would run backwards in time.
        std::vector<double> bits;
        for (uint64_t j = 0; j < byteFrames; ++j)
            for (int b = 7; b >= 0; --b)
                bits.push_back((bytes[static_cast<size_t>(j * 2 + c)] >> b) & 1 ? 1.0 : -1.0);
        const sinefit::Fit fit = sinefit::FitSine(bits.data(), 0, bits.size(), 2822400, 1000.0);
        // The modulator's signal gain is one half: full scale in is 50 % modulation.
        EXPECT_NEAR(fit.amplitude, 0.5 * amplitude, 0.001) << c;
        EXPECT_NEAR(sinefit::MeasureFrequency(bits.data(), bits.size(), 2822400, 980.0), 1000.0, 0.05);
    }
}

TEST(SignalGenerator, OverloadIsReportedPerChannelAndBlock)
{
    TempFolder dir;
    QDspSignalGenerator g;
    // Amplitude 4 is four times full scale, so the modulator has to clip. 0.05 s is 141120
    // samples, or 34 whole blocks, which allows at most 68 warnings for two channels.
    ASSERT_EQ(g.InitDsd(1, (dir / "loud.dff").c_str(), 2822400, 1000.0, 0.05, 2, 4.0, 4096), 0);
    testing::internal::CaptureStdout();
    const uint64_t blocks = RunAll(g);
    const std::string log = testing::internal::GetCapturedStdout();
    size_t warnings = 0;
    for (size_t at = log.find("Signal generator modulator clipped."); at != std::string::npos;
         at = log.find("Signal generator modulator clipped.", at + 1))
        ++warnings;
    EXPECT_GT(warnings, 0u);
    EXPECT_LE(warnings, 2 * blocks) << "at most once per channel and block";
    EXPECT_EQ(g.GetBlocksDone(), g.GetBlockCount()) << "the generation goes on";
}

// A run cut short, by Discard or by destroying the generator unclosed, leaves the earlier file
// of the name as it was and no temporary file; one that is closed replaces it whole.
TEST(SignalGenerator, OnlyAClosedRunReplacesTheEarlierFile)
{
    // Plain text that no run could produce, so comparing the bytes tells the earlier file from a
    // generated one.
    const char* const earlier = "the earlier take";
    for (const bool dsd : {false, true})
        for (const int end : {0, 1, 2}) // Discard, destroyed, Close
        {
            SCOPED_TRACE(testing::Message() << (dsd ? "dsd" : "pcm") << " end " << end);
            TempFolder dir;
            const std::string path = dir / (dsd ? "t.dff" : "t.wav");
            ASSERT_TRUE(PutFileBytes(path, earlier));
            {
                // This scope ends before the folder is examined, so that the destructor has
                // already run. For end 1 it is the only thing that ends the run.
                QDspSignalGenerator g;
                ASSERT_EQ(dsd ? g.InitDsd(1, path.c_str(), 2822400, 1000.0, 0.05, 1, 0.5, 4096)
                              : g.InitPcm(path.c_str(), Format(44100, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16), 1000.0, 0.5,
                                          0.5, 4096),
                          0);
                // One step of several: the DSD run has 34 blocks and the PCM run 6. The run is
                // therefore under way but incomplete when it is discarded or destroyed.
                ASSERT_TRUE(g.Step());
                // The two entries are the earlier file, still under its name, and the temporary
                // file of the run.
                EXPECT_EQ(FolderEntries(dir.Path()).size(), 2u) << "written beside the name";
                if (end == 2)
                {
                    RunAll(g);
                    EXPECT_TRUE(g.IsComplete());
                    EXPECT_TRUE(g.Close());
                }
                else
                {
                    EXPECT_FALSE(g.IsComplete());
                    if (end == 0)
                        g.Discard();
                }
            }
            // Holds for all three endings: the temporary file is either removed or has taken the
            // final name.
            EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{dsd ? "t.dff" : "t.wav"});
            // The earlier bytes must survive endings 0 and 1 and must be gone after ending 2, so
            // the comparison has to be true exactly when the run was not closed.
            EXPECT_EQ(FileBytes(path) == earlier, end != 2);
        }
}
