// Window-less runs of configurations with many inputs, and of inputs that a run would write over.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "CommandLineTestSupport.h"
#include "PcmFile.h"
#include "SineFit.h"
#include "SrcConfigurationP2P.h"

using cltest::RunKorvane;

namespace
{
namespace fs = std::filesystem;

// The pattern must hold exactly one int conversion, and the result is cut at 63 characters. With i
// = 7, take_%05d.wav gives take_00007.wav.
std::string Name(const char* pattern, int i)
{
    char name[64];
    std::snprintf(name, sizeof name, pattern, i);
    return name;
}

// Every file of a folder with its bytes, to tell that a refused run touched nothing.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    // The map sorts by name, so two snapshots compare equal whatever order the folder is listed
    // in.
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        files[e.path().filename().string()] = cltest::ReadFile(e.path().string());
    return files;
}

std::vector<double> Tone(double amplitude, double frequency, int rate, int frames)
{
    std::vector<double> x(static_cast<size_t>(frames));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
    return x;
}
} // namespace

// Each input carries a level of its own, so a target written from the wrong input shows.
TEST(ManyInputsRun, EveryTargetHoldsItsOwnToneUnderItsOwnName)
{
    TempFolder dir;
    const int count = 2000, frames = 4800;
    // Levels run from 0.05 for the first input to 0.05 + 1999 * 0.000425 = 0.899575 for the last,
    // below full scale.
    const double step = 0.85 / count;
    fs::create_directories(dir / "in");
    std::vector<wxFileName> files;
    for (int i = 0; i < count; ++i)
    {
        const std::string path = dir / ("in/" + Name("take_%05d.wav", i));
        ASSERT_TRUE(WritePcmFile(path, SF_FORMAT_WAV | SF_FORMAT_PCM_24, 48000, 1,
                                 Tone(0.05 + step * i, 1000.0, 48000, frames)));
        files.push_back(wxFileName(wxString::FromUTF8(path.c_str())));
    }
    SrcConfigurationP2P c;
    testing::internal::CaptureStdout();
    ASSERT_EQ(c.AddInputFiles(files, false), 0);
    testing::internal::GetCapturedStdout();
    c.SetBatchMode(SRC_BATCH_NORMAL);
    // The amplitude check below expects each input's level back, so the gain must not change it.
    c.SetGain(1.0);
    c.SetDestination(wxString::FromUTF8((dir / "out").c_str()));
    c.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_PCM_24;
    c.EditTargetFormat().samplerate = 44100;
    // Saved once all settings are made, because the program started below sees only this file.
    ASSERT_EQ(c.SaveToFile(wxString::FromUTF8((dir / "s.src").c_str())), 0);

    const cltest::ProgramRun run = RunKorvane({"-V", "error", "-p", "s.src"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err.substr(0, 2000);
    size_t written = 0;
    // Counting the files catches extra targets, which the lookup by name further down would miss.
    for (const fs::directory_entry& e : fs::directory_iterator(dir / "out"))
        written += e.is_regular_file();
    EXPECT_EQ(written, static_cast<size_t>(count));

    int wrong = 0;
    sf_count_t firstLength = 0;
    // Stops after five bad files, so a general failure does not report 2000 times.
    for (int i = 0; i < count && wrong < 5; ++i)
    {
        const std::string path = dir / ("out/" + Name("take_%05d-p2p.wav", i));
        SF_INFO info = SF_INFO();
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        if (!f)
        {
            ADD_FAILURE() << path << " missing";
            ++wrong;
            continue;
        }
        std::vector<double> x(static_cast<size_t>(info.frames));
        sf_readf_double(f, x.data(), info.frames);
        sf_close(f);
        // At least the input's length at the new rate; the flushed tail is the same for every file.
        if (i == 0)
            firstLength = info.frames;
        // 4800 * 44100 / 48000 is exactly 4410 and the product 211680000 still fits an int, so a
        // target must have from 4410 to 8505 frames. Comparing with the first file's length works
        // because all inputs are equally long.
        const bool shape = info.samplerate == 44100 && info.channels == 1 && info.frames == firstLength &&
                           info.frames >= frames * 44100 / 48000 && info.frames < frames * 44100 / 48000 + 4096;
        // The middle half, away from the filter's start and end.
        const sinefit::Fit fit = sinefit::FitSine(x.data(), x.size() / 4, x.size() / 2, 44100, 1000.0);
        // Neighbouring inputs differ by one step, so a tolerance of a quarter step (about
        // 0.000106) still tells them apart. Input 7 must measure 0.05 + 7 * 0.000425 = 0.052975.
        const double expected = 0.05 + step * i;
        if (!shape || std::fabs(fit.amplitude - expected) > step / 4)
        {
            ADD_FAILURE() << path << ": " << info.samplerate << " Hz, " << info.channels << " ch, " << info.frames
                          << " frames, amplitude " << fit.amplitude << " instead of " << expected;
            ++wrong;
        }
    }
}

// A run never writes over a file it reads, its own job's input or a later job's, also when
// overwrites are allowed.
TEST(ManyInputsRun, TargetsThatAreInputsAreRefusedAndNothingIsTouched)
{
    const struct
    {
        const char* what;
        // Order matters: a.wav is the first job, and with the postfix its target is a_x.wav, the
        // input of the job after it. Without the postfix, a.wav is its own target.
        std::vector<const char*> inputs;
        bool postfix;
        bool tolerant;
    } table[] = {
        {"a later job's input, tolerant", {"a.wav", "a_x.wav"}, true, true},
        {"a later job's input", {"a.wav", "a_x.wav"}, true, false},
        {"its own input, tolerant", {"a.wav"}, false, true},
    };
    for (const auto& e : table)
    {
        TempFolder dir;
        std::vector<wxFileName> files;
        for (const char* name : e.inputs)
        {
            ASSERT_TRUE(
                WritePcmFile(dir / name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 1, Tone(0.25, 440.0, 48000, 2400)));
            files.push_back(wxFileName(wxString::FromUTF8((dir / name).c_str())));
        }
        SrcConfigurationP2P c;
        testing::internal::CaptureStdout();
        ASSERT_EQ(c.AddInputFiles(files, false), 0);
        testing::internal::GetCapturedStdout();
        c.SetBatchMode(SRC_BATCH_NORMAL);
        // The destination is the folder of the inputs; anywhere else the targets could not clash
        // with them.
        c.SetDestination(wxString::FromUTF8(dir.Path().c_str()));
        c.SetPostfix("_x");
        c.SetPostfixEnabled(e.postfix);
        c.EditTargetFormat().format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        ASSERT_EQ(c.SaveToFile(wxString::FromUTF8((dir / "s.src").c_str())), 0);
        // Taken after s.src is saved, or the configuration itself would count as a new file.
        const std::map<std::string, std::string> before = Contents(dir.Path());

        std::vector<std::string> args = {"-p", "s.src"};
        // -T goes in front so that -p keeps s.src as its value.
        if (e.tolerant)
            args.insert(args.begin(), "-T");
        const cltest::ProgramRun run = RunKorvane(args, dir.Path());
        EXPECT_EQ(run.status, SRC_EXIT_FAILURE) << e.what;
        // EXPECT_TRUE on the comparison keeps whole audio files out of the failure message, which
        // EXPECT_EQ would print.
        EXPECT_TRUE(Contents(dir.Path()) == before) << e.what << ": a file changed, came or went";
    }
}
