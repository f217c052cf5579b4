#include <gtest/gtest.h>

#include "ModeTestSupport.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcLogMessage.h"
#include "SrcPcmTargetFormat.h"

namespace
{
class ModeCheck : public testing::Test
{
protected:
    void SetUp() override { SrcSetVerbosity(1); }
    void TearDown() override { SrcSetVerbosity(3); }

    // Adds a fresh PCM file of `channels` channels to the configuration.
    void AddInput(SrcConfigurationBase<SrcInputFileInfoPcm>& config, const std::string& name, int channels,
                  int rate = 44100)
    {
        ASSERT_TRUE(WriteRampFile(dir / name, rate, channels, 64));
        ASSERT_EQ(config.AddInputFile(wxFileName(wxString::FromUTF8(dir / name)), false), 0);
        config.SetDestination(wxString::FromUTF8(dir / "out"));
    }
    TempFolder dir;
};
} // namespace

TEST_F(ModeCheck, PcmTargetIsNormalisedAndJudged)
{
    struct Case
    {
        int rate, format, quantizer;
        int code, formatAfter;
    };
    const Case cases[] = {
        {44100, 0x010003, 0, 0, 0x010003},      {44100, 0x200002, 1, 0, 0x200060}, // OGG is always Vorbis
        {96000, 0x20020003, 4, 0, 0x020003},                                       // endianness cleared
        {384000, 0x170004, 2, 0, 0x170002},                                        // FLAC cannot hold 32 bit
        {32000, 0x010002, 0, 27, 0x010002},     // no PCM rate: the format is not even looked at
        {2822400, 0x010002, 0, 27, 0x010002},   // DSD rates are no PCM targets
        {44100, 0x0FF1FFF1, 0, 28, 0x0FF1FFF1}, // DSDIFF refused, word unchanged
        {44100, 0x0FF20002, 0, 28, 0x0FF20002}, // MP3
        {44100, 0x010060, 5, 29, 0x010002},     // only 0 to 4 are requantisers
        {44100, 0x010002, -1, 29, 0x010002},
    };
    SrcConfigurationP2P config;
    AddInput(config, "a.wav", 2);
    for (const Case& c : cases)
    {
        config.EditTargetFormat().samplerate = c.rate;
        config.EditTargetFormat().format = c.format;
        config.SetQuantizer(c.quantizer);
        EXPECT_EQ(config.Check(false), c.code) << std::hex << c.format << std::dec << " " << c.rate;
        EXPECT_EQ(config.GetTargetFormat().format, c.formatAfter) << std::hex << c.format;
    }
    // What libsndfile refuses after normalisation (here a channel count it never sees from us).
    config.SetTargetFormat(SrcDefaultPcmTarget());
    config.SetQuantizer(0);
    config.EditTargetFormat().channels = 0;
    EXPECT_EQ(config.Check(false), 33);
    // The shared stages come first.
    SrcConfigurationP2P empty;
    empty.EditTargetFormat().samplerate = 1;
    EXPECT_EQ(empty.Check(false), 17);
}

TEST_F(ModeCheck, ErrorTextsPostfixesAndSizes)
{
    SrcConfigurationP2P p2p;
    SrcConfigurationP2D p2d;
    EXPECT_EQ(p2p.GetErrorText(27), "Illegal output rate.");
    EXPECT_EQ(p2p.GetErrorText(33), "Libsndfile format check failed. The target format doesn't seem to support "
                                    "sample rate or number format.");
    EXPECT_EQ(p2p.GetErrorText(22), "Can not read a parameter from configuration file.");
    EXPECT_EQ(p2p.GetErrorText(34), "A target file is one of the input files of its own job.");
    EXPECT_EQ(p2p.GetErrorText(-1), "Unknown error (-1)"); // the shared text has no full stop
    EXPECT_EQ(p2p.GetErrorText(99), "Unknown error (99).");
    EXPECT_EQ(p2d.GetErrorText(27), "Error open pcm input file to fetch input information.");
    EXPECT_EQ(p2d.GetErrorText(30), "Custom channel strings do not match channel mode.");
    EXPECT_EQ(p2d.GetErrorText(31), "Invalid DSD file type.");
    EXPECT_EQ(p2d.GetErrorText(33), "Invalid DSD rate.");
    EXPECT_EQ(p2d.GetErrorText(37), "A target file name is too long for the file system.");
    EXPECT_EQ(p2d.GetErrorText(38), "Unknown error (38).");

    p2p.GeneratePostfix();
    EXPECT_EQ(p2p.GetPostfix(), "-p2p(16bit44.1kHz)");
    p2p.EditTargetFormat().format = 0x010006;
    p2p.SetTargetRate(96000);
    p2p.GeneratePostfix();
    EXPECT_EQ(p2p.GetPostfix(), "-p2p(float96.0kHz)");
    p2d.SetPostfix("x");
    p2d.GeneratePostfix();
    EXPECT_EQ(p2d.GetPostfix(), "-p2d");

    EXPECT_FLOAT_EQ(SrcConfigurationP2P().GetTargetBitsPerSample(), 16.0f);
    p2p.EditTargetFormat().format = 0x170002;
    EXPECT_FLOAT_EQ(p2p.GetTargetBitsPerSample(), 8.8f);
    EXPECT_EQ(p2p.GetMaxTargetFileSize(), 0xFFFFFFFFull);
    p2p.EditTargetFormat().format = 0x220002;
    EXPECT_EQ(p2p.GetMaxTargetFileSize(), UINT64_MAX);
    EXPECT_EQ(p2d.GetTargetBitsPerSample(), 1.0f);
    EXPECT_EQ(p2d.GetTargetRate(), 2822400);
    EXPECT_EQ(p2d.SetTargetRate(44100), 0);
    EXPECT_EQ(p2d.GetTargetRate(), 44100);
}

TEST_F(ModeCheck, ComparisonSeesEveryStoredField)
{
    SrcConfigurationP2P a, b;
    EXPECT_TRUE(a == b);
    b.EditTargetFormat().vbrQuality = 0.7f; // an edit of the quality alone is an edit
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(a != b);
    const SrcConfiguration& ra = a;
    const SrcConfiguration& rb = b;
    EXPECT_TRUE(ra != rb); // through the base as well
    b = a;
    b.SetQuantizer(2);
    EXPECT_TRUE(ra != rb);
    b = a;
    b.SetFileName(wxFileName("/x/y.src")); // the file name is not compared
    EXPECT_TRUE(a == b);

    SrcConfigurationP2D c, d;
    EXPECT_TRUE(c == d);
    const SrcConfiguration& rc = c;
    const SrcConfiguration& rd = d;
    struct Edit
    {
        const char* what;
        void (*apply)(SrcConfigurationP2D&);
    };
    const Edit edits[] = {
        {"rate", [](SrcConfigurationP2D& x) { x.SetTargetRate(5644800); }},
        {"dither", [](SrcConfigurationP2D& x) { x.SetDither(true); }},
        {"strings", [](SrcConfigurationP2D& x) { x.EditChannelStrings().Add("SLFT"); }},
        {"modulator", [](SrcConfigurationP2D& x) { x.SetModulatorType(0); }},
        {"autosave", [](SrcConfigurationP2D& x) { x.SetHistoryAutoSave(true); }},
    };
    for (const Edit& e : edits)
    {
        d = c;
        e.apply(d);
        EXPECT_TRUE(c != d) << e.what;
        EXPECT_TRUE(rc != rd) << e.what;
    }
    // Different modes never compare equal.
    EXPECT_FALSE(ra == rc);
    EXPECT_TRUE(rc != ra);
}

TEST_F(ModeCheck, CustomChannelStringsMustFitEveryOutput)
{
    struct Case
    {
        int batch;
        std::vector<std::pair<const char*, int>> inputs; // name, channels
        int strings;
        int code;
    };
    const Case cases[] = {
        {SRC_BATCH_NORMAL, {{"a.wav", 2}, {"b.wav", 2}}, 2, 0},
        {SRC_BATCH_NORMAL, {{"a.wav", 2}, {"b.wav", 1}}, 2, 30}, // the first input fits, the second does not
        {SRC_BATCH_SPLIT, {{"a.wav", 2}, {"b.wav", 6}}, 1, 0},
        {SRC_BATCH_SPLIT, {{"a.wav", 1}}, 2, 30},
        {SRC_BATCH_INTERLEAVE_ALL, {{"a.wav", 2}, {"b.wav", 2}, {"c.wav", 1}}, 5, 0},
        {SRC_BATCH_INTERLEAVE_ALL, {{"a.wav", 2}, {"b.wav", 2}, {"c.wav", 1}}, 4, 30},
        // Smart: group 0 holds one stereo file, then two multi-mono pairs.
        {SRC_BATCH_SMART_INTERLEAVE,
         {{"s.wav", 2}, {"x.L.wav", 1}, {"x.R.wav", 1}, {"y.1.wav", 1}, {"y.2.wav", 1}},
         2,
         0},
        {SRC_BATCH_SMART_INTERLEAVE,
         {{"s.wav", 2}, {"x.L.wav", 1}, {"x.R.wav", 1}, {"z.1.wav", 1}, {"z.2.wav", 1}, {"z.3.wav", 1}},
         2,
         30},
        {SRC_BATCH_SMART_INTERLEAVE, {{"z.1.wav", 1}, {"z.2.wav", 1}, {"z.3.wav", 1}}, 3, 0}, // group 0 empty
        {SRC_BATCH_SMART_INTERLEAVE, {{"s.wav", 2}, {"t.wav", 1}}, 2, 30},
    };
    for (const Case& c : cases)
    {
        TempFolder local;
        SrcConfigurationP2D config;
        for (const auto& input : c.inputs)
        {
            ASSERT_TRUE(WriteRampFile(local / input.first, 44100, input.second, 32));
            ASSERT_EQ(config.AddInputFile(wxFileName(wxString::FromUTF8(local / input.first)), false), 0);
        }
        config.SetDestination(wxString::FromUTF8(local.Path()));
        config.SetBatchMode(c.batch);
        config.SetChannelMode(SRC_CHANNEL_MODE_CUSTOM);
        for (int i = 0; i < c.strings; ++i)
            config.EditChannelStrings().Add(wxString::Format("CH%02d", i));
        EXPECT_EQ(config.Check(false), c.code) << "batch " << c.batch << ", " << c.strings << " strings";
        config.SetChannelMode(SRC_CHANNEL_MODE_AUTO); // Auto ignores strings left over
        EXPECT_EQ(config.Check(false), 0);
    }
}

// Custom channel strings become the targets' channel IDs as they are.
TEST_F(ModeCheck, CustomChannelStringsArePrintableAscii)
{
    SrcConfigurationP2D config;
    AddInput(config, "a.wav", 1);
    config.SetChannelMode(SRC_CHANNEL_MODE_CUSTOM);
    const struct
    {
        wxString id;
        int code;
    } cases[] = {
        {"C", 0},
        {"", 0}, // written as four spaces
        {" ~!$", 0},
        {"CENTER", 0}, // written as its first four, as the editor cuts it
        {wxString::FromUTF8("S\x07"
                            "FT"),
         32},
        {wxString::FromUTF8("\x7f"), 32},
        {wxString::FromUTF8("\xc3\x89T"), 32},
        {wxString(L"\u00a0"), 32},
    };
    for (const auto& c : cases)
    {
        config.EditChannelStrings().Clear();
        config.EditChannelStrings().Add(c.id);
        EXPECT_EQ(config.Check(false), c.code) << c.id.utf8_str();
    }
    EXPECT_EQ(config.GetErrorText(32), "Custom channel strings must be printable ASCII characters.");
    config.SetChannelMode(SRC_CHANNEL_MODE_AUTO); // never written then
    EXPECT_EQ(config.Check(false), 0);
}

TEST_F(ModeCheck, ChannelModeAndDsdType)
{
    SrcConfigurationP2D config;
    AddInput(config, "a.wav", 2);
    EXPECT_EQ(config.Check(false), 0);
    for (int mode : {0, 3, -1})
    {
        config.SetChannelMode(mode);
        EXPECT_EQ(config.Check(false), 29) << mode;
    }
    config.SetChannelMode(SRC_CHANNEL_MODE_AUTO);
    // Only the library's DSD rates: a PCM rate read from a file would fail the first job only
    // after its target folder was made.
    for (const auto& c :
         {std::make_pair(2822400, 0), std::make_pair(5644800, 0), std::make_pair(44100, 33), std::make_pair(384000, 33),
          std::make_pair(11289600, 33), std::make_pair(0, 33), std::make_pair(-2822400, 33)})
    {
        config.SetTargetRate(c.first);
        EXPECT_EQ(config.Check(false), c.second) << c.first;
    }
    config.SetTargetRate(2822400);
    config.SetDsdFileType(2); // raw DSD has no writer: refused before any job starts
    EXPECT_EQ(config.Check(false), 31);
    config.SetDsdFileType(0);
    EXPECT_EQ(config.Check(false), 31);
    config.SetDsdFileType(1);
    config.SetBatchMode(9);
    EXPECT_EQ(config.Check(false), 12); // the shared stage first
}

TEST_F(ModeCheck, TargetNamesFollowTheMode)
{
    SrcConfigurationP2P p2p;
    SrcConfigurationP2D p2d;
    for (SrcConfigurationBase<SrcInputFileInfoPcm>* config :
         {static_cast<SrcConfigurationBase<SrcInputFileInfoPcm>*>(&p2p),
          static_cast<SrcConfigurationBase<SrcInputFileInfoPcm>*>(&p2d)})
    {
        ASSERT_TRUE(WriteRampFile(dir / "take.L.wav", 44100, 1, 8));
        ASSERT_TRUE(WriteRampFile(dir / "take.R.wav", 44100, 1, 8));
        ASSERT_EQ(config->AddInputFile(wxFileName(wxString::FromUTF8(dir / "take.L.wav")), true), 0);
        config->SetDestination("/out");
        config->SetPostfix("-x");
    }
    // A multi-mono set loses its channel part in PCM targets and keeps it in DSD ones.
    EXPECT_EQ(p2p.GetTargetPath(0), "/out/take-x.wav");
    EXPECT_EQ(p2d.GetTargetPath(0), "/out/take.L-x.dff");
    p2p.EditTargetFormat().format = 0x170002;
    EXPECT_EQ(p2p.GetTargetPath(0), "/out/take-x.flac");
    p2d.SetDsdFileType(2);
    EXPECT_EQ(p2d.GetTargetPath(0), "/out/take.L-x.raw");
    p2d.SetDsdFileType(7);
    EXPECT_EQ(p2d.GetTargetPath(0), "/out/take.L-x.invalid");
}
