// Window-less runs of the built program, without a display: a generated tone converted and
// measured, configuration files in their running order, and the exit status of each outcome.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>

#include "CommandLineTestSupport.h"
#include "QDspSignalGenerator.h"
#include "SineFit.h"
#include "SrcConfigurationP2P.h"

using cltest::Holds;
using cltest::Messages;
using cltest::RunKorvane;

namespace
{
struct Pcm
{
    SF_INFO info = {};
    std::vector<double> left;
};

Pcm ReadLeft(const std::string& path)
{
    Pcm p;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &p.info);
    if (!f)
        return p;
    std::vector<double> all(static_cast<size_t>(p.info.frames * p.info.channels));
    sf_readf_double(f, all.data(), p.info.frames);
    sf_close(f);
    for (sf_count_t i = 0; i < p.info.frames; ++i)
        p.left.push_back(all[static_cast<size_t>(i * p.info.channels)]);
    return p;
}

void MakeTone(const std::string& path, double seconds)
{
    QDspSinkFormat f;
    f.samplerate = 48000;
    f.channels = 1;
    f.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    QDspSignalGenerator g;
    ASSERT_EQ(g.InitPcm(path.c_str(), f, 440.0, seconds, 0.25, 4096), 0);
    while (g.Step())
    {
    }
    ASSERT_TRUE(g.Close());
}

// A P2P configuration of one input into its own folder, saved as a .src file.
void MakeConfiguration(const std::string& src, const std::string& input, const std::string& destination)
{
    std::filesystem::create_directories(destination);
    SrcConfigurationP2P c;
    testing::internal::CaptureStdout();
    ASSERT_EQ(c.AddInputFile(wxFileName(wxString::FromUTF8(input.c_str())), false), 0);
    testing::internal::GetCapturedStdout();
    c.m_destination = wxString::FromUTF8(destination.c_str());
    ASSERT_EQ(c.SaveToFile(wxString::FromUTF8(src.c_str())), 0);
}

size_t Position(const std::string& text, const std::string& what)
{
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at;
}
}  // namespace

TEST(CommandLineRuns, GeneratedToneConvertedWithP2P)
{
    TempFolder dir;
    const cltest::ProgramRun tone =
        RunKorvane({"-s", "-q", "997", "-a", "-3", "-e", "96000", "-u", "24bit", "-o", "tone"}, dir.Path());
    ASSERT_EQ(tone.status, 0) << tone.err;

    const std::vector<std::string> convert = {"-c", "p2p", "-r", "44100", "-n", "24bit", "-g", "0", "-t",
                                              dir / "out", dir / "tone.wav"};
    const cltest::ProgramRun run = RunKorvane(convert, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Holds(Messages(run.out), "All jobs processed."));
    EXPECT_TRUE(Holds(Messages(run.out), "No configurations left to process."));

    const Pcm out = ReadLeft(dir / "out/tone-p2p.wav");
    ASSERT_EQ(out.info.samplerate, 44100);
    EXPECT_EQ(out.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(out.info.channels, 2);
    ASSERT_GT(out.left.size(), 40000u);
    // The middle half, away from the filter's start and end.
    const size_t n = out.left.size(), first = n / 4, count = n / 2;
    std::vector<double> middle(out.left.begin() + static_cast<long>(first),
                               out.left.begin() + static_cast<long>(first + count));
    const sinefit::Fit fit = sinefit::FitSine(middle.data(), 0, middle.size(), 44100, 997.0);
    EXPECT_NEAR(20.0 * std::log10(fit.amplitude), -3.0, 0.01);
    EXPECT_NEAR(sinefit::MeasureFrequency(middle.data(), middle.size(), 44100, 990.0), 997.0, 1e-3);
    EXPECT_LT(20.0 * std::log10(fit.residualRms / fit.amplitude), -120.0) << "noise and distortion";

    // The target exists now: refused without the tolerant mode, converted with it.
    const cltest::ProgramRun again = RunKorvane(convert, dir.Path());
    EXPECT_EQ(again.status, SRC_EXIT_FAILURE);
    EXPECT_TRUE(Holds(Messages(again.err), "Launching conversion failed with: Overwrites detected."));
    std::vector<std::string> tolerant = convert;
    tolerant.insert(tolerant.begin(), "-T");
    EXPECT_EQ(RunKorvane(tolerant, dir.Path()).status, 0);
}

TEST(CommandLineRuns, ConversionFailuresEndNonZero)
{
    TempFolder dir;
    const struct
    {
        std::vector<std::string> args;
        int status;
        const char* error;
    } table[] = {
        {{"-c", "p2p"}, SRC_EXIT_FAILURE, nullptr},  // no inputs: the check refuses it
        {{"-c", "p2p", dir / "missing.wav"}, SRC_EXIT_FAILURE, nullptr},
        {{"-c", "P2P", dir / "missing.wav"}, SRC_EXIT_USAGE, "No or wrong conversion mode specified."},
        {{"-c", "p2p", "-g", "inf", dir / "missing.wav"}, SRC_EXIT_FAILURE, nullptr},
    };
    for (const auto& e : table)
    {
        const cltest::ProgramRun run = RunKorvane(e.args, dir.Path());
        EXPECT_EQ(run.status, e.status) << testing::PrintToString(e.args) << run.err;
        if (e.error)
        {
            EXPECT_TRUE(Holds(Messages(run.err), e.error)) << run.err;
        }
    }
}

TEST(CommandLineRuns, ConfigurationFilesLoadFirstToLastAndRunLastToFirst)
{
    TempFolder dir;
    for (const char* name : {"a", "b", "c"})
    {
        MakeTone(dir / (std::string(name) + ".wav"), 0.2);
        MakeConfiguration(dir / (std::string(name) + ".src"), dir / (std::string(name) + ".wav"),
                          dir / (std::string("out-") + name));
    }
    const cltest::ProgramRun run = RunKorvane({"-p", "a.src", "b.src", "c.src"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    const std::string& log = run.out;
    EXPECT_LT(Position(log, "Loading a.src..."), Position(log, "Loading b.src..."));
    EXPECT_LT(Position(log, "Loading b.src..."), Position(log, "Loading c.src..."));
    const size_t c = Position(log, "out-c/c-p2p.wav"), b = Position(log, "out-b/b-p2p.wav"),
                 a = Position(log, "out-a/a-p2p.wav");
    EXPECT_LT(c, b);
    EXPECT_LT(b, a);
    for (const char* name : {"a", "b", "c"})
    {
        const Pcm out = ReadLeft(dir / (std::string("out-") + name + "/" + name + "-p2p.wav"));
        ASSERT_EQ(out.info.samplerate, 44100) << name;
        const size_t n = out.left.size();
        const sinefit::Fit fit = sinefit::FitSine(out.left.data(), n / 4, n / 2, 44100, 440.0);
        // 0.25 at the configuration's default gain of -0.2 dB.
        EXPECT_NEAR(20.0 * std::log10(fit.amplitude), 20.0 * std::log10(0.25) - 0.2, 0.02) << name;
    }

    // One file that loads in no mode: nothing runs, and the reason is told.
    std::filesystem::remove_all(dir / "out-a");
    std::filesystem::create_directories(dir / "out-a");
    std::ofstream(dir / "broken.src") << "not a configuration\n";
    const cltest::ProgramRun broken = RunKorvane({"-p", "a.src", "broken.src"}, dir.Path());
    EXPECT_EQ(broken.status, SRC_EXIT_FAILURE);
    bool told = false;
    for (const std::string& line : Messages(broken.err))
        told = told || line.rfind("Loading broken.src failed: ", 0) == 0;
    EXPECT_TRUE(told) << broken.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out-a")) << "nothing is converted";
}
