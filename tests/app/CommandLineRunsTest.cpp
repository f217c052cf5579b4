// Window-less runs of the built program, without a display: a generated tone converted and
// measured, configuration files in their running order, and the exit status of each outcome.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "CommandLineTestSupport.h"
#include "PcmFile.h"
#include "QDspSignalGenerator.h"
#include "SineFit.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcMultiBytePath.h"

using cltest::Holds;
using cltest::Messages;
using cltest::RunKorvane;

namespace
{
// What ReadLeft returns. For a file that does not open, info stays zeroed and left empty, so a
// check of the sample rate also tells whether the file was there.
struct Pcm
{
    SF_INFO info = {};
    std::vector<double> left;
};

// Reads the whole interleaved file and keeps the first sample of every frame: with two channels,
// indices 0, 2, 4 and so on; with one channel, all of them.
Pcm ReadLeft(const std::string& path)
{
    Pcm p;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &p.info);
    if (!f)
        return p;
    // sf_readf_double counts in frames, so the buffer needs frames times channels values.
    std::vector<double> all(static_cast<size_t>(p.info.frames * p.info.channels));
    sf_readf_double(f, all.data(), p.info.frames);
    sf_close(f);
    for (sf_count_t i = 0; i < p.info.frames; ++i)
        p.left.push_back(all[static_cast<size_t>(i * p.info.channels)]);
    return p;
}

// Makes a 16-bit mono tone of 440 Hz and amplitude 0.25 in the test's own process. The level
// checks below rely on these two numbers. A failed ASSERT leaves only this helper, not the test
// that called it.
void MakeTone(const std::string& path, double seconds)
{
    QDspSinkFormat f;
    f.samplerate = 48000;
    f.channels = 1;
    f.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    QDspSignalGenerator g;
    ASSERT_EQ(g.InitPcm(path.c_str(), f, 440.0, seconds, 0.25, 4096), 0);
    // Step is called until it returns false, and only then is the file closed and the result of
    // Close checked.
    while (g.Step())
    {
    }
    ASSERT_TRUE(g.Close());
}

// A P2P configuration of one input into its own folder, saved as a .src file; without the
// postfix its target has the input's name.
void MakeConfiguration(const std::string& src, const std::string& input, const std::string& destination,
                       bool postfix = true)
{
    // Made here and not left to the run, so that a test can ask is_empty afterwards, which throws
    // for a path that does not exist.
    std::filesystem::create_directories(destination);
    SrcConfigurationP2P c;
    // Keeps what AddInputFile prints out of the test's own output; the captured text is dropped.
    testing::internal::CaptureStdout();
    ASSERT_EQ(c.AddInputFile(wxFileName(wxString::FromUTF8(input.c_str())), false), 0);
    testing::internal::GetCapturedStdout();
    c.SetDestination(wxString::FromUTF8(destination.c_str()));
    c.SetPostfixEnabled(postfix);
    ASSERT_EQ(c.SaveToFile(wxString::FromUTF8(src.c_str())), 0);
}

// Gives the first place of what in text. If it is absent the test is marked as failed but goes on
// with npos, the largest size_t, so an order check that expects it to come first fails as well.
size_t Position(const std::string& text, const std::string& what)
{
    const size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    return at;
}
} // namespace

// Takes a tone from the generator through a conversion from 96000 to 44100 Hz and measures level,
// frequency and residual. The same command is then repeated on the existing target, without and
// with -T.
TEST(CommandLineRuns, GeneratedToneConvertedWithP2P)
{
    TempFolder dir;
    const cltest::ProgramRun tone =
        RunKorvane({"-s", "-q", "997", "-a", "-3", "-e", "96000", "-u", "24bit", "-o", "tone"}, dir.Path());
    ASSERT_EQ(tone.status, 0) << tone.err;

    // The gain is set to 0 dB so that the tone should keep its -3 dB; the default of -0.2 dB would
    // lie far outside the tolerance of 0.01.
    const std::vector<std::string> convert = {"-c", "p2p", "-r",        "44100",         "-n", "24bit", "-g",
                                              "0",  "-t",  dir / "out", dir / "tone.wav"};
    const cltest::ProgramRun run = RunKorvane(convert, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_TRUE(Holds(Messages(run.out), "All jobs processed."));
    EXPECT_TRUE(Holds(Messages(run.out), "No configurations left to process."));

    const Pcm out = ReadLeft(dir / "out/tone-p2p.wav");
    ASSERT_EQ(out.info.samplerate, 44100);
    EXPECT_EQ(out.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    EXPECT_EQ(out.info.channels, 2);
    // Makes sure there is enough to measure. The generator's 24 blocks of 4096 frames at 96000 Hz
    // become about 45158 frames at 44100 Hz.
    ASSERT_GT(out.left.size(), 40000u);
    // The middle half, away from the filter's start and end.
    const size_t n = out.left.size(), first = n / 4, count = n / 2;
    // Copied into a vector of its own, because MeasureFrequency is given no start offset. With n =
    // 45158, first is 11289 and count 22579, so samples 11289 to 33867 are taken.
    std::vector<double> middle(out.left.begin() + static_cast<long>(first),
                               out.left.begin() + static_cast<long>(first + count));
    const sinefit::Fit fit = sinefit::FitSine(middle.data(), 0, middle.size(), 44100, 997.0);
    EXPECT_NEAR(20.0 * std::log10(fit.amplitude), -3.0, 0.01);
    EXPECT_NEAR(sinefit::MeasureFrequency(middle.data(), middle.size(), 44100, 990.0), 997.0, 1e-3);
    // Rounding to 24 bits alone leaves an RMS error of 2^-23 / sqrt(12), about -146 dB against an
    // amplitude of 0.708. The limit of -120 dB leaves some 26 dB above that.
    EXPECT_LT(20.0 * std::log10(fit.residualRms / fit.amplitude), -120.0) << "noise and distortion";

    // The target exists now: refused without the tolerant mode, converted with it.
    const cltest::ProgramRun again = RunKorvane(convert, dir.Path());
    EXPECT_EQ(again.status, SRC_EXIT_FAILURE);
    EXPECT_TRUE(Holds(Messages(again.err), "Launching conversion failed with: Overwrites detected."));
    std::vector<std::string> tolerant = convert;
    // Put in front, where it cannot come between an option and its value.
    tolerant.insert(tolerant.begin(), "-T");
    EXPECT_EQ(RunKorvane(tolerant, dir.Path()).status, 0);
}

TEST(CommandLineRuns, ConversionFailuresEndNonZero)
{
    TempFolder dir;
    // Where error is null only the exit status is checked. The third row differs from the second
    // just in the case of the mode name, which makes it a usage error.
    const struct
    {
        std::vector<std::string> args;
        int status;
        const char* error;
    } table[] = {
        {{"-c", "p2p"}, SRC_EXIT_FAILURE, nullptr}, // no inputs: the check refuses it
        {{"-c", "p2p", dir / "missing.wav"}, SRC_EXIT_FAILURE, nullptr},
        {{"-c", "P2P", dir / "missing.wav"}, SRC_EXIT_USAGE, "No or wrong conversion mode specified."},
        {{"-c", "p2p", "-g", "inf", dir / "missing.wav"}, SRC_EXIT_FAILURE, nullptr},
    };
    for (const auto& e : table)
    {
        const cltest::ProgramRun run = RunKorvane(e.args, dir.Path());
        EXPECT_EQ(run.status, e.status) << testing::PrintToString(e.args) << run.err;
        // Holds takes a std::string, which must not be built from a null pointer.
        if (e.error)
        {
            EXPECT_TRUE(Holds(Messages(run.err), e.error)) << run.err;
        }
    }
}

// Checks both orders in one log: the loading lines must come as a, b, c and the first mentions of
// the target paths as c, b, a. A second run then mixes a good file with a broken one.
TEST(CommandLineRuns, ConfigurationFilesLoadFirstToLastAndRunLastToFirst)
{
    TempFolder dir;
    for (const char* name : {"a", "b", "c"})
    {
        MakeTone(dir / (std::string(name) + ".wav"), 0.2);
        // A folder for each configuration gives the three targets paths that cannot be mistaken
        // for one another in the log.
        MakeConfiguration(dir / (std::string(name) + ".src"), dir / (std::string(name) + ".wav"),
                          dir / (std::string("out-") + name));
    }
    // Plain file names work because RunKorvane changes into dir first, and the log repeats them as
    // given.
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
        // Only the middle half is fitted, from n / 4 on for n / 2 samples. The expected level is
        // -12.04 - 0.2 = -12.24 dB.
        const sinefit::Fit fit = sinefit::FitSine(out.left.data(), n / 4, n / 2, 44100, 440.0);
        // 0.25 at the configuration's default gain of -0.2 dB.
        EXPECT_NEAR(20.0 * std::log10(fit.amplitude), 20.0 * std::log10(0.25) - 0.2, 0.02) << name;
    }

    // One file that loads in no mode: nothing runs, and the reason is told.
    std::filesystem::remove_all(dir / "out-a");
    // Emptied of the first run's target and made again, so that a file found there later can only
    // come from the second run.
    std::filesystem::create_directories(dir / "out-a");
    // The unnamed stream is destroyed at the end of the statement, so the text is on file before
    // the program starts.
    std::ofstream(dir / "broken.src") << "not a configuration\n";
    // The good file is named first and has loaded by the time the broken one fails; its folder
    // must stay empty all the same.
    const cltest::ProgramRun broken = RunKorvane({"-p", "a.src", "broken.src"}, dir.Path());
    EXPECT_EQ(broken.status, SRC_EXIT_FAILURE);
    bool told = false;
    // Only the start of the line is compared, as the reason that follows is not fixed here.
    for (const std::string& line : Messages(broken.err))
        told = told || line.rfind("Loading broken.src failed: ", 0) == 0;
    EXPECT_TRUE(told) << broken.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "out-a")) << "nothing is converted";
}

// The entry run first (the last named) writes in3/y.wav, which the entry run after it reads:
// refused before anything runs, with or without -T, naming the file.
TEST(CommandLineRuns, ATargetThatIsAnotherEntrysInputIsRefusedBeforeAnythingRuns)
{
    TempFolder dir;
    std::filesystem::create_directories(dir / "in3");
    std::filesystem::create_directories(dir / "other");
    MakeTone(dir / "in3/y.wav", 0.2);
    MakeTone(dir / "other/y.wav", 0.2);
    MakeConfiguration(dir / "a.src", dir / "in3/y.wav", dir / "out-a");
    // Without the postfix the target is named like its input, y.wav, and so falls on the input of
    // a.src in in3.
    MakeConfiguration(dir / "c.src", dir / "other/y.wav", dir / "in3", false);
    const std::string before = cltest::ReadFile(dir / "in3/y.wav");
    // In the P2P test above -T lets an existing target be replaced; here it must not help.
    for (const bool tolerant : {false, true})
    {
        SCOPED_TRACE(tolerant ? "-T" : "without -T");
        std::vector<std::string> args = {"-p", "a.src", "c.src"};
        if (tolerant)
            args.insert(args.begin(), "-T");
        const cltest::ProgramRun run = RunKorvane(args, dir.Path());
        EXPECT_EQ(run.status, SRC_EXIT_FAILURE) << run.out << run.err;
        // The / of the folder binds tighter than +, so the full paths are formed before the texts
        // are joined.
        const std::string line = "Target \"" + dir / "in3/y.wav" + "\" is the input file \"" + dir / "in3/y.wav" +
                                 "\" of another configuration of the run.";
        // Both streams are searched together, so the test does not fix which of them carries the
        // line.
        EXPECT_NE((run.out + run.err).find(line), std::string::npos) << run.out << run.err;
        // Compared inside EXPECT_TRUE, so that a difference does not print the bytes of two WAV
        // files.
        EXPECT_TRUE(cltest::ReadFile(dir / "in3/y.wav") == before) << "the input is not replaced";
        EXPECT_TRUE(std::filesystem::is_empty(dir / "out-a")) << "nothing is converted";
        EXPECT_EQ(run.out.find("Job 1 of 1 processed."), std::string::npos) << run.out;
    }
}

// Rates are judged by mode: 44100 serves P2P runs elsewhere but is refused for P2D, and 2822400
// serves P2D but is refused for D2P. Each of the eight rows runs twice, and neither run may leave
// a destination folder.
TEST(CommandLineRuns, RefusedRatesEndAsUsageErrorsAndMakeNothing)
{
    TempFolder dir;
    const std::string in = dir.MakeDir("in");
    MakeTone(in + "/tone.wav", 0.1);
    QDspSignalGenerator dsd;
    // The D2P rows get a real DSD file, so that their refusal is due to the rate and not to a
    // missing input.
    ASSERT_EQ(dsd.InitDsd(1, (in + "/take.dff").c_str(), 2822400, 1000, 0.01, 2, 0.5, 4096), 0);
    while (dsd.Step())
    {
    }
    ASSERT_TRUE(dsd.Close());
    const struct
    {
        const char* mode;
        const char* rate;
        const char* input;
    } table[] = {{"p2d", "44100", "tone.wav"},   {"p2d", "0", "tone.wav"},      {"p2d", "2822401", "tone.wav"},
                 {"p2p", "12345", "tone.wav"},   {"p2p", "0", "tone.wav"},      {"p2p", "5644800", "tone.wav"},
                 {"d2p", "2822401", "take.dff"}, {"d2p", "2822400", "take.dff"}};
    for (const auto& e : table)
    {
        // Once into the default destination beside the input, once into a named one.
        for (bool named : {false, true})
        {
            std::vector<std::string> args = {"-c", e.mode, "-r", e.rate, in + "/" + e.input};
            // Inserted before the last element, which keeps the input file at the end of the
            // command line.
            if (named)
                args.insert(args.end() - 1, {"-t", dir / "out"});
            const cltest::ProgramRun run = RunKorvane(args, dir.Path());
            EXPECT_EQ(run.status, SRC_EXIT_USAGE) << testing::PrintToString(args) << run.err;
            std::string mode = e.mode;
            // The message names the mode in capitals: "p2d" is looked for as "P2D".
            for (char& c : mode)
                c = static_cast<char>(toupper(c));
            EXPECT_TRUE(Holds(Messages(run.err), "Invalid target sample rate for " + mode + " conversions."))
                << run.err;
            EXPECT_FALSE(std::filesystem::exists(in + "/src")) << testing::PrintToString(args);
            EXPECT_FALSE(std::filesystem::exists(dir / "out")) << testing::PrintToString(args);
        }
    }
}

// A number format the container cannot hold ends the run before any folder is made.
TEST(CommandLineRuns, UnheldNumberFormatsEndAsUsageErrorsAndMakeNothing)
{
    TempFolder dir;
    const std::string in = dir.MakeDir("in");
    MakeTone(in + "/tone.wav", 0.05);
    // The number format is the last element of every row, which pair.back() below relies on. The
    // last row names no container and so tests the default one.
    const std::vector<std::vector<std::string>> pairs = {{"-f", "flac", "-n", "float"}, {"-f", "flac", "-n", "32bit"},
                                                         {"-f", "mat", "-n", "24bit"},  {"-f", "sd2", "-n", "float"},
                                                         {"-f", "caf", "-n", "vorbis"}, {"-n", "vorbis"}};
    for (const auto& pair : pairs)
        for (bool named : {false, true})
        {
            std::vector<std::string> args = {"-c", "p2p"};
            args.insert(args.end(), pair.begin(), pair.end());
            if (named)
                args.insert(args.end(), {"-t", dir / "out"});
            args.push_back(in + "/tone.wav");
            const cltest::ProgramRun run = RunKorvane(args, dir.Path());
            EXPECT_EQ(run.status, SRC_EXIT_USAGE) << testing::PrintToString(args) << run.err;
            // The text before "cannot hold" is left out of the search, because the last row has no
            // container name to build it from.
            EXPECT_NE(run.err.find("cannot hold number format " + pair.back() + "; it holds "), std::string::npos)
                << run.err;
            EXPECT_FALSE(std::filesystem::exists(in + "/src")) << testing::PrintToString(args);
            EXPECT_FALSE(std::filesystem::exists(dir / "out")) << testing::PrintToString(args);
        }
}

// Latin-1 tag text (INFO and AIFF) into FLAC: every input converts, with its text as UTF-8.
TEST(CommandLineRuns, Latin1TagsReachFlacTargetsAsUtf8)
{
    TempFolder dir;
    const std::string in = dir.MakeDir("in");
    PcmFileExtras extras;
    // The hex escape ends before the n, which is no hex digit, so the byte FC is followed by
    // "nstler".
    extras.tags = {{SF_STR_TITLE, "Nocturne"}, {SF_STR_ARTIST, "K\xfcnstler"}};
    // 4800 samples are 0.1 s at 48000 Hz. A step of 0.05 radians per sample makes 0.05 * 48000 /
    // (2 * pi), about 382 Hz.
    std::vector<double> tone(4800);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5 * std::sin(0.05 * static_cast<double>(i));
    ASSERT_TRUE(WritePcmFile(in + "/info.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, {tone}, extras));
    ASSERT_TRUE(WritePcmFile(in + "/name.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000, {tone}, extras));
    const cltest::ProgramRun run = RunKorvane(
        {"-c", "p2p", "-r", "44100", "-f", "flac", "-t", dir / "out", in + "/info.wav", in + "/name.aif"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "out"))
        names.push_back(entry.path().filename().string());
    // A directory_iterator gives its entries in no particular order.
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"info-p2p.flac", "name-p2p.flac"})) << run.out;
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::string path = dir / ("out/" + name);
        SF_INFO info = SF_INFO();
        SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(f, nullptr);
        // A null pointer means that the tag is absent; it is turned into an empty text below so
        // that the check fails instead of crashing. The strings belong to the open file and are
        // read before sf_close.
        const char* artist = sf_get_string(f, SF_STR_ARTIST);
        const char* title = sf_get_string(f, SF_STR_TITLE);
        // U+00FC is the single byte FC in Latin-1 and the two bytes C3 BC in UTF-8.
        EXPECT_EQ(std::string(artist ? artist : ""), "K\xc3\xbcnstler");
        EXPECT_STREQ(title ? title : "", "Nocturne");
        sf_close(f);
        // The audio is there too: the tone at the default gain, in the middle half.
        const Pcm out = ReadLeft(path);
        ASSERT_EQ(out.info.samplerate, 44100);
        // 0.1 s at 44100 Hz is about 4410 frames.
        ASSERT_GT(out.left.size(), 4000u);
        const size_t n = out.left.size();
        const sinefit::Fit fit = sinefit::FitSine(out.left.data(), n / 4, n / 2, 44100, 0.05 * 48000 / (2 * M_PI));
        // Dividing by the source amplitude of 0.5 leaves only the gain, expected at -0.2 dB.
        EXPECT_NEAR(20.0 * std::log10(fit.amplitude / 0.5), -0.2, 0.01);
    }
}

// A rate in a configuration file is judged with the rest of it, before any job makes a folder.
TEST(CommandLineRuns, AP2DFileWithAPcmRateIsRefusedBeforeAnythingIsMade)
{
    TempFolder dir;
    MakeTone(dir / "tone.wav", 0.05);
    SrcConfigurationP2D c;
    testing::internal::CaptureStdout();
    ASSERT_EQ(c.AddInputFile(wxFileName(wxString::FromUTF8((dir / "tone.wav").c_str())), false), 0);
    testing::internal::GetCapturedStdout();
    // MakeConfiguration is not used here: it would create the destination, whose absence is
    // checked at the end.
    c.SetDestination(wxString::FromUTF8((dir / "out").c_str()));
    // The setter takes the PCM rate and returns 0, so the refusal has to come from the run itself.
    ASSERT_EQ(c.SetTargetRate(44100), 0);
    ASSERT_EQ(c.SaveToFile(wxString::FromUTF8((dir / "p2d.src").c_str())), 0);
    // Makes sure that the rate really is in the file; otherwise the run might be refused for
    // another reason.
    ASSERT_NE(cltest::ReadFile(dir / "p2d.src").find("RATE=44100"), std::string::npos);

    const cltest::ProgramRun run = RunKorvane({"-p", "p2d.src"}, dir.Path());
    // A bad rate from a file ends as a failure, while the same rate given with -r ends as a usage
    // error.
    EXPECT_EQ(run.status, SRC_EXIT_FAILURE) << run.err;
    EXPECT_NE((run.out + run.err).find("Invalid DSD rate."), std::string::npos) << run.out << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out"));
}

TEST(CommandLineRuns, NamesThatAreNoUtf8ConvertUnderTheirOwnBytes)
{
    // Latin-1 bytes, as an old archive or another system may have named them.
    TempFolder dir;
    // Neither name is valid UTF-8: FF never occurs in it, and E9 would have to be followed by two
    // continuation bytes.
    const std::string name = "caf\xe9", folder = dir / "\xffout";
    MakeTone(dir / (name + ".wav"), 0.3);
    // Returns the level of the fitted tone in dB. A missing or very short file gives -999, which
    // no tolerance here accepts; a fatal ASSERT is not possible in a lambda that returns a value.
    const auto measure = [](const std::string& path)
    {
        const Pcm out = ReadLeft(path);
        EXPECT_EQ(out.info.samplerate, 44100) << path;
        const size_t n = out.left.size();
        if (n < 1000)
            return -999.0;
        const sinefit::Fit fit = sinefit::FitSine(out.left.data(), n / 4, n / 2, 44100, 440.0);
        return 20.0 * std::log10(fit.amplitude);
    };
    // About -12.24 dB, expected of both runs below.
    const double level = 20.0 * std::log10(0.25) - 0.2; // the tone at the default gain

    const cltest::ProgramRun run = RunKorvane({"-c", "p2p", "-t", folder, name + ".wav"}, dir.Path());
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NEAR(measure(folder + "/" + name + "-p2p.wav"), level, 0.02);

    // The same from a configuration file that the program's own writer made of those bytes.
    SrcMultiBytePath::UseForFileNames();
    SrcConfigurationP2P c;
    testing::internal::CaptureStdout();
    // ToText is used in place of the FromUTF8 of the other tests, which yields an empty string for
    // bytes that are not valid UTF-8.
    ASSERT_EQ(c.AddInputFile(wxFileName(SrcMultiBytePath::ToText((dir / (name + ".wav")).c_str())), false), 0);
    testing::internal::GetCapturedStdout();
    // A second folder, so that the target of the first run cannot be taken for this one.
    c.SetDestination(SrcMultiBytePath::ToText((folder + "2").c_str()));
    // Takes the place of "-p2p" in the target's name and is no valid UTF-8 either, so the postfix
    // has to survive the file as well.
    c.SetPostfix(SrcMultiBytePath::ToText("-\xe0"));
    ASSERT_EQ(c.SaveToFile(SrcMultiBytePath::ToText((dir / (name + ".src")).c_str())), 0);
    const std::string text = cltest::ReadFile(dir / (name + ".src"));
    // The path must stand in the file byte for byte; the line feed in the search makes sure that
    // nothing follows it.
    EXPECT_NE(text.find("INPUT_0=" + (dir / (name + ".wav")) + "\n"), std::string::npos) << text;

    const cltest::ProgramRun fromFile = RunKorvane({"-p", name + ".src"}, dir.Path());
    ASSERT_EQ(fromFile.status, 0) << fromFile.out << fromFile.err;
    EXPECT_NEAR(measure(folder + "2/" + name + "-\xe0.wav"), level, 0.02);
}
