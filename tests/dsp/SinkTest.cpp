/*
 * Drives the file sink with generated blocks and reads the finished files back, comparing samples,
 * bytes, lengths and headers. A typical test opens a sink in a temporary folder, feeds it through
 * WriteBlocks, closes it and only then looks at the files, because they take their names at the
 * close. Failures are checked through return values, HasFailed() and captured console output.
 * Thread count, fixed seeds and regression mode outlive a single sink, so a test either resets
 * them or runs in a child process.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "PcmTestHelpers.h"
#include "QDspParallel.h"
#include "QDspRandomSeed.h"
#include "QDspSink.h"
#include "QDspSource.h"

using namespace pcmtest;

namespace
{
// Quantizer number for the tests that expect samples back exactly. The dithering quantizer 0 would
// add noise to integer files, so those tests cannot use it.
const int kTruncate = 4;

// Writes `blocks` blocks in which channel c, frame t holds value(c, global frame).
template <typename F> bool WriteBlocks(QDspSink& sink, int channels, int blockFrames, int blocks, F value)
{
    QDspNChAudioBuffer<double> block;
    if (!block.Resize(channels, static_cast<uint64_t>(blockFrames)))
        return false;
    bool ok = true;
    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < channels; ++c)
            for (int t = 0; t < blockFrames; ++t)
                block.Channel(c)[t] = value(c, static_cast<long>(b) * blockFrames + t);
        // Write stands before ok, so the remaining blocks are still offered after one has failed;
        // the result is true only when each of them was taken.
        ok = sink.Write(block) && ok;
    }
    return ok;
}

// Keeps the order of the names, because Open matches paths and formats by position.
std::vector<std::string> Paths(const TempFolder& dir, std::initializer_list<const char*> names)
{
    std::vector<std::string> p;
    for (const char* n : names)
        p.push_back(dir / n);
    return p;
}
} // namespace

// Each row breaks one condition of Open and names the code it must give. The float row shows that
// an unknown quantizer number is refused even where nothing is requantised. The two rows at 22050
// Hz differ only in the quantizer: 1 is refused at that rate, 0 is accepted.
TEST(Sink, OpenResults)
{
    TempFolder dir;
    ASSERT_TRUE(dir.Ok());
    const int wav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    struct
    {
        const char* what;
        std::vector<std::string> paths;
        std::vector<QDspSinkFormat> formats;
        int quantizer;
        int blockFrames;
        int result;
    } table[] = {
        {"two paths, one format", Paths(dir, {"a.wav", "b.wav"}), {Format(wav16, 1)}, 0, 256, 3},
        {"block of 0 frames", Paths(dir, {"a.wav"}), {Format(wav16, 1)}, 0, 0, 6},
        {"negative block", Paths(dir, {"a.wav"}), {Format(wav16, 1)}, 0, -4096, 6},
        {"no files", {}, {}, 0, 256, 4},
        {"folder missing", {dir / "missing/a.wav"}, {Format(wav16, 1)}, 0, 256, 4},
        {"no channels", Paths(dir, {"a.wav"}), {Format(wav16, 0)}, 0, 256, 4},
        {"unsigned 8 bits", Paths(dir, {"u8.wav"}), {Format(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1)}, 0, 256, 5},
        {"unknown quantizer, float", Paths(dir, {"f.wav"}), {Format(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2)}, 5, 256, 2},
        {"POWr1 at 22050 Hz", Paths(dir, {"p.wav"}), {Format(wav16, 1, 22050)}, 1, 256, 1},
        {"TPDF at 22050 Hz", Paths(dir, {"t.wav"}), {Format(wav16, 1, 22050)}, 0, 256, 0},
    };
    for (auto& e : table)
    {
        QDspSink sink;
        testing::internal::CaptureStderr();
        EXPECT_EQ(sink.Open(e.paths, e.formats, e.quantizer, e.blockFrames, 1.0f), e.result) << e.what;
        // Only a closed sink's files take their names.
        if (e.result == 0)
        {
            EXPECT_TRUE(sink.Close()) << e.what;
        }
        std::string err = testing::internal::GetCapturedStderr();
        // The row without files also gives 4 but has no path to look for, and paths[0] below would
        // not exist.
        if (e.result == 4 && !e.paths.empty())
        {
            // libsndfile's log, the path and its error text, as three error lines; a folder that
            // is missing fails before libsndfile, in one line.
            size_t lines = 0;
            // Starting again at p + 1 steps past the match just counted; searching from p would
            // find it for ever.
            for (size_t p = err.find("[error] "); p != std::string::npos; p = err.find("[error] ", p + 1))
                ++lines;
            // The "no channels" row gets as far as libsndfile and must give 3 lines, the "folder
            // missing" row 1.
            EXPECT_EQ(lines, e.paths[0].find("/missing/") == std::string::npos ? 3u : 1u) << err;
            EXPECT_NE(err.find(e.paths[0]), std::string::npos) << err;
        }
    }
    // A failed Open leaves nothing, not even the files it made before the failure: only the
    // one that opened is there.
    std::vector<std::string> left;
    // The order of a directory listing is unspecified, which does no harm here as a single name is
    // expected.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"t.wav"});
}

// Open on a sink that is already open must check the new request before it gives up the old files.
// Here two refused calls, with codes 3 and 6, come between the first Open and the writing, and the
// blocks must still land in a.wav.
TEST(Sink, FailedOpenKeepsEarlierFilesOpen)
{
    TempFolder dir;
    QDspSink sink;
    ASSERT_EQ(sink.Open({dir / "a.wav"}, {Format(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1)}, kTruncate, 64, 1.0f), 0);
    EXPECT_EQ(sink.Open({dir / "x.wav", dir / "y.wav"}, {Format(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1)}, 0, 64, 1.0f), 3);
    EXPECT_EQ(sink.Open({dir / "x.wav"}, {Format(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1)}, 0, 0, 1.0f), 6);
    EXPECT_TRUE(WriteBlocks(sink, 1, 64, 2, [](int, long t) { return t / 32768.0; }));
    EXPECT_TRUE(sink.Close());
    FileData d = ReadFile(dir / "a.wav");
    ASSERT_TRUE(d.ok);
    // Two blocks of 64 frames give 128; the last one, frame 127, holds 127/32768, which 16 bits
    // store without rounding.
    EXPECT_EQ(d.info.frames, 128);
    EXPECT_EQ(d.At(127, 0), 127 / 32768.0);
}

// Channels go to the files in order, each file taking the next run of channels.
TEST(Sink, ChannelsToFiles)
{
    struct
    {
        // Channels of each file in turn: {1, 2, 1} means three files that share four sink
        // channels.
        std::vector<int> channels;
        int subtype;
    } table[] = {
        {{3}, SF_FORMAT_PCM_16},    {{1, 1}, SF_FORMAT_PCM_16}, {{1, 1}, SF_FORMAT_FLOAT},
        {{2, 1}, SF_FORMAT_PCM_16}, {{2, 1}, SF_FORMAT_FLOAT},  {{1, 2, 1}, SF_FORMAT_PCM_24},
    };
    for (auto& e : table)
    {
        TempFolder dir;
        std::vector<std::string> paths;
        std::vector<QDspSinkFormat> formats;
        int total = 0;
        for (size_t f = 0; f < e.channels.size(); ++f)
        {
            paths.push_back(dir / ("out" + std::to_string(f) + ".wav"));
            formats.push_back(Format(SF_FORMAT_WAV | e.subtype, e.channels[f]));
            total += e.channels[f];
        }
        QDspSink sink;
        ASSERT_EQ(sink.Open(paths, formats, kTruncate, 100, 1.0f), 0);
        EXPECT_EQ(sink.GetChannelCount(), total);
        // Channel c carries (c + 1) / 8 plus a small ramp: exact in every format here.
        auto value = [](int c, long t) { return (c + 1) / 8.0 + t / 32768.0; };
        ASSERT_TRUE(WriteBlocks(sink, total, 100, 2, value));
        ASSERT_TRUE(sink.Close());
        // Sink channel at which the current file begins. For {1, 2, 1} it goes 0, 1, 3, so channel
        // 1 of the middle file is compared with sink channel 2.
        int c0 = 0;
        for (size_t f = 0; f < paths.size(); ++f)
        {
            FileData d = ReadFile(paths[f]);
            ASSERT_TRUE(d.ok);
            ASSERT_EQ(d.info.channels, e.channels[f]);
            ASSERT_EQ(d.info.frames, 200);
            for (int k = 0; k < e.channels[f]; ++k)
                for (long t = 0; t < 200; t += 37)
                    EXPECT_EQ(d.At(t, k), value(c0 + k, t)) << "file " << f << " channel " << k;
            c0 += e.channels[f];
        }
    }
}

// Integer targets are requantised in runs spread over the worker threads when the method
// allows it, channel by channel otherwise: the bytes are those of one thread doing it all.
TEST(Sink, RequantisingOnSeveralThreadsGivesTheBytesOfOne)
{
    // Three channels, so that four threads cannot simply take one channel each.
    const int kChannels = 3, kBlock = 5000, kBlocks = 3;
    auto value = [](int c, long t) { return 0.8 * std::sin(0.0137 * (c + 1) * static_cast<double>(t)); };
    struct
    {
        int quantizer;
        int subtype;
    } table[] = {
        {0 /* TPDF */, SF_FORMAT_PCM_24},  {0, SF_FORMAT_PCM_16},         {0, SF_FORMAT_PCM_32},
        {2 /* POWr2 */, SF_FORMAT_PCM_24}, {kTruncate, SF_FORMAT_PCM_16},
    };
    // Without fixed seeds the dither would differ between the two sinks and the byte comparison
    // would mean nothing. It has to be on before the first seed is drawn.
    QDspSetFixedSeeds(true);
    for (auto& e : table)
    {
        SCOPED_TRACE(::testing::Message() << "quantizer " << e.quantizer << ", subtype " << e.subtype);
        TempFolder dir;
        std::vector<std::vector<unsigned char>> bytes;
        for (unsigned threads : {1u, 4u})
        {
            // The seed table has 64 entries: both sinks start their requantisers alike.
            for (int i = 0; i < 64 - kChannels * 2; ++i)
                QDspRandomSeed();
            QDspSetParallelThreads(threads);
            QDspSetParallelChunkCost(1);
            const std::string path = dir / ("out" + std::to_string(threads) + ".wav");
            QDspSink sink;
            ASSERT_EQ(sink.Open({path}, {Format(SF_FORMAT_WAV | e.subtype, kChannels)}, e.quantizer, kBlock, 0.9f), 0);
            // 15000 - 777 = 14223 frames, so the last block is written only in part and the
            // cut-off is compared too.
            sink.SetFrameLimit(kBlock * kBlocks - 777);
            ASSERT_TRUE(WriteBlocks(sink, kChannels, kBlock, kBlocks, value));
            ASSERT_TRUE(sink.Close());
            QDspSetParallelChunkCost(0);
            QDspSetParallelThreads(0);
            bytes.push_back(FileBytes(path));
        }
        // Equal but empty files would pass the comparison below. 3 * 14223 = 42669 bytes is less
        // than the samples need even at 16 bits, where they take 85338.
        ASSERT_GT(bytes[0].size(), 3u * (kBlock * kBlocks - 777));
        EXPECT_TRUE(bytes[0] == bytes[1]);
    }
    QDspSetFixedSeeds(false);
    // Later tests fork: their children should not inherit workers that hold scratch memory.
    QDspStopParallelThreads();
}

// Integer targets take the gain through their requantisers; float, double and Vorbis
// targets must scale as well.
TEST(Sink, GainReachesEveryFormat)
{
    struct
    {
        int format;
        double tolerance;
    } table[] = {
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1e-3}, {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1e-5},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_32, 1e-7}, {SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1e-6},
        {SF_FORMAT_WAV | SF_FORMAT_DOUBLE, 1e-9}, {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 0.01},
    };
    // Cycles per sample, used alike to make the sine and to fit it; one period is 44.1 samples.
    const double freq = 1000.0 / 44100.0;
    for (auto& e : table)
    {
        TempFolder dir;
        QDspSink sink;
        ASSERT_EQ(sink.Open({dir / "g.out"}, {Format(e.format, 1, 44100, 0.6f)}, 0, 4096, 0.5f), 0);
        ASSERT_TRUE(WriteBlocks(sink, 1, 4096, 4, [&](int, long t) { return 0.8 * std::sin(2 * M_PI * freq * t); }));
        ASSERT_TRUE(sink.Close());
        FileData d = ReadFile(dir / "g.out");
        ASSERT_TRUE(d.ok);
        const sinefit::Fit fit = sinefit::FitSine(d.samples.data(), 1024, d.samples.size() - 1024, 1.0, freq);
        EXPECT_NEAR(fit.amplitude, 0.4, e.tolerance) << std::hex << e.format;
        // The bound grows with the tolerance of the format: 0.4 * 0.001 + 0.0001 = 0.0005 for 16
        // bits, well above their step of about 0.00003, and 0.0041 for Vorbis.
        EXPECT_LT(fit.residualRms, 0.4 * e.tolerance + 1e-4) << std::hex << e.format;
    }
}

// Encodes the same noise at two qualities and expects the better file to be more than twice as
// large. Noise is hard to compress, so the size follows the quality closely.
TEST(Sink, VorbisQualityIsApplied)
{
    TempFolder dir;
    uintmax_t size[2];
    const float quality[2] = {0.1f, 0.9f};
    for (int i = 0; i < 2; ++i)
    {
        QDspSink sink;
        std::string path = dir / ("q" + std::to_string(i) + ".ogg");
        ASSERT_EQ(sink.Open({path}, {Format(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, quality[i])}, 0, 4096, 1.0f),
                  0);
        // Starts from 1 for each file, so both encoders get the same samples and only the quality
        // differs.
        unsigned noise = 1;
        ASSERT_TRUE(WriteBlocks(sink, 1, 4096, 8,
                                [&](int, long)
                                {
                                    noise = noise * 1664525u + 1013904223u;
                                    // The upper 24 of the 32 bits, divided by 2^24, give 0 up to
                                    // just below 1; less 0.5 that is a signal centred on zero. The
                                    // unsigned arithmetic above wraps by design of the generator.
                                    return (noise >> 8) / 16777216.0 - 0.5;
                                }));
        ASSERT_TRUE(sink.Close());
        size[i] = std::filesystem::file_size(path);
    }
    EXPECT_GT(size[1], 2 * size[0]);
}

// A sink that its job drops without closing (an error, an exception on the way out) keeps
// nothing: the earlier file of the name stays and no temporary file is left.
TEST(Sink, ASinkDroppedUnclosedKeepsNothing)
{
    TempFolder dir;
    const std::vector<unsigned char> earlier = {'e', 'a', 'r', 'l', 'y'};
    PutFileBytes(dir / "kept.wav", earlier);
    {
        QDspSink sink;
        ASSERT_EQ(sink.Open({dir / "kept.wav", dir / "new.wav"},
                            {Format(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1), Format(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1)},
                            0, 64, 1.0f),
                  0);
        ASSERT_TRUE(WriteBlocks(sink, 2, 64, 3, [](int, long t) { return t / 256.0; }));
    }
    // The old content must be untouched after 192 frames were written under this name, which rules
    // out writing straight into the target.
    EXPECT_EQ(FileBytes(dir / "kept.wav"), earlier);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"kept.wav"});
}

// Regression-test mode is sticky for the process, so it runs in a child of its own.
TEST(Sink, RegressionModeWritesNoPeakChunk)
{
    // Scans the whole file for the chunk name instead of walking the chunks. The i + 4 <= size
    // form also holds for files shorter than four bytes, where size - 4 would wrap.
    auto hasPeak = [](const std::string& path)
    {
        std::vector<unsigned char> b = FileBytes(path);
        for (size_t i = 0; i + 4 <= b.size(); ++i)
            if (std::memcmp(&b[i], "PEAK", 4) == 0)
                return true;
        return false;
    };
    TempFolder dir;
    {
        QDspSink sink;
        ASSERT_EQ(sink.Open({dir / "normal.wav"}, {Format(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1)}, 0, 64, 1.0f), 0);
        ASSERT_TRUE(WriteBlocks(sink, 1, 64, 1, [](int, long t) { return t / 64.0; }));
        ASSERT_TRUE(sink.Close());
    }
    // Shows that the chunk is normally there and that the scan finds it; otherwise the check in
    // the child could pass for the wrong reason.
    EXPECT_TRUE(hasPeak(dir / "normal.wav"));
    // The child reports through its exit code alone: 0 if the file was written, closed and has no
    // such chunk. The mode is set only in the child, so this process keeps its normal behaviour.
    EXPECT_EXIT(
        {
            QDspSetRegressionTestMode(true);
            QDspSink sink;
            bool ok =
                sink.Open({dir / "regression.wav"}, {Format(SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1)}, 0, 64, 1.0f) == 0;
            ok = ok && WriteBlocks(sink, 1, 64, 1, [](int, long t) { return t / 64.0; }) && sink.Close();
            std::exit(ok && !hasPeak(dir / "regression.wav") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// File number -1 stands for all files, -2 is accepted and changes nothing, and a number past the
// last file is refused. All cuts come before Close, and the files are read back after it.
TEST(Sink, TruncateOrderAndClamping)
{
    TempFolder dir;
    QDspSink sink;
    const int pcm16 = SF_FORMAT_PCM_16;
    std::vector<std::string> paths = {dir / "0.wav", dir / "1.flac", dir / "2.wav"};
    ASSERT_EQ(sink.Open(paths,
                        {Format(SF_FORMAT_WAV | pcm16, 1), Format(SF_FORMAT_FLAC | pcm16, 1),
                         Format(SF_FORMAT_WAV | pcm16, 1)},
                        kTruncate, 512, 1.0f),
              0);
    // The factor (c + 1) makes the three files differ, and the largest value, 3 * 1535 = 4605
    // steps, stays far from clipping.
    ASSERT_TRUE(WriteBlocks(sink, 3, 512, 3, [](int c, long t) { return (c + 1) * t / 32768.0; }));
    EXPECT_FALSE(sink.Truncate(3, 100));
    EXPECT_TRUE(sink.Truncate(-2, 100));
    for (int f = 0; f < 3; ++f)
        EXPECT_EQ(sink.GetFramesWritten(f), 1536u);
    // Last file first: file 2 is cut, the FLAC file cannot be, and file 0 is not reached.
    testing::internal::CaptureStdout();
    // The call fails as a whole but is not undone: file 2 keeps its new length of 100 while the
    // other two stay at 1536.
    EXPECT_FALSE(sink.Truncate(-1, 100));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot be cut"), std::string::npos);
    EXPECT_EQ(sink.GetFramesWritten(2), 100u);
    EXPECT_EQ(sink.GetFramesWritten(1), 1536u);
    EXPECT_EQ(sink.GetFramesWritten(0), 1536u);
    // Never longer than written; a FLAC file already at the length is fine.
    EXPECT_TRUE(sink.Truncate(0, 5000));
    EXPECT_TRUE(sink.Truncate(1, 1536));
    EXPECT_TRUE(sink.Truncate(0, 1000));
    EXPECT_TRUE(sink.Close());
    const sf_count_t expected[3] = {1000, 1536, 100};
    for (int f = 0; f < 3; ++f)
    {
        FileData d = ReadFile(paths[static_cast<size_t>(f)]);
        ASSERT_TRUE(d.ok) << f;
        EXPECT_EQ(d.info.frames, expected[f]) << f;
        // The last frame left shows that a cut keeps the beginning of the file: for file 2 it is
        // frame 99, with 3 * 99 = 297 steps.
        EXPECT_EQ(d.At(expected[f] - 1, 0), (f + 1) * (expected[f] - 1) / 32768.0);
    }
}

// The sink was opened for two channels and the block has one. The refusal is not a passing matter:
// it marks the sink as failed, and Close must then report failure too, so a job that ignored the
// result of Write still learns of it.
TEST(Sink, WriteRefusesASmallerBlock)
{
    TempFolder dir;
    QDspSink sink;
    ASSERT_EQ(sink.Open({dir / "a.wav"}, {Format(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2)}, 0, 256, 1.0f), 0);
    QDspNChAudioBuffer<double> block;
    ASSERT_TRUE(block.Resize(1, 256));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sink.Write(block));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sink.HasFailed());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sink.Close());
    testing::internal::GetCapturedStderr();
}

// A full disk must fail the job: at creation when the header cannot be written, at
// the first write for a headerless file, and in the middle of a file.
TEST(Sink, FullDiskIsReported)
{
    {
        QDspSink sink;
        testing::internal::CaptureStderr();
        // /dev/full refuses every write for lack of space. A WAV header is written during Open, so
        // the failure shows up there as code 4.
        EXPECT_EQ(sink.Open({"/dev/full"}, {Format(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1)}, 0, 256, 1.0f), 4);
        testing::internal::GetCapturedStderr();
    }
    for (int format : {SF_FORMAT_RAW | SF_FORMAT_PCM_16, SF_FORMAT_FLAC | SF_FORMAT_PCM_24})
    {
        QDspSink sink;
        // These two open without error, so the full disk has to be noticed later.
        ASSERT_EQ(sink.Open({"/dev/full"}, {Format(format, 2)}, 0, 4096, 1.0f), 0) << std::hex << format;
        testing::internal::CaptureStderr();
        bool ok = WriteBlocks(sink, 2, 4096, 4, [](int, long t) { return std::sin(0.01 * t); });
        // Close comes first so that it runs even after a failed write. The error may surface in
        // either call, as data can wait in a buffer until the close; the test asks only that one
        // of them reports it.
        ok = sink.Close() && ok;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(ok) << std::hex << format;
        EXPECT_TRUE(sink.HasFailed());
        EXPECT_NE(err.find("Writing /dev/full failed"), std::string::npos) << err;
    }
    // A file-size limit stands in for a disk that fills up during the job.
    TempFolder dir;
    const std::string path = dir / "limited.wav";
    EXPECT_EXIT(
        {
            signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit;
            limit.rlim_cur = limit.rlim_max = 100000;
            setrlimit(RLIMIT_FSIZE, &limit);
            QDspSink sink;
            if (sink.Open({path}, {Format(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2)}, 0, 4096, 1.0f) != 0)
                std::exit(2);
            int written = 0;
            for (int b = 0; b < 20; ++b)
                written += WriteBlocks(sink, 2, 4096, 1, [](int, long t) { return std::sin(0.01 * t); });
            bool closed = sink.Close();
            // 100000 bytes hold 6 blocks of 16 kB; nothing after the failure is written.
            std::exit(written == 6 && sink.HasFailed() && !closed && sink.GetFramesWritten(0) < 7 * 4096u ? 0 : 1);
        },
        testing::ExitedWithCode(0), "Writing .*limited.wav failed after");
}

// Every writable container and integer or float format through sink and source, at
// exactly the length asked for: by a frame limit set before writing, and by cutting
// afterwards where the container allows it (FLAC and Ogg do not).
TEST(SinkSource, RoundTripEveryContainerAtExactLength)
{
    struct Container
    {
        int major;
        const char* ext;
        std::vector<int> subtypes;
    };
    const std::vector<int> all = {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT};
    const Container containers[] = {
        {SF_FORMAT_WAV, "wav", all},
        {SF_FORMAT_WAVEX, "wav", all},
        {SF_FORMAT_W64, "w64", all},
        {SF_FORMAT_RF64, "rf64", all},
        {SF_FORMAT_AIFF, "aiff", all},
        {SF_FORMAT_AU, "au", all},
        {SF_FORMAT_RAW, "raw", all},
        {SF_FORMAT_PAF, "paf", {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24}},
        {SF_FORMAT_MAT4, "mat", {SF_FORMAT_PCM_16, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT}},
        {SF_FORMAT_MAT5, "mat", {SF_FORMAT_PCM_16, SF_FORMAT_PCM_32, SF_FORMAT_FLOAT}},
        {SF_FORMAT_SD2, "sd2", {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24, SF_FORMAT_PCM_32}},
        {SF_FORMAT_FLAC, "flac", {SF_FORMAT_PCM_16, SF_FORMAT_PCM_24}},
        {SF_FORMAT_CAF, "caf", all},
        {SF_FORMAT_OGG, "ogg", {SF_FORMAT_VORBIS}},
    };
    // 3 * 512 = 1536 frames are offered and 1300 kept, so the end falls inside the third block and
    // not on a block boundary.
    const int block = 512, blocks = 3;
    const uint64_t length = 1300;
    // Different frequencies for the two channels, so that swapped channels cannot pass.
    const double f0 = 441.0 / 44100.0, f1 = 1234.0 / 44100.0;
    for (const Container& c : containers)
        for (int subtype : c.subtypes)
            for (bool limit : {true, false})
            {
                const int format = c.major | subtype;
                SCOPED_TRACE(testing::Message()
                             << c.ext << " format 0x" << std::hex << format << (limit ? " limit" : " cut"));
                TempFolder dir;
                const std::string path = dir / (std::string("rt.") + c.ext);
                QDspSinkFormat fmt = Format(format, 2, 44100, 0.7f);
                ASSERT_EQ(sf_format_check(&fmt), SF_TRUE);
                // Values on the grid of the format, so integer and float files are exact.
                const int bits = subtype == SF_FORMAT_PCM_16 ? 16 : subtype == SF_FORMAT_PCM_24 ? 24 : 32;
                const double scale = std::ldexp(1.0, bits - 1);
                auto value = [&](int ch, long t)
                {
                    double x = 0.7 * std::sin(2 * M_PI * (ch ? f1 : f0) * t);
                    if (subtype == SF_FORMAT_FLOAT || subtype == SF_FORMAT_VORBIS)
                        return static_cast<double>(static_cast<float>(x));
                    return std::round(x * scale) / scale;
                };
                QDspSink sink;
                ASSERT_EQ(sink.Open({path}, {fmt}, kTruncate, block, 1.0f), 0);
                if (limit)
                    sink.SetFrameLimit(length);
                ASSERT_TRUE(WriteBlocks(sink, 2, block, blocks, value));
                const bool cuttable = c.major != SF_FORMAT_FLAC && c.major != SF_FORMAT_OGG;
                testing::internal::CaptureStdout();
                // With the limit set the files already have 1300 frames, so even FLAC and Ogg have
                // nothing to cut and succeed. Without it those two must refuse and keep all 1536.
                EXPECT_EQ(sink.Truncate(-1, length), limit || cuttable);
                testing::internal::GetCapturedStdout();
                ASSERT_TRUE(sink.Close());
                const sf_count_t frames = limit || cuttable ? static_cast<sf_count_t>(length) : block * blocks;

                if (c.major == SF_FORMAT_RAW)
                {
                    // A raw file has no header to tell its rate, channels or sample format, so the
                    // source cannot open it. The test reads it with the format it was written in
                    // and then skips the part for the source.
                    QDspSource refused;
                    testing::internal::CaptureStderr();
                    EXPECT_EQ(refused.Open({path}, Identity(2), block), QDspSource::OPEN_FAILED);
                    testing::internal::GetCapturedStderr();
                    SF_INFO raw = fmt;
                    FileData d = ReadFile(path, &raw);
                    ASSERT_TRUE(d.ok);
                    ASSERT_EQ(d.info.frames, frames);
                    for (sf_count_t t = 0; t < frames; ++t)
                        ASSERT_EQ(d.At(t, 1), value(1, static_cast<long>(t))) << t;
                    continue;
                }
                QDspSource source;
                ASSERT_EQ(source.Open({path}, Identity(2), block), 0);
                ASSERT_EQ(source.GetTotalFrames(), static_cast<uint64_t>(frames));
                ASSERT_EQ(source.GetSampleRate(), 44100);
                std::vector<double> got[2];
                while (source.GetBlocksRead() < source.GetBlockCount())
                {
                    ASSERT_TRUE(source.ReadBlock());
                    for (int ch = 0; ch < 2; ++ch)
                        got[ch].insert(got[ch].end(), source.GetBlock().Channel(ch),
                                       source.GetBlock().Channel(ch) + block);
                }
                // The source hands out whole blocks: 1300 frames arrive as (1300 + 511) / 512 = 3
                // blocks, or 1536 samples.
                ASSERT_EQ(got[0].size(), static_cast<size_t>((frames + block - 1) / block * block));
                if (subtype == SF_FORMAT_VORBIS)
                {
                    // Removes the padding of the last block first, as its zeros would count as
                    // error in the fit.
                    got[1].resize(static_cast<size_t>(frames));
                    const sinefit::Fit fit = sinefit::FitSine(got[1].data(), 256, got[1].size() - 256, 1.0, f1);
                    EXPECT_NEAR(fit.amplitude, 0.7, 0.01);
                    EXPECT_LT(fit.residualRms, 0.015); // lossy, and a short file
                    continue;
                }
                for (int ch = 0; ch < 2; ++ch)
                    for (size_t t = 0; t < got[ch].size(); ++t)
                        ASSERT_EQ(got[ch][t],
                                  static_cast<sf_count_t>(t) < frames ? value(ch, static_cast<long>(t)) : 0.0)
                            << "channel " << ch << " frame " << t;
            }
}

namespace
{
// Reads a little-endian number by going from the last byte to the first: 24 01 00 00 in hex gives
// 0x124, or 292. The caller has to see that at + bytes lies within the data.
uint64_t Le(const std::vector<unsigned char>& b, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = bytes; i-- > 0;)
        v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

// The big-endian counterpart: the bytes 00 00 01 24 in hex give 292. It checks no bounds either.
uint64_t Be(const std::vector<unsigned char>& b, size_t at, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

// The file length the container's own header claims (CAF: its chunks laid end to end).
uint64_t DeclaredLength(int major, const std::vector<unsigned char>& b)
{
    switch (major)
    {
    case SF_FORMAT_WAV:
    case SF_FORMAT_WAVEX: return Le(b, 4, 4) + 8;
    case SF_FORMAT_RF64: return Le(b, 20, 8) + 8; // the ds64 record's RIFF size
    case SF_FORMAT_W64: return Le(b, 16, 8);
    case SF_FORMAT_AIFF: return Be(b, 4, 4) + 8;
    case SF_FORMAT_CAF:
    {
        // CAF has no total length, so the chunks are walked. The file header takes 8 bytes, and
        // each chunk has a 4-byte type and an 8-byte size before its data.
        uint64_t at = 8;
        while (at + 12 <= b.size())
        {
            const uint64_t size = Be(b, static_cast<size_t>(at) + 4, 8);
            if (size == UINT64_MAX) // a data chunk of unknown size runs to the end
                return b.size();
            at += 12 + size;
        }
        // A chunk that claims more than the file holds pushes this past the real size, and the
        // comparison in the test then fails.
        return at;
    }
    // No file has this length, so a container without a case here fails the comparison instead of
    // passing unnoticed.
    default: return 0;
    }
}
} // namespace

// A target with tags but no frames, as made or cut to nothing, still has a header that
// agrees with the file: libsndfile leaves it as first written when no frame went in.
TEST(Sink, EmptyTaggedTargetsHaveAWholeHeader)
{
    struct Container
    {
        int major;
        const char* ext;
    };
    const Container containers[] = {{SF_FORMAT_WAV, "wav"}, {SF_FORMAT_WAVEX, "wav"}, {SF_FORMAT_RF64, "rf64"},
                                    {SF_FORMAT_W64, "w64"}, {SF_FORMAT_AIFF, "aiff"}, {SF_FORMAT_CAF, "caf"}};
    // The two ways to reach zero frames: nothing written at all, or 512 frames written and then
    // all cut off.
    for (const Container& c : containers)
        for (bool cut : {false, true})
        {
            SCOPED_TRACE(testing::Message() << c.ext << " 0x" << std::hex << c.major << (cut ? " cut" : " empty"));
            TempFolder dir;
            const std::string path = dir / (std::string("t.") + c.ext);
            QDspSink sink;
            ASSERT_EQ(sink.Open({path}, {Format(c.major | SF_FORMAT_PCM_24, 2)}, kTruncate, 256, 1.0f), 0);
            // Tags go in after Open and before any audio. The title is the first entry, and it is
            // the one read back below.
            ASSERT_TRUE(sink.SetTags(0, {"A title", "", "", "An artist"}));
            if (cut)
            {
                ASSERT_TRUE(WriteBlocks(sink, 2, 256, 2, [](int, long) { return 0.25; }));
                ASSERT_TRUE(sink.Truncate(-1, 0));
            }
            ASSERT_TRUE(sink.Close());
            const std::vector<unsigned char> bytes = FileBytes(path);
            ASSERT_GT(bytes.size(), 24u);
            // The claimed length must match to the byte, so neither a size field from before the
            // tags nor one from before the cut gets through.
            EXPECT_EQ(DeclaredLength(c.major, bytes), bytes.size());
            // libsndfile wants the format field to be zero when it opens a file with a header for
            // reading.
            SF_INFO info = {};
            SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(info.frames, 0);
            // The text belongs to the open file, so it is compared before sf_close.
            const char* title = sf_get_string(f, SF_STR_TITLE);
            if (c.major != SF_FORMAT_W64) // carries no tags
            {
                EXPECT_STREQ(title ? title : "", "A title");
            }
            sf_close(f);
        }
}
