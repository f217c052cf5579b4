#pragma once
// Fixtures of the DSD conversion tests: tone measurement on PCM and DSD samples, PCM and
// DSDIFF files made in the test, and a run of a conversion whose events are caught without an event loop.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/filename.h>

#include "ConversionTestSupport.h"
#include "DffFixture.h"
#include "PcmFile.h"
#include "QDspDffFile.h"
#include "QDspRateIndex.h"
#include "QDspSrc.h"
#include "SrcConversionBase.h"
#include "SrcPreferences.h"
#include "ToneAnalysis.h"

namespace dsdtest
{
using tones::Complex;
using tones::Sine;

struct Analysis
{
    double amplitude;     // of the tone, in the signal's units
    double bandPower;     // mean square from 20 Hz to 20 kHz without the tone
    double roundingPower; // what rounding x to 32-bit floats adds to bandPower, expected
};

// Measures a tone in x (a power-of-two count of samples at rate) through a Kaiser window.
inline Analysis Analyse(const std::vector<double>& x, double frequency, double rate)
{
    double rounding = 0.0;
    const tones::KaiserTone t = tones::MeasureKaiserTone(
        x.size(), [&](size_t i) { return x[i]; }, frequency, rate,
        [&](size_t i, double w)
        {
            // Rounding to a float errs uniformly within half a step of the value's size.
            const float v = std::fabs(static_cast<float>(x[i]));
            const double step = static_cast<double>(std::nextafter(v, INFINITY)) - static_cast<double>(v);
            rounding += w * w * step * step / 12.0;
        });
    // White rounding noise puts 2 / n of its power in every bin of the band.
    return Analysis{t.amplitude, t.bandPower,
                    2.0 * static_cast<double>(t.bins) / static_cast<double>(x.size()) * rounding / t.sumW2};
}

// Amplitude of a tone in x through a Hann-windowed correlation: enough to tell tones a
// few hundred hertz apart in a tenth of a second, without an FFT.
inline double ToneAmplitude(const std::vector<double>& x, double frequency, double rate)
{
    const size_t n = x.size();
    Complex sum = 0.0;
    double sumW = 0.0;
    const double omega = 2.0 * M_PI * frequency / rate;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(n));
        sumW += w;
        sum += w * x[i] * std::polar(1.0, -omega * static_cast<double>(i));
    }
    return 2.0 * std::abs(sum) / sumW;
}

// count DSD samples from sample first of one channel of interleaved byte frames, as +1 / -1.
inline std::vector<double> DecodeBits(const std::vector<unsigned char>& frames, int channels, int channel, size_t first,
                                      size_t count)
{
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = tones::DsdBit(frames.data(), channels, channel, first + i);
    return x;
}

using tones::Db;
using tones::PowerDb;

// Writes interleaved frames as a float WAV file; with timeReference >= 0 a bext chunk too.
inline bool WriteWav(const std::string& path, int rate, int channels, const std::vector<double>& interleaved,
                     int64_t timeReference = -1, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT)
{
    SF_BROADCAST_INFO bext = {};
    std::snprintf(bext.description, sizeof bext.description, "test");
    bext.time_reference_low = static_cast<uint32_t>(timeReference & 0xFFFFFFFF);
    bext.time_reference_high = static_cast<uint32_t>(static_cast<uint64_t>(timeReference) >> 32);
    bext.version = 1;
    PcmFileExtras extras;
    if (timeReference >= 0)
    {
        extras.bext = &bext;
        extras.bextSize = sizeof bext;
    }
    return WritePcmFile(path, format, rate, channels, interleaved, extras);
}

// Reads a whole PCM file as interleaved doubles.
inline bool ReadPcm(const std::string& path, SF_INFO& info, std::vector<double>& interleaved)
{
    info = SF_INFO();
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return false;
    interleaved.assign(static_cast<size_t>(info.frames) * info.channels, 0.0);
    const bool ok = sf_readf_double(f, interleaved.data(), info.frames) == info.frames;
    sf_close(f);
    return ok;
}

inline std::vector<double> Column(const std::vector<double>& interleaved, int channels, int channel, size_t first,
                                  size_t count)
{
    std::vector<double> x(count);
    for (size_t i = 0; i < count; ++i)
        x[i] = interleaved[(first + i) * channels + channel];
    return x;
}

using convtest::UseTestHome;

inline wxString Wx(const std::string& s)
{
    return wxString::FromUTF8(s.c_str());
}
inline std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str());
}

// A DSDIFF file as it was read: its byte frames and what its header says.
struct DffContents
{
    bool ok = false;
    int channels = 0;
    uint32_t rate = 0;
    std::vector<std::string> ids;
    std::vector<unsigned char> frames; // byte frames, one byte per channel
    uint64_t startSample = 0;
    std::vector<QDspComment> comments;
    uint64_t ByteFrames() const { return channels ? frames.size() / channels : 0; }
};

inline DffContents ReadDff(const std::string& path)
{
    DffContents d;
    QDspDffFile file;
    if (file.OpenRead(path.c_str()) != QDSP_DFF_OK)
        return d;
    d.channels = file.GetChannelCount();
    d.rate = file.GetSampleRate();
    for (int c = 0; c < d.channels; ++c)
        d.ids.push_back(file.GetChannelId(c) ? file.GetChannelId(c) : "");
    d.startSample = file.GetStartSample();
    if (file.GetComments())
        d.comments = *file.GetComments();
    d.frames.resize(file.GetByteFrameCount() * static_cast<size_t>(d.channels));
    d.ok = file.ReadDsd(d.frames.data(), file.GetByteFrameCount()) == QDSP_DFF_OK;
    file.Close();
    return d;
}

using ::WriteDff;

// Latency (output samples) and ratio of the converter a conversion builds for a rate pair.
struct ConverterFigures
{
    double latency = 0.0;
    double ratio = 0.0;
    uint32_t inputBlock = 0;
    uint32_t outputBlock = 0;
};

inline ConverterFigures Figures(int inRate, int outRate, uint32_t block)
{
    QDspSrc src;
    ConverterFigures f;
    if (src.Init(QDspIndexFromRate(inRate), QDspIndexFromRate(outRate), KORVANE_COEFF_DIR, block) == 0)
        f = ConverterFigures{src.GetLatency(), src.GetRatio(), src.GetInputBlockSize(), src.GetOutputBlockSize()};
    return f;
}

// Waits at most 600 s for a run to end.
class EventCatcher : public convtest::EventCatcher
{
public:
    EventCatcher() : convtest::EventCatcher(600) {}
};

struct RunResult
{
    int jobsDone = 0;
    int allDone = 0;
    std::string out; // the log, standard output and error together
};

using convtest::Count;

// Runs a whole conversion of config. prepare sees the conversion before Create (after
// the block size and coefficient folder are set), started right after Run.
template <class Conversion, class Configuration>
RunResult RunConversion(Configuration& config, int blockSize = 32896,
                        const std::function<void(Conversion&)>& prepare = nullptr,
                        const std::function<void(Conversion&)>& started = nullptr)
{
    UseTestHome();
    RunResult r;
    EventCatcher catcher;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        Conversion conversion(&catcher, &config);
        conversion.SetBlockSize(blockSize);
        conversion.SetCoefficientDirectory(KORVANE_COEFF_DIR);
        if (prepare)
            prepare(conversion);
        if (conversion.Create() == 0 && conversion.Run() == 0)
        {
            if (started)
                started(conversion);
            EXPECT_TRUE(catcher.WaitAllDone());
        }
    }
    r.out = testing::internal::GetCapturedStdout();
    r.out += testing::internal::GetCapturedStderr();
    r.jobsDone = catcher.jobsDone;
    r.allDone = catcher.allDone;
    return r;
}

// Adds the files to a configuration and sets the shared fields.
template <class Configuration>
bool AddInputs(Configuration& config, const std::vector<std::string>& inputs, const std::string& destination,
               int batchMode, bool smart = false)
{
    UseTestHome();
    for (const std::string& input : inputs)
        if (config.AddInputFile(wxFileName(Wx(input)), smart) != 0)
            return false;
    config.SetDestination(Wx(destination));
    config.SetBatchMode(batchMode);
    return true;
}

template <class Configuration> std::string TargetOf(const Configuration& config, int file)
{
    return Utf8(config.GetTargetPath(file));
}
} // namespace dsdtest
