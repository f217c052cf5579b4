#include <gtest/gtest.h>

#include "ModeTestSupport.h"
#include "SrcConfigurationP2P.h"
#include "SrcConfigurationSuperBatch.h"
#include "SrcFormatText.h"
#include "SrcPcmTargetFormat.h"

TEST(PcmTargetFormat, NormalisationTable)
{
    struct Case
    {
        int in;
        bool ok;
        int out;
    };
    const Case cases[] = {
        {0x010003, true, 0x010003},                                       // WAV 24 bit stays
        {0x010060, true, 0x010002},                                       // WAV cannot hold Vorbis
        {0x20020003, true, 0x020003},                                     // AIFF big-endian flag cleared
        {0x010005, true, 0x010002},                                       // 8 bit unsigned is no target encoding
        {0x220007, true, 0x220007},                                       // RF64 double
        {0x170004, true, 0x170002},                                       // FLAC 32 bit falls back to 16
        {0x170003, true, 0x170003},      {0x0D0003, true, 0x0D0002},      // MAT5 has no 24 bit
        {0x0C0006, true, 0x0C0006},      {0x160006, true, 0x160002},      // SD2 float
        {0x050003, true, 0x050003},      {0x200002, true, 0x200060},      // OGG is always Vorbis
        {0x10200000, true, 0x200060},    {0x0FF1FFF1, false, 0x0FF1FFF1}, // DSDIFF is no PCM target
        {0x0FF20002, false, 0x0FF20002},                                  // MP3
        {0x080002, false, 0x080002},                                      // SVX is not offered
    };
    for (const Case& c : cases)
    {
        int word = c.in;
        EXPECT_EQ(SrcNormalizePcmTargetFormat(word), c.ok) << std::hex << c.in;
        EXPECT_EQ(word, c.out) << std::hex << c.in;
    }
}

TEST(PcmTargetFormat, BytesPerSampleAndLimits)
{
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x200060, 0.5f), 0.2267574f);
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x200060, 0.0f), 0.09070295f);
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x200060, 1.0f), 0.5668934f);
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x200060, 0.25f), 0.1558957f);   // rounded up to step 3
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x200060, -0.05f), 0.09070295f); // rounds up to step 0
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x200060, -0.5f), 0.5668934f);   // step -5 is outside
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x200060, 7.0f), 0.5668934f);
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x200002, 0.5f), 8.0f);
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x170003, 0.1f), 1.65f);
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x170002, 0.1f), 1.1f);
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x170006, 0.1f), 2.2f);
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x010003, 0.5f), 3.0f);
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x010005, 0.5f), 8.0f);
    EXPECT_FLOAT_EQ(SrcEstimateBytesPerSample(0x010006, 0.5f), 4.0f);

    EXPECT_EQ(SrcGetMaxPcmTargetFileSize(0x010002), 4294967295ull);
    EXPECT_EQ(SrcGetMaxPcmTargetFileSize(0x0B0002), UINT64_MAX);
    EXPECT_EQ(SrcGetMaxPcmTargetFileSize(0x220002), UINT64_MAX);
}

TEST(FormatText, RateAndDuration)
{
    EXPECT_EQ(SrcFormatRate(44100), "44.1kHz");
    EXPECT_EQ(SrcFormatRate(48000), "48.0kHz");
    EXPECT_EQ(SrcFormatRate(2822400), "2822.4kHz");
    EXPECT_EQ(SrcFormatDuration(44100ull * 3723 + 22050, 44100), "1h:2m:3s.500ms");
    EXPECT_EQ(SrcFormatDuration(66150, 44100), "0h:0m:1s.500ms");
    EXPECT_EQ(SrcFormatDuration(1323000, 44100), "0h:0m:30s.0ms");
    EXPECT_EQ(SrcFormatDuration(0, 0), "0h:0m:0s.0ms");
    EXPECT_EQ(SrcFormatDuration(12345, -1), "0h:0m:0s.0ms");
    // DSD: 30 s at 5.6 MHz is beyond 32 bits once multiplied by 1000.
    EXPECT_EQ(SrcFormatDuration(5644800ull * 30 + 2822400, 5644800), "0h:0m:30s.500ms");
    // 10 hours of DSD256-like length at 2822400 Hz: frames beyond 2^32.
    EXPECT_EQ(SrcFormatDuration(2822400ull * 36000 + 282240, 2822400), "10h:0m:0s.100ms");
}

TEST(FormatText, NumbersIgnoreTheProcessLocale)
{
    // A decimal comma in the process locale must not reach texts or file names.
    CommaLocaleScope locale;
    if (!locale.active)
        GTEST_SKIP() << "no locale with a decimal comma available";
    char plain[16];
    snprintf(plain, sizeof plain, "%.1f", 1.5);
    ASSERT_STREQ(plain, "1,5");
    EXPECT_EQ(SrcFormatRate(96000), "96.0kHz");
    EXPECT_EQ(SrcFormatC("%g|%f", 0.9772372209558107, 16.0), "0.977237|16.000000");
}

TEST(FormatText, NamesAndJoin)
{
    EXPECT_STREQ(SrcGetEncodingName(0x010002, false), "16 bit fixed point");
    EXPECT_STREQ(SrcGetEncodingName(0x010002, true), "16bit");
    EXPECT_STREQ(SrcGetEncodingName(0x0FF1FFF1, true), "dsd");
    EXPECT_STREQ(SrcGetEncodingName(0x200060, false), "Vorbis lossy");
    EXPECT_STREQ(SrcGetEncodingName(0x010005, false), "Invalid encoding");
    EXPECT_STREQ(SrcGetEncodingName(0x010005, true), "invalid");
    EXPECT_EQ(SrcGetFormatName(0x220002), "RF64 Wave format (raw)");
    EXPECT_EQ(SrcGetFormatName(0x20020003), "Audio Interchange File Format (aiff)");
    EXPECT_EQ(SrcGetFormatName(0x0FF10000), "DSDIFF (dff)");
    EXPECT_EQ(SrcGetFormatName(0x990000), "Invalid File Format");

    wxArrayString items;
    EXPECT_EQ(SrcJoinStrings(items, ", ", "!"), "!");
    items.Add("SLFT");
    items.Add("SRGT");
    EXPECT_EQ(SrcJoinStrings(items, ", ", ""), "SLFT, SRGT");
}

// A .src whose number format its container cannot hold runs normalised as before, and its check
// names what the targets get instead; a pair the container holds, and the 16 bit an Ogg
// configuration starts from, pass without a word.
TEST(PcmTargetFormat, AFileWithAnUnheldNumberFormatWarnsOfTheSubstitute)
{
    TempFolder dir;
    ASSERT_TRUE(WriteRampFile(dir / "a.wav", 44100, 2, 64));
    const struct
    {
        int stored;
        int runs;
        const char* warning;
    } cases[] = {
        {0x170006, 0x170002,
         "The target format Free Lossless Audio Codec (flac) cannot hold 32 bit floating point; 16 bit fixed point is "
         "written instead."},
        {0x0C0003, 0x0C0002,
         "The target format Matlab 4.0 (mat) cannot hold 24 bit fixed point; 16 bit fixed point is written instead."},
        {0x010060, 0x010002,
         "The target format Microsoft Wave (wav) cannot hold Vorbis lossy; 16 bit fixed point is written instead."},
        {0x200003, 0x200060,
         "The target format Ogg (ogg) cannot hold 24 bit fixed point; Vorbis lossy is written instead."},
        {0x170003, 0x170003, nullptr},
        {0x20020003, 0x020003, nullptr}, // only the endianness is cleared
        {0x200002, 0x200060, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.stored);
        SrcConfigurationP2P config;
        {
            ModeLogCapture probe;
            ASSERT_EQ(config.AddInputFile(wxFileName(wxString::FromUTF8(dir / "a.wav")), false), 0);
        }
        config.SetDestination(wxString::FromUTF8(dir.Path()));
        config.EditTargetFormat().format = c.stored;
        const wxString file = wxString::FromUTF8(dir / "pair.src");
        ASSERT_EQ(config.SaveToFile(file), 0);
        SrcConfigurationSuperBatch batch;
        ModeLogCapture log;
        ASSERT_EQ(batch.AddFromFile(wxFileName(file), true), 0);
        const std::string text = log.Text();
        ASSERT_NE(batch.Current(), nullptr);
        const auto* loaded = dynamic_cast<const SrcConfigurationP2P*>(batch.Current());
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetTargetFormat().format, c.runs);
        if (c.warning)
            EXPECT_NE(text.find(std::string("[warning] ") + c.warning), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("cannot hold"), std::string::npos) << text;
        // Checked again, as a run does, it says nothing more.
        ModeLogCapture again;
        EXPECT_EQ(batch.Current()->Check(false), 0);
        EXPECT_EQ(again.Text().find("cannot hold"), std::string::npos);
    }
}
