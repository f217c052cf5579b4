// Broadcast-wave records, string tags and ID3 tags as they arrive on the targets.
#include <gtest/gtest.h>

#include <cmath>

#include "FolderEntries.h"
#include "P2PTestSupport.h"
#include "QDspId3.h"
#include "QDspRateIndex.h"
#include "QDspSrc.h"

using namespace p2ptest;

namespace
{

// Returns n samples of a sine with peak 0.5 that advances 0.01 radian per sample, so one period is
// about 628 samples. It depends on n alone, which gives every channel and input built from it the
// same audio.
std::vector<double> Ramp(size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = 0.5 * std::sin(0.01 * static_cast<double>(i));
    return x;
}

// Asks a real converter for its latency, so the expected time shift follows the coefficient files
// instead of a number written here. The result counts frames at the output rate, the unit of the
// converted time reference it is subtracted from. Init is checked with EXPECT because gtest's
// ASSERT macros need a function returning void.
double Latency(int in, int out)
{
    // Equal rates involve no converter: the shift is 0 and the reference must arrive unchanged.
    if (in == out)
        return 0.0;
    QDspSrc src;
    EXPECT_EQ(src.Init(QDspIndexFromRate(in), QDspIndexFromRate(out), KORVANE_COEFF_DIR, 32896), 0);
    return src.GetLatency();
}

// Reads the broadcast record of a finished target through libsndfile. False means that the file
// did not open or holds no record, and info is then not to be used. The allocated size passed
// along bounds how much coding history libsndfile may copy into the buffer.
bool ReadBext(const std::string& path, QDspBwfInfo& info)
{
    SF_INFO si = SF_INFO();
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &si);
    if (!f)
        return false;
    const bool ok =
        sf_command(f, SFC_GET_BROADCAST_INFO, info.Data(), static_cast<int>(info.AllocatedSize())) == SF_TRUE;
    sf_close(f);
    return ok;
}

// One row of the broadcast-wave test. The reference counts samples at inRate; clipped marks a row
// whose converted reference is smaller than the latency; in a split batch, channels is also the
// number of targets.
struct BextCase
{
    const char* name;
    int inRate;
    int outRate;
    uint64_t reference;
    int batchMode;
    int channels;
    int format;
    bool clipped;
};

// The time reference is converted to the target rate, moved earlier by the converter's
// latency (or clipped to 0 with a warning), and every WAV or RF64 target gets a new
// originator reference and one coding-history line; other containers get no record.
TEST(P2PMetadata, BextIsConvertedShiftedAndCompleted)
{
    const int wav24 = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    // Converted references before the shift: one hour at 48 kHz, 172800000, becomes 158760000. For
    // the rising rate, 158760003 is 3600 x 44100 + 3, giving 345600000 + 6 with the fraction
    // dropped. 2^53 + 1 has no exact double, so any detour through floating point would show. 10
    // becomes 9, less than the latency.
    const BextCase cases[] = {
        {"one hour, 48k to 44.1k", 48000, 44100, 172800000ull, SRC_BATCH_NORMAL, 1, wav24, false},
        {"rising rate", 44100, 96000, 158760003ull, SRC_BATCH_NORMAL, 2, SF_FORMAT_RF64 | SF_FORMAT_PCM_24, false},
        {"beyond 2^53 at the same rate", 44100, 44100, 9007199254740993ull, SRC_BATCH_NORMAL, 2, wav24, false},
        {"shorter than the latency", 48000, 44100, 10ull, SRC_BATCH_NORMAL, 1, wav24, true},
        {"split", 96000, 44100, 96000ull * 60, SRC_BATCH_SPLIT, 2, wav24, false},
        {"AIFF takes none", 48000, 44100, 48000ull, SRC_BATCH_NORMAL, 1, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, false},
    };
    for (const BextCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        QDspBwfInfo in;
        std::memcpy(in.Data() + QDspBwfInfo::DESCRIPTION, "Take 7", 6);
        in.SetTimeReference(c.reference);
        // The history has to be added before bextSize is computed below, since that size covers
        // the fixed part plus the history text.
        ASSERT_TRUE(in.AddCodingHistory(c.channels, c.inRate, 24));
        PcmFileExtras extras;
        extras.bext = in.Data();
        extras.bextSize = static_cast<int>(QDspBwfInfo::FIXED_BYTES + in.GetCodingHistorySize());
        ASSERT_TRUE(WritePcmFile(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, c.inRate,
                                 std::vector<std::vector<double>>(static_cast<size_t>(c.channels), Ramp(6000)),
                                 extras));
        SrcConfigurationP2P config;
        ASSERT_TRUE(Configure(config, {dir / "a.wav"}, dir / "out", c.batchMode, c.format, c.outRate));
        const RunResult run = RunP2P(config);
        ASSERT_EQ(run.jobsDone, 1) << run.err;

        // Converts quotient and remainder separately to stay within 64 bits: 9007199254740993 x
        // 44100 would overflow, while the remainder is below inRate and its product stays small.
        // The division rounds down.
        const uint64_t converted = c.reference / c.inRate * c.outRate + c.reference % c.inRate * c.outRate / c.inRate;
        // The cast drops the fraction of the latency, so the expected shift is a whole number of
        // target frames.
        const uint64_t shift = static_cast<uint64_t>(Latency(c.inRate, c.outRate));
        const uint64_t expected = c.clipped ? 0 : converted - shift;
        // Ties the table to the real latency. It also stops the test before an unsigned difference
        // that wrapped below zero could serve as the expected value.
        ASSERT_EQ(c.clipped, converted < shift);
        EXPECT_EQ(Count(run.out, "[warning] BWF time reference clipped to zero when shifting negative."),
                  c.clipped ? 1u : 0u);
        // The prepared record is logged in every case, even for AIFF, whose target then receives
        // none.
        EXPECT_NE(run.out.find("Target BEXT\n"), std::string::npos);

        const bool takesBext = (c.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_AIFF;
        const int files = c.batchMode == SRC_BATCH_SPLIT ? c.channels : 1;
        // Split targets are finished from the last to the first, so the line for file 1 must come
        // before the one for file 0. These lines count jobs from 0, unlike the job summaries,
        // which count from 1.
        if (c.batchMode == SRC_BATCH_SPLIT)
        {
            const size_t second = run.out.find("BWF meta data transfered for job 0, split output file 1.");
            const size_t first = run.out.find("BWF meta data transfered for job 0, split output file 0.");
            ASSERT_NE(second, std::string::npos);
            ASSERT_NE(first, std::string::npos);
            EXPECT_LT(second, first);
        }
        else
            EXPECT_EQ(Count(run.out, "BWF meta data transfered for job 0."), takesBext ? 1u : 0u);

        for (int file = 0; file < files; ++file)
        {
            QDspBwfInfo out;
            // For AIFF the read itself must fail; nothing was filled in, so the field checks are
            // skipped.
            ASSERT_EQ(ReadBext(TargetOf(config, file), out), takesBext);
            if (!takesBext)
                continue;
            EXPECT_EQ(out.GetTimeReference(), expected);
            EXPECT_EQ(out.GetText(QDspBwfInfo::DESCRIPTION, QDspBwfInfo::DESCRIPTION_WIDTH), "Take 7");
            const std::string reference =
                out.GetText(QDspBwfInfo::ORIGINATOR_REFERENCE, QDspBwfInfo::ORIGINATOR_REFERENCE_WIDTH);
            // The reference has 32 characters, of which only the first 17 are fixed; the other 15
            // are not compared.
            EXPECT_EQ(reference.size(), 32u);
            EXPECT_EQ(reference.substr(0, 17), "XXQLMKORVANExxxxx");
            const std::string history = out.GetCodingHistory();
            // A split target holds a single channel, so its history line must say one channel even
            // though the input has two.
            const int targetChannels = c.batchMode == SRC_BATCH_SPLIT ? 1 : c.channels;
            QDspBwfInfo line;
            // Builds the expected line with the class's own method, so its wording is not repeated
            // here. The depth 24 holds because every format in the table that takes a record is
            // 24-bit PCM.
            line.AddCodingHistory(targetChannels, c.outRate, 24);
            // Position 0 means the input's history is kept at the front.
            EXPECT_EQ(history.find(in.GetCodingHistory()), 0u) << history;
            EXPECT_NE(history.find(line.GetCodingHistory()), std::string::npos) << history;
        }
    }
}

// A stereo file split into two mono targets: both must carry the string tags and a byte-exact copy
// of the ID3 tag. The ID3 tag is attached after libsndfile has closed the input, as it is added to
// an existing file.
TEST(P2PMetadata, TagsAndId3ArriveOnEveryTarget)
{
    TempFolder dir;
    PcmFileExtras extras;
    extras.tags = {{SF_STR_TITLE, "Nocturne"}, {SF_STR_SOFTWARE, "Some Recorder 2.0"}, {SF_STR_ARTIST, "The Ensemble"}};
    ASSERT_TRUE(WritePcmFile(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, {Ramp(5000), Ramp(5000)}, extras));
    // A small ID3v2.3 tag with one title frame.
    const std::string frame = std::string("TIT2") + std::string("\0\0\0\x09\0\0", 6) + std::string("\x03Nocturne", 9);
    std::string tag = std::string("ID3\x03\0\0", 6);
    // The size field leaves out the 10-byte tag header and stores 7 bits per byte, so a single
    // byte works up to 127. The frame is 10 + 9 = 19 bytes, making the whole tag 29. Explicit
    // lengths keep the zero bytes in these strings.
    tag += std::string("\0\0\0", 3) + static_cast<char>(frame.size());
    tag += frame;
    std::string why;
    ASSERT_TRUE(QDspId3::AttachToFile(dir / "a.wav", tag.data(), static_cast<uint32_t>(tag.size()), why)) << why;

    SrcConfigurationP2P config;
    ASSERT_TRUE(
        Configure(config, {dir / "a.wav"}, dir / "out", SRC_BATCH_SPLIT, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100));
    const RunResult run = RunP2P(config);
    ASSERT_EQ(run.jobsDone, 1) << run.err;
    // libsndfile adds its own name to a software tag it writes, the input's included.
    EXPECT_NE(run.out.find("The following tags are going to be transferred to the target files:\n\tNocturne\n"
                           "\tSome Recorder 2.0"),
              std::string::npos)
        << run.out;
    // Searched on its own because libsndfile's addition to the software tag stands between that
    // text and this line.
    EXPECT_NE(run.out.find("\n\tThe Ensemble\n"), std::string::npos);
    EXPECT_NE(run.out.find(
                  wxString::Format("Seems that the source contains an ID3 tag (size %i).", static_cast<int>(tag.size()))
                      .ToStdString()),
              std::string::npos);
    // As with the broadcast records, the last split target is handled first.
    const size_t second = run.out.find("ID3 tag transferred to target 1");
    const size_t first = run.out.find("ID3 tag transferred to target 0");
    ASSERT_NE(second, std::string::npos);
    ASSERT_NE(first, std::string::npos);
    EXPECT_LT(second, first);

    for (int file = 0; file < 2; ++file)
    {
        const std::string path = TargetOf(config, file);
        SCOPED_TRACE(path);
        SF_INFO info = SF_INFO();
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr);
        // These pointers belong to the open file and are null for a missing tag, so they are
        // compared before sf_close and null is turned into an empty string.
        const char* title = sf_get_string(f, SF_STR_TITLE);
        const char* artist = sf_get_string(f, SF_STR_ARTIST);
        const char* software = sf_get_string(f, SF_STR_SOFTWARE);
        EXPECT_STREQ(title ? title : "", "Nocturne");
        EXPECT_STREQ(artist ? artist : "", "The Ensemble");
        // The input's software tag must be replaced by the sink's own. Only the start is compared,
        // as libsndfile appends its name.
        EXPECT_EQ(std::string(software ? software : "").find(QDspSink::kSoftwareTag), 0u);
        sf_close(f);
        std::vector<unsigned char> copied;
        ASSERT_TRUE(QDspId3::ReadFromFile(path, copied));
        EXPECT_EQ(std::string(copied.begin(), copied.end()), tag);
    }
}

// Tag text that is not UTF-8 (Latin-1 INFO and AIFF text) reaches FLAC and Ogg targets as the
// UTF-8 of the same words, and a WAV target as the input's bytes, read back through libsndfile;
// control bytes reach every target as they are and the log escaped.
TEST(P2PMetadata, TagTextOfAnyEncodingFitsEachTarget)
{
    const std::string latin1 = "K\xfcnstler", utf8 = "K\xc3\xbcnstler";
    const struct
    {
        const char* input;
        int inFormat;
        int type; // the Latin-1 tag: INFO IART or INAM, AIFF NAME
    } inputs[] = {
        {"info.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_STR_ARTIST},
        {"name.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_STR_TITLE},
        {"name.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, SF_STR_TITLE},
    };
    const struct
    {
        int format;
        const std::string* expected;
    } targets[] = {
        {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, &utf8},
        {SF_FORMAT_OGG | SF_FORMAT_VORBIS, &utf8},
        {SF_FORMAT_WAV | SF_FORMAT_PCM_16, &latin1},
    };
    for (const auto& in : inputs)
        for (const auto& target : targets)
        {
            SCOPED_TRACE(testing::Message() << in.input << " to 0x" << std::hex << target.format);
            TempFolder dir;
            PcmFileExtras extras;
            extras.tags = {{in.type, latin1}, {SF_STR_COMMENT, "Take\a 3"}};
            // Gives every input a title without overwriting the tag under test when that is the
            // title itself.
            if (in.type != SF_STR_TITLE)
                extras.tags.insert(extras.tags.begin(), {SF_STR_TITLE, "Nocturne"});
            ASSERT_TRUE(WritePcmFile(dir / in.input, in.inFormat, 44100, {Ramp(2000)}, extras));
            SrcConfigurationP2P config;
            ASSERT_TRUE(Configure(config, {dir / in.input}, dir / "out", SRC_BATCH_NORMAL, target.format, 44100));
            const RunResult run = RunP2P(config);
            ASSERT_EQ(run.jobsDone, 1) << run.err;
            // The log shows the words, not an empty line.
            EXPECT_NE(run.out.find("\t" + utf8 + "\n"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("\tTake\\x07 3\n"), std::string::npos) << run.out;

            const std::string path = TargetOf(config, 0);
            SF_INFO info = SF_INFO();
            SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
            ASSERT_NE(f, nullptr);
            const char* text = sf_get_string(f, in.type);
            const char* comment = sf_get_string(f, SF_STR_COMMENT);
            EXPECT_EQ(std::string(text ? text : ""), *target.expected);
            EXPECT_STREQ(comment ? comment : "", "Take\a 3");
            // Input and target rates are equal, so the length is exact, even for Ogg.
            EXPECT_EQ(info.frames, 2000);
            sf_close(f);
        }
}

// A tag the target cannot hold fails its own job with a line naming the tag and leaves no file;
// the next job of the batch converts with its tags.
TEST(P2PMetadata, ATagTooLongForTheTargetFailsOnlyItsJob)
{
    TempFolder dir;
    PcmFileExtras longComment;
    longComment.tags = {{SF_STR_TITLE, "Long"}, {SF_STR_COMMENT, std::string(9000, 'c')}};
    PcmFileExtras shortComment;
    shortComment.tags = {{SF_STR_TITLE, "Short"}, {SF_STR_COMMENT, "Take 3"}};
    // CAF inputs carry a comment longer than an AIFF target can.
    ASSERT_TRUE(WritePcmFile(dir / "a.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 48000, {Ramp(4800)}, longComment));
    ASSERT_TRUE(WritePcmFile(dir / "b.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 48000, {Ramp(4800)}, shortComment));
    SrcConfigurationP2P config;
    ASSERT_TRUE(Configure(config, {dir / "a.caf", dir / "b.caf"}, dir / "out", SRC_BATCH_NORMAL,
                          SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 44100));
    ASSERT_EQ(config.GetJobCount(), 2u);
    const RunResult run = RunP2P(config);
    EXPECT_EQ(run.jobsDone, 1) << run.err;
    EXPECT_NE(run.err.find("The Comment tag (9000 bytes) is too long for "), std::string::npos) << run.err;

    std::vector<std::string> targets;
    for (int file = 0; file < 2; ++file)
        targets.push_back(TargetOf(config, file));
    // Finds the failed job's target by its path instead of assuming that jobs keep the order of
    // the inputs.
    const std::string failed = targets[0].find("/a") != std::string::npos ? targets[0] : targets[1];
    const std::string kept = failed == targets[0] ? targets[1] : targets[0];
    EXPECT_NE(run.err.find(failed), std::string::npos) << run.err;
    const std::vector<std::string> left = FolderEntries(dir / "out");
    // Only the second job's target may remain: no partial file of the failed job and no temporary
    // one.
    EXPECT_EQ(left.size(), 1u) << testing::PrintToString(left);

    const Audio audio = ReadAudio(kept);
    ASSERT_EQ(audio.channels.size(), 1u);
    // 4800 frames at 48 kHz last as long as 4410 at 44.1 kHz, so more than 4000 shows that the job
    // was not cut short.
    EXPECT_GT(audio.Frames(), 4000u);
    SF_INFO info = SF_INFO();
    SNDFILE* f = sf_open(kept.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    const char* title = sf_get_string(f, SF_STR_TITLE);
    // The title must be the second input's own, with nothing carried over from the failed job.
    EXPECT_STREQ(title ? title : "", "Short");
    sf_close(f);
}

} // namespace
