// Every rate pair the shipped filter data cover, measured through QDspSrc:
// passband flatness by tone fits, images and aliases by spectra of what the
// fits leave, and THD+N of a 997 Hz tone for PCM targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>

#include "QDspRateIndex.h"
#include "QDspSrc.h"
#include "SrcSignals.h"

using namespace srctest;

namespace
{

struct Entry
{
    int in;
    int out;
};

std::vector<Entry> AllEntries()
{
    std::vector<Entry> e;
    for (int a = 0; a < 8; ++a)
        for (int b = 0; b < 8; ++b)
            if (a != b)
                e.push_back({a, b});
    for (int a = 0; a < 8; ++a)
        for (int d = 8; d < 10; ++d)
        {
            e.push_back({a, d});
            e.push_back({d, a});
        }
    return e;
}

std::vector<double> Convert(QDspSrc& src, const std::vector<double>& x)
{
    const uint32_t inBlock = src.GetInputBlockSize();
    const uint32_t outBlock = src.GetOutputBlockSize();
    std::vector<double> y((x.size() / inBlock) * outBlock);
    for (size_t b = 0; b < x.size() / inBlock; ++b)
        src.Process(y.data() + b * outBlock, x.data() + b * inBlock);
    return y;
}

class SrcQuality : public testing::TestWithParam<Entry>
{
};

TEST_P(SrcQuality, MeetsItsFigures)
{
    const Entry e = GetParam();
    const int64_t fi = QDspRateFromIndex(e.in);
    const int64_t fo = QDspRateFromIndex(e.out);
    const bool dsd = e.in >= QDSP_FIRST_DSD_RATE_INDEX || e.out >= QDSP_FIRST_DSD_RATE_INDEX;
    const int64_t pcmRate = e.in >= QDSP_FIRST_DSD_RATE_INDEX ? fo : e.out >= QDSP_FIRST_DSD_RATE_INDEX ? fi : 0;
    const int64_t lower = dsd ? pcmRate : std::min(fi, fo);
    const double band = lower / 2.0;
    const double pass = dsd ? 20000.0 : std::max(20000.0, 0.4535 * (double)lower);
    const double floorDb = dsd ? -160.0 : -180.0;

    QDspSrc src;
    ASSERT_EQ(0, src.Init(e.in, e.out, KORVANE_COEFF_DIR, 256));
    ASSERT_NEAR((double)fo / (double)fi, src.GetRatio(), 1e-12);

    const size_t skip = (size_t)std::ceil(2.0 * src.GetLatency()) + 64;
    size_t window = 8192;
    while ((int64_t)window < fo / 40)
        window *= 2;
    const size_t blocks = (skip + window + src.GetOutputBlockSize() - 1) / src.GetOutputBlockSize();
    const size_t inLength = blocks * src.GetInputBlockSize();

    // Passband: tones from 20 Hz to the passband edge.
    std::vector<int64_t> passTones = {20, 100, 1000, 5000, 10000, 15000, 19000, 20000};
    if (pass > 20000.0)
    {
        passTones.push_back((int64_t)(20000.0 + 0.5 * (pass - 20000.0)));
        passTones.push_back((int64_t)std::floor(pass));
    }
    const double amp = 0.09;
    std::vector<double> residual;
    std::vector<double> y = Convert(src, Tones(passTones, amp, fi, inLength));
    ASSERT_GE(y.size(), skip + window);
    const std::vector<double> gains = FitTones(y, skip, window, passTones, fo, residual);
    double passDev = 0;
    for (double g : gains)
        passDev = std::max(passDev, std::fabs(Db(g / amp)));
    const double passJunk = Db(PeakAmplitude(residual, fo, 0, fo / 2.0) / amp);

    // Stopband: for a rising rate, tones in the transition band, whose images
    // must vanish; otherwise tones from the lower Nyquist frequency up, whose
    // aliases must, including those that fold onto the passband.
    std::vector<int64_t> stopTones;
    std::vector<int64_t> fitted;
    if (fo > fi)
    {
        for (double f : {0.3, 0.7})
            stopTones.push_back((int64_t)(pass + f * (band - pass)));
        stopTones.push_back((int64_t)band - 1);
        fitted = stopTones;
    }
    else
    {
        // A tone whose alias falls within a few window lobes of 0 Hz or of the
        // output's Nyquist frequency overlaps its own mirror image and cannot be
        // measured; such tones move up by 60 bins.
        const double bin = (double)fo / (double)window;
        auto aliasOf = [&](int64_t f) { return std::fabs((double)f - std::round((double)f / fo) * fo); };
        std::set<int64_t> s;
        const double top = fi / 2.0;
        auto add = [&](int64_t f)
        {
            const double a = aliasOf(f);
            if (a < 40 * bin || fo / 2.0 - a < 40 * bin)
                f += (int64_t)(60 * bin);
            if ((double)f >= band && (double)f < top && s.size() < 16)
                s.insert(f);
        };
        add((int64_t)band);
        for (double f : {0.02, 0.1, 0.3, 0.6, 0.9, 0.995})
            add((int64_t)(band + f * (top - band)));
        for (int64_t base : {lower, (int64_t)44100, (int64_t)48000})
            for (int64_t k : {1, 2, 4, 8, 16, 32, 64})
                for (int64_t off : {-1000, 1000})
                    add(k * base + off);
        stopTones.assign(s.begin(), s.end());
    }
    y = Convert(src, Tones(stopTones, amp, fi, inLength));
    if (fitted.empty())
        residual.assign(y.begin() + skip, y.begin() + skip + window);
    else
        FitTones(y, skip, window, fitted, fo, residual);
    const double stopJunk = Db(PeakAmplitude(residual, fo, 0, fo / 2.0) / amp);

    // THD+N of 997 Hz at -1 dBFS, 20 Hz to 20 kHz.
    double thdn = -400.0;
    if (!dsd)
    {
        const double level = std::pow(10.0, -1.0 / 20.0);
        y = Convert(src, Tones({997}, level, fi, inLength));
        FitTones(y, skip, window, {997}, fo, residual);
        thdn = 10.0 * std::log10(std::max(BandPower(residual, fo, 20.0, 20000.0), 1e-60) / (level * level / 2.0));
    }

    char thdText[32] = "-";
    if (!dsd)
        std::snprintf(thdText, sizeof(thdText), "%.1f dB", thdn);
    std::printf("[quality] %7lld -> %7lld Hz, %zu stages: passband %.6f dB, junk with passband tones %.1f dB, "
                "%s %.1f dB, THD+N %s\n",
                (long long)fi, (long long)fo, src.GetStageCount(), passDev, passJunk,
                fo > fi ? "images of transition tones" : "aliases of stopband tones", stopJunk, thdText);
    EXPECT_LE(passDev, 0.001);
    EXPECT_LE(passJunk, floorDb);
    EXPECT_LE(stopJunk, floorDb);
    EXPECT_LE(thdn, -180.0);
}

std::string EntryName(const testing::TestParamInfo<Entry>& info)
{
    return std::to_string(QDspRateFromIndex(info.param.in)) + "_to_" +
           std::to_string(QDspRateFromIndex(info.param.out));
}

INSTANTIATE_TEST_SUITE_P(AllEntries, SrcQuality, testing::ValuesIn(AllEntries()), EntryName);

} // namespace
