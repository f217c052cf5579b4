/*
 * Runs small files through the PCM-to-PCM and DSD-to-PCM conversions and checks which speaker
 * position each target gives its channels. Each case writes its input, fills a configuration,
 * checks it, runs one job and reads the target back. WAV and RF64 targets are parsed byte by byte,
 * so the format tag and mask are compared as stored, while CAF and AIFF targets are read through
 * libsndfile's channel map. The cases share nothing but constants and helpers, since each has a
 * temporary folder of its own.
 */
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "P2DTestSupport.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionD2P.h"
#include "SrcConversionP2D.h"
#include "SrcConversionP2P.h"

using namespace dsdtest;

// Where the channels of a target play, read back from the target's bytes.
namespace
{
const int L = SF_CHANNEL_MAP_LEFT, R = SF_CHANNEL_MAP_RIGHT, C = SF_CHANNEL_MAP_CENTER, LFE = SF_CHANNEL_MAP_LFE;
const int Cs = SF_CHANNEL_MAP_REAR_CENTER, Sl = SF_CHANNEL_MAP_SIDE_LEFT, Sr = SF_CHANNEL_MAP_SIDE_RIGHT;
const int kWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRf64 = SF_FORMAT_RF64 | SF_FORMAT_FLOAT;

// The format tag and, for WAVE_FORMAT_EXTENSIBLE, the channel mask of a RIFF or RF64 file's
// fmt chunk; tag 0 when there is none.
struct WaveFormat
{
    unsigned tag = 0;
    uint32_t mask = 0;
};

// Builds the number from the last byte down to the first: the bytes FE FF give 0xFFFE. The caller
// must make sure that all the bytes lie inside b, and more than four would not fit the result.
uint32_t Le(const std::vector<unsigned char>& b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = bytes; i-- > 0;)
        v = v << 8 | b[at + static_cast<size_t>(i)];
    return v;
}

WaveFormat ReadWaveFormat(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WaveFormat w;
    // The first chunk follows the 12 bytes of RIFF or RF64, size and WAVE. A file that cannot be
    // opened leaves b empty, so the loop is skipped and the tag stays 0.
    for (size_t at = 12; at + 8 <= b.size();)
    {
        const std::string id(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
        const size_t size = Le(b, at + 4, 4);
        // The whole chunk must lie inside the file before its fields are read; 16 bytes is the
        // smallest fmt body.
        if (id == "fmt " && at + 8 + size <= b.size() && size >= 16)
        {
            w.tag = Le(b, at + 8, 2);
            // The mask follows 16 basic bytes, the 2-byte extension size and the 2-byte valid bits
            // field, hence offset 20. With the 16-byte subformat after it, the body comes to 40
            // bytes.
            if (w.tag == 0xFFFE && size >= 40)
                w.mask = Le(b, at + 8 + 20, 4);
            return w;
        }
        // Chunks start at even offsets, so an odd size has a pad byte that it does not count: size
        // 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return w;
}

// A short tone file; a layout, when given, through libsndfile's channel map (which makes a
// WAV file WAVE_FORMAT_EXTENSIBLE).
void WriteInput(const std::string& path, int format, int channels, const std::vector<int>& map)
{
    SF_INFO info = SF_INFO();
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    // sf_command takes a non-const pointer, so it gets a copy of the map.
    std::vector<int> layout(map);
    if (!layout.empty())
    {
        // The map is set ahead of the samples, so that the header can carry it. Its size in bytes
        // has to match the channel count.
        ASSERT_EQ(sf_command(f, SFC_SET_CHANNEL_MAP_INFO, layout.data(), static_cast<int>(layout.size() * sizeof(int))),
                  SF_TRUE);
    }
    std::vector<double> s(static_cast<size_t>(2000 * channels));
    // The sine runs on across the interleaved samples, so the channels differ slightly; the tests
    // look at the layout, not at the sound.
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = 0.25 * std::sin(0.01 * static_cast<double>(i));
    ASSERT_EQ(sf_writef_double(f, s.data(), 2000), 2000);
    ASSERT_EQ(sf_close(f), 0);
}

std::vector<int> MapOf(const std::string& path)
{
    SF_INFO info = SF_INFO();
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // An empty result stands both for a file that does not open and for one without a map, so
    // callers first make sure that the job was done.
    if (!f)
        return {};
    std::vector<int> map(static_cast<size_t>(info.channels));
    if (sf_command(f, SFC_GET_CHANNEL_MAP_INFO, map.data(), static_cast<int>(map.size() * sizeof(int))) != SF_TRUE)
        map.clear();
    sf_close(f);
    return map;
}
} // namespace

// A map follows the channels to every target that holds one; WAV of more than two channels
// is always WAVE_FORMAT_EXTENSIBLE; one- and two-channel targets and targets with nothing to
// carry keep their old form.
TEST(ChannelLayout, MasksTravelToWavAndRf64)
{
    struct Input
    {
        int channels;
        std::vector<int> map; // empty: a plain WAV file
    };
    struct Case
    {
        const char* what;
        std::vector<Input> inputs;
        int batchMode;
        int format;
        std::vector<WaveFormat> targets;
    };
    // Tag 3 is WAVE_FORMAT_IEEE_FLOAT, which has no mask field.
    const WaveFormat plainFloat{3, 0};
    // Mask bits are left 1, right 2, centre 4, LFE 8, rear centre 0x100 and the sides 0x200 and
    // 0x400. So left, right and LFE give 0xB, and 5.1 with sides gives 0xF + 0x600 = 0x60F. A mask
    // can name a position once only, so two left/right files get 0x33, front and back pairs.
    const Case cases[] = {
        {"2.1 wav", {{3, {L, R, LFE}}}, SRC_BATCH_NORMAL, kWav, {{0xFFFE, 0xB}}},
        {"2.1 rf64", {{3, {L, R, LFE}}}, SRC_BATCH_NORMAL, kRf64, {{0xFFFE, 0xB}}},
        {"4.0 wav", {{4, {L, R, C, Cs}}}, SRC_BATCH_NORMAL, kWav, {{0xFFFE, 0x107}}},
        {"4.0 rf64", {{4, {L, R, C, Cs}}}, SRC_BATCH_NORMAL, kRf64, {{0xFFFE, 0x107}}},
        {"5.1 wav", {{6, {L, R, C, LFE, Sl, Sr}}}, SRC_BATCH_NORMAL, kWav, {{0xFFFE, 0x60F}}},
        {"5.1 rf64", {{6, {L, R, C, LFE, Sl, Sr}}}, SRC_BATCH_NORMAL, kRf64, {{0xFFFE, 0x60F}}},
        {"none, wav: the usual", {{3, {}}}, SRC_BATCH_NORMAL, kWav, {{0xFFFE, 0x7}}},
        {"none, rf64 as before", {{3, {}}}, SRC_BATCH_NORMAL, kRf64, {{0xFFFE, 0}}},
        {"stereo stays plain", {{2, {L, R}}}, SRC_BATCH_NORMAL, kWav, {plainFloat}},
        {"split: mono targets", {{3, {L, R, LFE}}}, SRC_BATCH_SPLIT, kWav, {plainFloat, plainFloat, plainFloat}},
        {"mono files together", {{1, {}}, {1, {}}, {1, {}}}, SRC_BATCH_INTERLEAVE_ALL, kWav, {{0xFFFE, 0x7}}},
        {"files that follow each other", {{2, {L, R}}, {1, {LFE}}}, SRC_BATCH_INTERLEAVE_ALL, kRf64, {{0xFFFE, 0xB}}},
        {"clashing files: the usual", {{2, {L, R}}, {2, {L, R}}}, SRC_BATCH_INTERLEAVE_ALL, kRf64, {{0xFFFE, 0x33}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        std::vector<std::string> paths;
        for (const Input& input : c.inputs)
        {
            // The name is built before the push, so the files are in0.wav, in1.wav and so on, in
            // the order their channels are joined.
            paths.push_back(dir / ("in" + std::to_string(paths.size()) + ".wav"));
            WriteInput(paths.back(), input.map.empty() ? kWav : (SF_FORMAT_WAVEX | SF_FORMAT_FLOAT), input.channels,
                       input.map);
        }
        SrcConfigurationP2P config;
        ASSERT_TRUE(AddInputs(config, paths, dir / "out", c.batchMode));
        config.EditTargetFormat().format = c.format;
        config.EditTargetFormat().samplerate = 44100;
        ASSERT_EQ(config.Check(false), 0);
        const RunResult run = RunConversion<SrcConversionP2P>(config);
        // One job is expected even for Split, which writes three targets from it, and for several
        // files interleaved into one.
        ASSERT_EQ(run.jobsDone, 1) << run.out;
        for (size_t t = 0; t < c.targets.size(); ++t)
        {
            const WaveFormat w = ReadWaveFormat(TargetOf(config, static_cast<int>(t)));
            EXPECT_EQ(w.tag, c.targets[t].tag) << t;
            EXPECT_EQ(w.mask, c.targets[t].mask) << t;
        }
    }
}

// Containers with a layout chunk of their own get the input's layout; those without keep none.
TEST(ChannelLayout, CafAndAiffTakeTheLayout)
{
    // This layout has the rear pair where the 5.1 cases above have the side pair.
    const std::vector<int> layout{L, R, C, LFE, SF_CHANNEL_MAP_REAR_LEFT, SF_CHANNEL_MAP_REAR_RIGHT};
    struct
    {
        int format;
        std::vector<int> input, target;
    } cases[] = {
        {SF_FORMAT_CAF | SF_FORMAT_FLOAT, layout, layout},
        {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, layout, layout},
        {SF_FORMAT_CAF | SF_FORMAT_FLOAT, {}, {}},
    };
    for (const auto& c : cases)
    {
        TempFolder dir;
        const std::string path = dir / "in.wav";
        WriteInput(path, c.input.empty() ? kWav : (SF_FORMAT_WAVEX | SF_FORMAT_FLOAT), 6, c.input);
        SrcConfigurationP2P config;
        ASSERT_TRUE(AddInputs(config, {path}, dir / "out", SRC_BATCH_NORMAL));
        config.EditTargetFormat().format = c.format;
        config.EditTargetFormat().samplerate = 44100;
        ASSERT_EQ(config.Check(false), 0);
        ASSERT_EQ(RunConversion<SrcConversionP2P>(config).jobsDone, 1);
        // ReadWaveFormat cannot serve here, as neither container has a RIFF fmt chunk.
        EXPECT_EQ(MapOf(TargetOf(config, 0)), c.target);
    }
}

// The DSDIFF channel IDs say where the channels of a DSD-to-PCM target play.
TEST(ChannelLayout, DsdiffIdsBecomeTheMask)
{
    // Six standard channels fill the lowest six mask bits, 0x3F. IDs such as C001 name no
    // position, so that target stays extensible with mask 0. IDs are four characters long, hence
    // the space in "LFE ".
    struct
    {
        std::vector<std::string> ids; // empty: the standard ones for the count
        int channels;
        int format;
        WaveFormat target;
    } cases[] = {
        {{}, 6, kWav, {0xFFFE, 0x3F}},
        {{}, 6, kRf64, {0xFFFE, 0x3F}},
        {{"MLFT", "MRGT", "LFE "}, 3, kRf64, {0xFFFE, 0xB}},
        {{"C001", "C002", "C003"}, 3, kRf64, {0xFFFE, 0}},
        {{}, 2, kWav, {3, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.channels);
        TempFolder dir;
        DffExtras extras;
        extras.ids = c.ids;
        // 1000 bytes per channel are 8000 DSD samples, about 250 PCM frames at 88200 Hz, a ratio
        // of 32.
        ASSERT_TRUE(WriteDff(dir / "in.dff", 2822400, c.channels,
                             std::vector<unsigned char>(static_cast<size_t>(1000 * c.channels), 0xAA), extras));
        SrcConfigurationD2P config;
        ASSERT_TRUE(AddInputs(config, {dir / "in.dff"}, dir / "out", SRC_BATCH_NORMAL));
        config.EditTargetFormat().format = c.format;
        config.EditTargetFormat().samplerate = 88200;
        ASSERT_EQ(config.Check(false), 0);
        const RunResult run = RunConversion<SrcConversionD2P>(config);
        ASSERT_EQ(run.jobsDone, 1) << run.out;
        const WaveFormat w = ReadWaveFormat(TargetOf(config, 0));
        EXPECT_EQ(w.tag, c.target.tag);
        EXPECT_EQ(w.mask, c.target.mask);
    }
}
