#pragma once
// Fixtures for the PCM-to-PCM conversion and the runner: PCM files read straight through
// libsndfile (written by PcmFile.h), a configuration over them, and a run of
// a conversion whose events are caught without an event loop.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/filename.h>

#include "ConversionTestSupport.h"
#include "PcmFile.h"
#include "QDspBwfInfo.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionBase.h"
#include "SrcConversionP2P.h"
#include "SrcPreferences.h"

namespace p2ptest
{
const int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;

// A plain test signal at -6 dBFS for tests that need audio, not a measured tone.
inline std::vector<double> Tone(size_t n)
{
    std::vector<double> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = 0.5 * std::sin(0.05 * static_cast<double>(i));
    return x;
}

using convtest::UseTestHome;

struct Audio
{
    SF_INFO info = SF_INFO();
    std::vector<std::vector<double>> channels;
    size_t Frames() const { return channels.empty() ? 0 : channels[0].size(); }
};

inline Audio ReadAudio(const std::string& path)
{
    Audio a;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &a.info);
    if (!f)
        return a;
    const int n = a.info.channels;
    std::vector<double> interleaved(static_cast<size_t>(a.info.frames) * static_cast<size_t>(n));
    const sf_count_t got = sf_readf_double(f, interleaved.data(), a.info.frames);
    sf_close(f);
    a.channels.assign(static_cast<size_t>(n), std::vector<double>(static_cast<size_t>(got > 0 ? got : 0)));
    for (int c = 0; c < n; ++c)
        for (sf_count_t i = 0; i < got; ++i)
            a.channels[static_cast<size_t>(c)][static_cast<size_t>(i)] = interleaved[static_cast<size_t>(i) * n + c];
    return a;
}

inline sf_count_t FramesOf(const std::string& path)
{
    SF_INFO info = SF_INFO();
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f)
        return -1;
    sf_close(f);
    return info.frames;
}

inline std::string TargetOf(const SrcConfigurationP2P& config, int file)
{
    return std::string(config.GetTargetPath(file).utf8_str());
}

// A P2P configuration over the given files (added one by one, smart grouping optional),
// writing into `destination` with the given target.
inline bool Configure(SrcConfigurationP2P& config, const std::vector<std::string>& inputs,
                      const std::string& destination, int batchMode, int format, int rate, int quantizer = 0,
                      bool smart = false)
{
    UseTestHome();
    for (const std::string& input : inputs)
        if (config.AddInputFile(wxFileName(wxString::FromUTF8(input.c_str())), smart) != 0)
            return false;
    config.SetDestination(wxString::FromUTF8(destination.c_str()));
    config.SetBatchMode(batchMode);
    config.EditTargetFormat().format = format;
    config.EditTargetFormat().samplerate = rate;
    config.SetQuantizer(quantizer);
    return config.Check(false) == 0;
}

// Configurations a start refuses or asks about, over files made in folder: one whose target
// exists (an overwrite), a.wav and a.aiff that both become a-p2p.wav (a collision), and two
// rates in one interleaved job (mixed, which the check refuses).
struct StartQuestions
{
    SrcConfigurationP2P overwrite, collision, mixed;

    // False, with the failures reported, when a file could not be made.
    bool Make(const std::string& folder)
    {
        const auto in = [&](const char* name) { return folder + "/" + name; };
        if (!WritePcmFile(in("a.wav"), kFloatWav, 44100, {Tone(3000)}) ||
            !WritePcmFile(in("a.aiff"), SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 44100, {Tone(3000)}) ||
            !WritePcmFile(in("b.wav"), kFloatWav, 48000, {Tone(3000)}))
            return false;
        if (!Configure(overwrite, {in("a.wav")}, in("out"), SRC_BATCH_NORMAL, kFloatWav, 44100) ||
            !std::filesystem::create_directory(in("out")) ||
            !WritePcmFile(TargetOf(overwrite, 0), kFloatWav, 44100, {Tone(10)}))
            return false;
        if (!Configure(collision, {in("a.wav"), in("a.aiff")}, in("other"), SRC_BATCH_NORMAL, kFloatWav, 44100))
            return false;
        Configure(mixed, {in("a.wav"), in("b.wav")}, in("mixed"), SRC_BATCH_INTERLEAVE_ALL, kFloatWav, 44100);
        return true;
    }
};

// Waits at most 120 s for a run to end.
class EventCatcher : public convtest::EventCatcher
{
public:
    EventCatcher() : convtest::EventCatcher(120) {}
};

struct RunResult
{
    int jobsDone = 0;
    int allDone = 0;
    int lastMode = -1; // processing mode of the last job that began
    std::string out;
    std::string err;
};

// Hooks into a started conversion before the caller waits (e.g. to stop it early).
using AfterStart = void (*)(SrcConversionP2P& conversion);

// Runs a whole conversion of `config` and returns its events and log.
inline RunResult RunP2P(SrcConfigurationP2P& config, int blockSize = 32896,
                        const std::string& coeffDir = KORVANE_COEFF_DIR, AfterStart afterStart = nullptr)
{
    RunResult r;
    EventCatcher catcher;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        SrcConversionP2P conversion(&catcher, &config);
        conversion.SetBlockSize(blockSize);
        conversion.SetCoefficientDirectory(wxString::FromUTF8(coeffDir.c_str()));
        if (conversion.Create() == 0 && conversion.Run() == 0)
        {
            if (afterStart)
                afterStart(conversion);
            EXPECT_TRUE(catcher.WaitAllDone());
        }
        r.lastMode = conversion.GetProcessingMode();
    }
    r.out = testing::internal::GetCapturedStdout();
    r.err = testing::internal::GetCapturedStderr();
    r.jobsDone = catcher.jobsDone;
    r.allDone = catcher.allDone;
    return r;
}

using convtest::Count;

} // namespace p2ptest
