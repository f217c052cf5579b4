#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "PcmTestHelpers.h"
#include "QDspSink.h"
#include "QDspSource.h"

using namespace pcmtest;

// libvorbisenc's set-up for six channels keeps a few kilobytes to the end of the process; the
// leak check of the sanitizer build is not about that library.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:vorbis_encode_setup_init\n";
}

namespace
{
const int kRate = 44100;
const long kFrames = 24576;
const size_t kFitFrom = 4096, kFitFrames = 16384;

// Low enough for a Vorbis LFE channel, and whole cycles in the fit so the tones do not leak
// into each other's fits.
double ToneFrequency(int channel)
{
    return (12.0 + 4.0 * channel) * kRate / static_cast<double>(kFitFrames);
}

// The speakers of each count in Korvane's (WAV) order and in the order Vorbis stores them.
// With the layout the source reports for such a file.
struct Order
{
    int channels;
    std::vector<std::string> wav, vorbis;
    std::vector<int> layout;
};
const int L = SF_CHANNEL_MAP_LEFT, R = SF_CHANNEL_MAP_RIGHT, C = SF_CHANNEL_MAP_CENTER, LFE = SF_CHANNEL_MAP_LFE;
const int Bl = SF_CHANNEL_MAP_REAR_LEFT, Br = SF_CHANNEL_MAP_REAR_RIGHT;
const int Sl = SF_CHANNEL_MAP_SIDE_LEFT, Sr = SF_CHANNEL_MAP_SIDE_RIGHT;
const Order kOrders[] = {
    {3, {"L", "R", "C"}, {"L", "C", "R"}, {L, R, C}},
    {6, {"L", "R", "C", "LFE", "Ls", "Rs"}, {"L", "C", "R", "Ls", "Rs", "LFE"}, {L, R, C, LFE, Bl, Br}},
    {8,
     {"L", "R", "C", "LFE", "Lb", "Rb", "Ls", "Rs"},
     {"L", "C", "R", "Ls", "Rs", "Lb", "Rb", "LFE"},
     {L, R, C, LFE, Bl, Br, Sl, Sr}},
};

// The WAV-order channel that Vorbis file channel k holds.
int WavChannelOf(const Order& order, int k)
{
    for (size_t c = 0; c < order.wav.size(); ++c)
        if (order.wav[c] == order.vorbis[static_cast<size_t>(k)])
            return static_cast<int>(c);
    return -1;
}

// The channel whose tone x holds: the one fit well above the others, -1 when none is.
int ToneIn(const std::vector<double>& x, int channels)
{
    int found = -1;
    for (int c = 0; c < channels; ++c)
    {
        const double a = sinefit::FitSine(x.data(), kFitFrom, kFitFrames, kRate, ToneFrequency(c)).amplitude;
        if (a > 0.2)
            found = found < 0 ? c : -2;
        else if (a > 0.02)
            return -1;
    }
    return found;
}

std::vector<double> Channel(const FileData& d, int channel)
{
    std::vector<double> x;
    for (sf_count_t t = 0; t < d.info.frames; ++t)
        x.push_back(d.At(t, channel));
    return x;
}
} // namespace

// Ogg Vorbis keeps its channels in the order Vorbis defines: the sink writes it and the source
// reads it back into WAV order. libsndfile, called directly, gives the file's order.
TEST(ChannelLayout, OggHoldsVorbisOrderBothWays)
{
    for (const Order& order : kOrders)
    {
        SCOPED_TRACE(order.channels);
        const int n = order.channels;
        TempFolder dir;
        const std::string written = dir / "written.ogg";
        {
            QDspSink sink;
            ASSERT_EQ(sink.Open({written}, {Format(SF_FORMAT_OGG | SF_FORMAT_VORBIS, n, kRate)}, 0, 1024, 1.0f), 0);
            QDspNChAudioBuffer<double> block;
            ASSERT_TRUE(block.Resize(n, 1024));
            for (long b = 0; b * 1024 < kFrames; ++b)
            {
                for (int c = 0; c < n; ++c)
                    for (long t = 0; t < 1024; ++t)
                        block.Channel(c)[t] = 0.25 * std::sin(2 * M_PI * ToneFrequency(c) * (b * 1024 + t) / kRate);
                ASSERT_TRUE(sink.Write(block));
            }
            ASSERT_TRUE(sink.Close());
        }
        const FileData d = ReadFile(written);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d.info.channels, n);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(ToneIn(Channel(d, k), n), WavChannelOf(order, k)) << "file channel " << order.vorbis[k];

        // File channel k of an Ogg made without Korvane holds tone k.
        const std::string made = dir / "made.ogg";
        std::vector<std::vector<double>> tones(static_cast<size_t>(n));
        for (int k = 0; k < n; ++k)
            for (long t = 0; t < kFrames; ++t)
                tones[static_cast<size_t>(k)].push_back(0.25 * std::sin(2 * M_PI * ToneFrequency(k) * t / kRate));
        ASSERT_TRUE(WritePcmFile(made, SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate, tones));
        QDspSource source;
        ASSERT_EQ(source.Open({made}, Identity(n), static_cast<int>(kFrames)), 0);
        ASSERT_TRUE(source.ReadBlock());
        for (int k = 0; k < n; ++k)
        {
            const int c = WavChannelOf(order, k);
            const double* x = source.GetBlock().Channel(c);
            EXPECT_EQ(ToneIn(std::vector<double>(x, x + kFrames), n), k) << "channel " << order.wav[c];
        }
        EXPECT_EQ(source.GetChannelMap(), order.layout);
    }
}

// NaN and the infinities read as 0, counted per file and logged once when the file is read;
// every other sample is read as it is.
TEST(ChannelLayout, NonFiniteSamplesReadAsZero)
{
    TempFolder dir;
    const double inf = std::numeric_limits<double>::infinity();
    struct
    {
        int format;
        std::vector<std::pair<long, double>> bad; // (interleaved index, value)
    } table[] = {
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, {{3, std::nan("")}, {10, inf}, {11, -inf}}},
        {SF_FORMAT_CAF | SF_FORMAT_DOUBLE, {{7001, inf}}},
        {SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}},
    };
    for (auto& e : table)
    {
        const std::string path = dir / "in";
        std::vector<double> s(8000);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = 0.25 + static_cast<double>(i % 100) / 512.0;
        for (const auto& b : e.bad)
            s[static_cast<size_t>(b.first)] = b.second;
        ASSERT_TRUE(WritePcmFile(path, e.format, kRate, 2, s));
        QDspSource source;
        ASSERT_EQ(source.Open({path}, Identity(2), 1500), 0);
        testing::internal::CaptureStdout();
        std::vector<double> got;
        while (source.GetBlocksRead() < source.GetBlockCount())
        {
            ASSERT_TRUE(source.ReadBlock());
            for (long t = 0; t < 1500; ++t)
                for (int c = 0; c < 2; ++c)
                    got.push_back(source.GetBlock().Channel(c)[t]);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(source.GetNonFiniteCount(0), e.bad.size());
        const std::string warning =
            path + " holds " + std::to_string(e.bad.size()) + " samples that are not finite numbers";
        EXPECT_EQ(out.find(warning) != std::string::npos, !e.bad.empty()) << out;
        EXPECT_EQ(out.find(warning), out.rfind(warning)) << out;
        for (size_t i = 0; i < s.size(); ++i)
            ASSERT_EQ(got[i], std::isfinite(s[i]) ? s[i] : 0.0) << i;
    }
}
