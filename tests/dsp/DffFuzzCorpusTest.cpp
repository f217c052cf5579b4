/*
 * Runs the shared fuzz body over a folder of small valid DSDIFF files and over damaged forms of
 * them, so a regression shows in a normal test run without a fuzzer. A second, disabled test
 * writes that folder's files with QDspDffFile itself. The first test needs them in place, since it
 * reads their names from the folder.
 */
#include <gtest/gtest.h>

#include "../fuzz/DsdiffFuzzInput.h"
#include "CorpusFiles.h"
#include "DffTestSupport.h"
#include "QDspAbsoluteStartTimeChunk.h"
#include "QDspChannelsChunk.h"
#include "QDspCommentsChunk.h"
#include "QDspCompressionTypeChunk.h"
#include "QDspDffFile.h"
#include "QDspLoudspeakerConfigurationChunk.h"
#include "QDspSampleRateChunk.h"

using namespace dfftest;

namespace
{
// The macro must be a string literal, because it is joined to the path at compile time. The slash
// at the end is needed, as file names are appended directly.
const std::string kCorpus = KORVANE_TEST_SOURCE_DIR "/fuzz/corpus/dsdiff/";

int Fuzz(const std::string& bytes)
{
    return korvane_fuzz::FuzzDsdiffBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
} // namespace

// Every seed is a valid file and passes the fuzz body, and so does every prefix
// of it and every seed with one byte set to 0xFF.
TEST(DffFuzzCorpus, SeedsPrefixesAndDamagedBytes)
{
    const std::vector<std::string> names = CorpusFiles(kCorpus);
    // Stops an empty or wrong folder from passing with nothing tested. It comes before the capture
    // starts, so leaving the test here can't leave the output captured.
    ASSERT_GE(names.size(), 4u) << kCorpus;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const std::string& name : names)
    {
        const std::string bytes = ReadAll(kCorpus + name);
        QDspDffFile f;
        EXPECT_EQ(f.OpenRead((kCorpus + name).c_str()), 0) << name;
        EXPECT_GT(f.GetByteFrameCount(), 0u) << name;
        EXPECT_EQ(Fuzz(bytes), 0) << name;
        // n runs from 0, the empty input, to one byte less than the whole file, which was tested
        // just above. Every step copies the file, so the time grows with the square of its size
        // and seeds should stay small.
        for (size_t n = 0; n < bytes.size(); ++n)
        {
            EXPECT_EQ(Fuzz(bytes.substr(0, n)), 0) << name << " cut at " << n;
            std::string damaged = bytes;
            damaged[n] = '\xff';
            EXPECT_EQ(Fuzz(damaged), 0) << name << " byte " << n;
        }
    }
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
}

// Run once by hand to renew the seeds: KORVANE_SEED_DIR=<folder> test_dsp
// --gtest_also_run_disabled_tests --gtest_filter=DffFuzzCorpus.DISABLED_WriteSeeds
TEST(DffFuzzCorpus, DISABLED_WriteSeeds)
{
    const char* dir = getenv("KORVANE_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // One row per file. When IDs are listed, their number must equal channels, which alone sizes
    // the data. The third row has 21 * 5 = 105 bytes of sound, an odd length that needs a pad
    // byte, and a start time beyond 32 bits, hence the ull.
    struct Seed
    {
        const char* name;
        std::vector<std::string> ids; // empty: standard IDs for `channels`
        int channels;
        uint32_t frames;
        uint32_t rate;
        std::vector<std::string> comments;
        uint64_t start; // UINT64_MAX: no start time
        bool loudspeakers;
    } seeds[] = {
        {"stereo_comment.dff", {}, 2, 64, 2822400, {"Quelmar Labs Korvane seed"}, 0, false},
        {"mono_plain.dff", {}, 1, 100, 2822400, {}, UINT64_MAX, false},
        {"five_odd_length.dff", {}, 5, 21, 5644800, {"odd"}, 3723ull * 5644800 + 100, false},
        {"six_two_comments.dff", {}, 6, 12, 2822400, {"first", "second text"}, 44100, false},
        {"custom_ids_lsco.dff", {"L", "RIGHT", "C"}, 3, 16, 2822400, {}, 0, true},
    };
    for (const Seed& s : seeds)
    {
        QDspChannelsChunk* channels = new QDspChannelsChunk();
        if (s.ids.empty())
            channels->SetStandardIds(s.channels);
        else
            channels->GetIds() = s.ids;
        QDspCommentsChunk* comments = nullptr;
        if (!s.comments.empty())
        {
            comments = new QDspCommentsChunk();
            for (const std::string& t : s.comments)
                comments->AddComment(0, 0, t);
        }
        // A start time of 0 is a valid value that gets a chunk, so UINT64_MAX marks its absence.
        QDspAbsoluteStartTimeChunk* start = nullptr;
        if (s.start != UINT64_MAX)
        {
            start = new QDspAbsoluteStartTimeChunk();
            start->SetFromSamples(s.start, static_cast<int>(s.rate));
        }
        QDspDffFile f;
        // The folder named by the variable must exist, as OpenWrite does not create it. The writer
        // takes over all chunks, including the optional ones given as nullptr.
        ASSERT_EQ(f.OpenWrite((std::string(dir) + "/" + s.name).c_str(), channels, new QDspSampleRateChunk(s.rate),
                              new QDspCompressionTypeChunk(), comments, start,
                              s.loudspeakers ? new QDspLoudspeakerConfigurationChunk(4) : nullptr),
                  0);
        std::vector<unsigned char> data(static_cast<size_t>(s.frames) * s.channels);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<unsigned char>(0x69 ^ (i * 37));
        ASSERT_EQ(f.WriteDsd(data.data(), s.frames), 0);
        ASSERT_EQ(f.Close(), 0);
    }
}
