/*
 * Runs QDspSource over small audio files written to a temporary folder and compares what it hands
 * back with what went in. Open takes paths, a routing and a block length; ReadBlock then fills one
 * block per call, with a separate run of samples for each channel. Value gives a known sample for
 * a file, channel and frame, so a misplaced channel shows up as a wrong number. The last tests
 * turn to headers whose stated length disagrees with the file.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PcmTestHelpers.h"
#include "QDspHeaderLength.h"
#include "QDspSource.h"

using namespace pcmtest;

namespace
{
// A mono or stereo 16-bit WAV whose channel c, frame t holds Value(file, c, t).
double Value(int file, int channel, long t)
{
    // Whole steps of 1/32768 are exact both in 16-bit PCM and in double, which lets callers
    // compare with ==. File 1, channel 0, frame 1002 gives (3000 + 2) / 32768. The result is never
    // 0 here, so data cannot pass for silence, and it stays below 1.0 while file * 2 + channel is
    // at most 30.
    return ((file * 2 + channel + 1) * 1000 + t % 1000) / 32768.0;
}

std::string MakeWav(const TempFolder& dir, const std::string& name, int file, int channels, long frames,
                    int rate = 44100)
{
    std::vector<double> s;
    for (long t = 0; t < frames; ++t)
        for (int c = 0; c < channels; ++c)
            s.push_back(Value(file, c, t));
    std::string path = dir / name;
    EXPECT_TRUE(WritePcmFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, channels, s));
    return path;
}
} // namespace

TEST(Source, OpenResults)
{
    TempFolder dir;
    const std::string stereo = MakeWav(dir, "stereo.wav", 0, 2, 100);
    const std::string mono44 = MakeWav(dir, "mono44.wav", 0, 1, 100);
    const std::string mono48 = MakeWav(dir, "mono48.wav", 1, 1, 100, 48000);
    const std::string raw = dir / "raw.raw";
    PutFileBytes(raw, std::vector<unsigned char>(4000, 0x11));
    // The routing needs one entry per input channel, summed over the files. Mono plus stereo makes
    // 3 channels, so {0, 1} gives 2; {0, 2} on one stereo file has the right length but names a
    // channel past 1 and gives 3.
    struct
    {
        const char* what;
        std::vector<std::string> paths;
        std::vector<int> routing;
        int blockFrames;
        int result;
    } table[] = {
        {"block of 0 frames", {stereo}, {0, 1}, 0, 6},
        {"negative block", {stereo}, {0, 1}, -512, 6},
        {"no paths", {}, {}, 512, 4},
        {"missing file", {dir / "none.wav"}, {0}, 512, 1},
        {"raw input", {raw}, {0}, 512, 1},
        {"rates differ", {mono44, mono48}, {0, 1}, 512, 5},
        {"routing too long", {stereo}, {0, 1, 2}, 512, 2},
        {"routing too short", {mono44, stereo}, {0, 1}, 512, 2},
        {"routing past the end", {stereo}, {0, 2}, 512, 3},
        {"negative routing", {stereo}, {-1, 0}, 512, 3},
        {"two files", {stereo, mono44}, {2, 0, 1}, 512, 0},
    };
    for (auto& e : table)
    {
        QDspSource source;
        EXPECT_EQ(source.GetSampleRate(), -1);
        testing::internal::CaptureStderr();
        EXPECT_EQ(source.Open(e.paths, Routing(e.routing), e.blockFrames), e.result) << e.what;
        std::string err = testing::internal::GetCapturedStderr();
        if (e.result == 1)
            EXPECT_NE(err.find("[error] "), std::string::npos) << e.what; // libsndfile's log of the open
        else
            EXPECT_EQ(err, "") << e.what;
    }
}

TEST(Source, NoPathsClosesEarlierFiles)
{
    TempFolder dir;
    QDspSource source;
    ASSERT_EQ(source.Open({MakeWav(dir, "a.wav", 0, 1, 10)}, Identity(1), 8), 0);
    EXPECT_EQ(source.GetFileCount(), 1);
    EXPECT_EQ(source.GetSampleRate(), 44100);
    // An Open refused for want of paths does not leave the former file in place: the count returns
    // to 0 and the rate to -1, as before the first Open.
    EXPECT_EQ(source.Open({}, Identity(1), 8), 4);
    EXPECT_EQ(source.GetFileCount(), 0);
    EXPECT_EQ(source.GetSampleRate(), -1);
}

// Two mono files of 1000 and 1500 frames in blocks of 512: three blocks, the first
// file silent in the third, the second with 476 frames of data and 36 zeros.
TEST(Source, FramesBlocksAndPadding)
{
    TempFolder dir;
    QDspSource source;
    ASSERT_EQ(source.Open({MakeWav(dir, "a.wav", 0, 1, 1000), MakeWav(dir, "b.wav", 1, 1, 1500)}, Identity(2), 512), 0);
    // The longest file sets the total, and the block count is rounded up: 1500 / 512 gives 3. With
    // 100 frames of padding, 1600 / 512 gives 4.
    EXPECT_EQ(source.GetTotalFrames(), 1500u);
    EXPECT_EQ(source.GetBlockCount(), 3u);
    EXPECT_EQ(source.GetChannelCount(), 2);
    source.AddPadding(100);
    EXPECT_EQ(source.GetTotalFrames(), 1600u);
    EXPECT_EQ(source.GetBlockCount(), 4u);

    // Each block is handed over (SwapBlock) for one full of stale samples: every read fills all of it.
    QDspNChAudioBuffer<double> handed, otherShape;
    ASSERT_TRUE(otherShape.Resize(2, 256));
    EXPECT_FALSE(source.SwapBlock(otherShape));
    for (int b = 0; b < 5; ++b) // one block past the count: still silence
    {
        if (b > 0)
        {
            // The 7.0 marks the source's own block and the 9.0 the buffer handed in. Finding 7.0
            // in handed shows that the two changed places, and a 9.0 that outlives ReadBlock would
            // fail the comparison below, as the file samples stay under 1.0.
            for (int c = 0; c < 2; ++c)
                std::fill(source.GetBlock().Channel(c), source.GetBlock().Channel(c) + 512, 7.0);
            ASSERT_TRUE(handed.Resize(2, 512));
            for (int c = 0; c < 2; ++c)
                std::fill(handed.Channel(c), handed.Channel(c) + 512, 9.0);
            ASSERT_TRUE(source.SwapBlock(handed));
            EXPECT_EQ(handed.Channel(0)[0], 7.0);
        }
        ASSERT_TRUE(source.ReadBlock());
        EXPECT_EQ(source.GetBlocksRead(), static_cast<uint64_t>(b + 1));
        for (int file = 0; file < 2; ++file)
        {
            const long frames = file == 0 ? 1000 : 1500;
            const double* ch = source.GetBlock().Channel(file);
            for (long t = 0; t < 512; ++t)
            {
                // Block 1 of the first file starts at frame 512 and holds data up to t = 487, then
                // zeros from frame 1000 on. In the second file the zeros start in block 2 at t =
                // 476.
                long global = b * 512L + t;
                double expected = global < frames ? Value(file, 0, global) : 0.0;
                ASSERT_EQ(ch[t], expected) << "block " << b << " file " << file << " frame " << t;
            }
        }
    }
}

TEST(Source, RoutingPlacesChannels)
{
    TempFolder dir;
    const std::string stereo = MakeWav(dir, "s.wav", 0, 2, 300);
    const std::string mono = MakeWav(dir, "m.wav", 1, 1, 300);
    // routing[i] is the output channel for input channel i, counted through the files in order,
    // while sourceOf is the inverse. {2, 0, 1} sends the stereo channels to outputs 2 and 0 and
    // the mono one to 1. A plain swap reads the same both ways, so it takes this row to tell the
    // directions apart.
    struct
    {
        std::vector<std::string> paths;
        std::vector<int> routing;
        std::vector<std::pair<int, int>> sourceOf;
    } table[] = {
        {{stereo}, {1, 0}, {{0, 1}, {0, 0}}},
        {{stereo, mono}, {2, 0, 1}, {{0, 1}, {1, 0}, {0, 0}}},
        {{mono, stereo}, {0, 1, 2}, {{0, 0}, {1, 0}, {1, 1}}},
    };
    for (auto& e : table)
    {
        QDspSource source;
        ASSERT_EQ(source.Open(e.paths, Routing(e.routing), 128), 0);
        ASSERT_TRUE(source.ReadBlock());
        // The place in paths is not the file number given to MakeWav: with mono listed first,
        // index 0 holds the samples of file 1.
        for (size_t out = 0; out < e.sourceOf.size(); ++out)
        {
            // sourceOf[out]: (index into paths, channel of that file) feeding output channel out
            int fixture = e.paths[static_cast<size_t>(e.sourceOf[out].first)] == stereo ? 0 : 1;
            for (long t = 0; t < 128; t += 17)
                EXPECT_EQ(source.GetBlock().Channel(static_cast<int>(out))[t],
                          Value(fixture, e.sourceOf[out].second, t))
                    << "output " << out;
        }
    }
}

// A decoding error inside a file fails the source, and so do frames that simply are not there
// (the file was cut while open): no silence stands in for them.
TEST(Source, ReadErrorsAndMissingFramesFail)
{
    TempFolder dir;
    std::vector<double> s(100000);
    for (size_t t = 0; t < s.size(); ++t)
        s[t] = 0.5 * std::sin(0.05 * static_cast<double>(t));
    const std::string flac = dir / "broken.flac";
    ASSERT_TRUE(WritePcmFile(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, s));
    std::vector<unsigned char> bytes = FileBytes(flac);
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 2000; ++i)
        bytes[i] = 0x55;
    PutFileBytes(flac, bytes);

    QDspSource broken;
    ASSERT_EQ(broken.Open({flac}, Identity(1), 4096), 0);
    testing::internal::CaptureStderr();
    bool ok = true;
    // The block count has to bound the loop, because ReadBlock past the end succeeds with silence
    // and would not end it.
    while (ok && broken.GetBlocksRead() < broken.GetBlockCount())
        ok = broken.ReadBlock();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(broken.HasFailed());
    EXPECT_LT(broken.GetBlocksRead(), broken.GetBlockCount());
    EXPECT_NE(err.find("Reading " + flac + " failed after"), std::string::npos) << err;

    // A file cut short, read in blocks of a few pieces and of less than one.
    for (const int block : {4096, 10000})
    {
        SCOPED_TRACE(block);
        const std::string wav = MakeWav(dir, "cut.wav", 0, 1, 10000);
        QDspSource cut;
        ASSERT_EQ(cut.Open({wav}, Identity(1), block), 0);
        // The cut comes after Open, so the source still expects 10000 frames. Keeping 44 header
        // bytes and 2 bytes for each of 5000 mono frames leaves exactly half the data.
        ASSERT_EQ(truncate(wav.c_str(), 44 + 2 * 5000), 0);
        testing::internal::CaptureStderr();
        ok = true;
        std::vector<double> frames;
        while (ok && cut.GetBlocksRead() < cut.GetBlockCount())
        {
            ok = cut.ReadBlock();
            if (ok)
                frames.insert(frames.end(), cut.GetBlock().Channel(0), cut.GetBlock().Channel(0) + block);
        }
        err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok);
        EXPECT_TRUE(cut.HasFailed());
        EXPECT_NE(err.find(wav + " ended after 5000 of its 10000 frames."), std::string::npos) << err;
        // The blocks before the end are whole.
        EXPECT_EQ(frames.size(), static_cast<size_t>(5000 / block * block));
        // With blocks of 4096, 5000 / 4096 * 4096 leaves one whole block to compare; with 10000
        // the division gives 0 and this loop does not run.
        for (long t = 0; t < static_cast<long>(frames.size()); ++t)
            ASSERT_EQ(frames[static_cast<size_t>(t)], Value(0, 0, t)) << t;
    }
}

// A header that gives more frames than its file holds: what is there is read, with one
// warning naming both lengths; a whole file gets none.
TEST(Source, HeaderLongerThanTheFileIsSaid)
{
    struct
    {
        int format;
        int bytesPerFrame;
        bool cut;
    } table[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, true},  {SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 3, true},
        {SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 4, true},  {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, true},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, false}, {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, false},
    };
    for (const auto& e : table)
    {
        SCOPED_TRACE(e.format);
        TempFolder dir;
        const std::string path = dir / "in";
        std::vector<double> s;
        for (long t = 0; t < 10000; ++t)
            s.push_back(Value(0, 0, t));
        ASSERT_TRUE(WritePcmFile(path, e.format, 44100, 1, s));
        if (e.cut)
        {
            ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(FileBytes(path).size()) - 5000 * e.bytesPerFrame), 0);
        }
        // The count still readable comes from the cut file itself rather than from a fixed 5000;
        // the warning, the total and the samples are checked against it.
        const FileData held = ReadFile(path);
        ASSERT_TRUE(held.ok);
        ASSERT_EQ(held.info.frames < 10000, e.cut);

        testing::internal::CaptureStdout();
        QDspSource source;
        ASSERT_EQ(source.Open({path}, Identity(1), 20000), 0);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string warning = "The header of " + path + " gives 10000 frames, but the file holds " +
                                    std::to_string(held.info.frames) + "; only those are converted.";
        EXPECT_EQ(out.find(warning) != std::string::npos, e.cut) << out;
        // The first and last match being the same place means one warning at most; with none, both
        // are npos and still equal.
        EXPECT_EQ(out.find(warning), out.rfind(warning)) << out;
        EXPECT_EQ(source.GetTotalFrames(), static_cast<uint64_t>(held.info.frames));
        testing::internal::CaptureStderr();
        ASSERT_TRUE(source.ReadBlock());
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        for (long t = 0; t < held.info.frames; ++t)
            ASSERT_NEAR(source.GetBlock().Channel(0)[t], Value(0, 0, t), 1e-9) << t;
    }
}

// Headers cut anywhere, or with a size byte broken, are walked within the file or not at all.
TEST(Source, BrokenHeadersGiveNoLength)
{
    TempFolder dir;
    for (const int format :
         {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_RF64 | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16})
    {
        SCOPED_TRACE(format);
        const std::string path = dir / "in";
        ASSERT_TRUE(WritePcmFile(path, format, 44100, 1, std::vector<double>(300, 0.25)));
        const std::vector<unsigned char> whole = FileBytes(path);
        uint64_t frames = 0;
        ASSERT_TRUE(QDspHeaderLength::GetClaimedFrames(path, format, frames));
        EXPECT_EQ(frames, 300u);
        // The 300 samples alone take 600 bytes, so each cut here loses data. A cut header may give
        // no length, but a length that is given must be the 300 of the whole file.
        for (size_t cut = 0; cut < 120 && cut < whole.size(); ++cut)
        {
            PutFileBytes(path, std::vector<unsigned char>(whole.begin(), whole.begin() + static_cast<long>(cut)));
            frames = 0;
            if (QDspHeaderLength::GetClaimedFrames(path, format, frames))
            {
                EXPECT_EQ(frames, 300u) << cut;
            }
        }
        // The first four bytes, which name the container, stay intact. The outcome is not checked,
        // as a changed size may give another count or none; the calls only have to return.
        for (size_t at = 4; at < 120 && at < whole.size(); ++at)
        {
            std::vector<unsigned char> broken(whole);
            broken[at] = 0xFF;
            PutFileBytes(path, broken);
            QDspHeaderLength::GetClaimedFrames(path, format, frames);
        }
    }
}
