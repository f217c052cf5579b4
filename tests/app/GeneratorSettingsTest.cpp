/*
 * Runs signal generator command lines through SrcCommandLine::ReadGeneratorSettings and compares
 * the settings, the error text and the printed summary with expected values. The two table tests
 * share one helper that parses, captures stderr and returns a single result, with fresh objects
 * for each row. The summary test calls the reader directly and passes the settings on to
 * GeneratorSummary. Texts are compared whole, so a reworded message needs its expected string
 * changed here as well.
 */
#include <gtest/gtest.h>

#include "CommandLineTestSupport.h"
#include "SrcCommandLine.h"

using cltest::Parsed;

namespace
{
struct Outcome
{
    bool ok;
    SrcGeneratorSettings settings;
    std::string error;
};

Outcome Read(const std::vector<std::string>& args)
{
    // Parsing comes before the capture starts, so anything the parser itself writes to stderr
    // stays out of the error.
    Parsed p(args);
    Outcome o;
    testing::internal::CaptureStderr();
    o.ok = SrcCommandLine::ReadGeneratorSettings(*p, o.settings);
    const auto lines = cltest::Messages(testing::internal::GetCapturedStderr());
    // Only the last message is kept, so a reader that reports several problems is judged by its
    // final one.
    if (!lines.empty())
        o.error = lines.back();
    return o;
}
} // namespace

TEST(GeneratorSettings, DefaultsAndNames)
{
    const struct
    {
        std::vector<std::string> args;
        // The last hex digit of format follows -u: 2 for 16bit, 3 for 24bit, 4 for 32bit, 6 for
        // float, and 7 when a non-dff row leaves it out.
        int format, rate, channels;
        // The -q 440.25 row expects 440.2 because one decimal is kept and the exact tie goes to
        // the even digit. A dff name carries no number format, and rf64 shares the wav extension.
        const char* name;
    } table[] = {
        {{"-s"}, 0x010007, 44100, 2, "test-signal-(1000.0Hz-44100Hz-1.0s-64_bit_floating_point).wav"},
        {{"-s", "-m", "dff"}, 0x0FF10000, 2822400, 2, "test-signal-(1000.0Hz-2822400Hz-1.0s).dff"},
        {{"-s", "-m", "dff", "-e", "5644800", "-k", "6", "-q", "440.25", "-l", "0.5"},
         0x0FF10000,
         5644800,
         6,
         "test-signal-(440.2Hz-5644800Hz-0.5s).dff"},
        {{"-s", "-m", "rf64", "-u", "24bit", "-e", "96000", "-k", "1"},
         0x220003,
         96000,
         1,
         "test-signal-(1000.0Hz-96000Hz-1.0s-24_bit_fixed_point).wav"},
        {{"-s", "-m", "mat", "-u", "16bit"},
         0x0C0002,
         44100,
         2,
         "test-signal-(1000.0Hz-44100Hz-1.0s-16_bit_fixed_point).mat"},
        {{"-s", "-m", "au", "-u", "float"},
         0x030006,
         44100,
         2,
         "test-signal-(1000.0Hz-44100Hz-1.0s-32_bit_floating_point).au"},
        {{"-s", "-u", "32bit", "-m", "raw"},
         0x040004,
         44100,
         2,
         "test-signal-(1000.0Hz-44100Hz-1.0s-32_bit_fixed_point).raw"},
        // The format decides the extension, whatever the name says.
        {{"-s", "-o", "out.txt", "-m", "aiff"}, 0x020007, 44100, 2, "out.aiff"},
        {{"-s", "-o", "tone"}, 0x010007, 44100, 2, "tone.wav"},
    };
    for (const auto& e : table)
    {
        const Outcome o = Read(e.args);
        // A refused row ends the whole test, since its settings would mean nothing.
        ASSERT_TRUE(o.ok) << testing::PrintToString(e.args) << o.error;
        EXPECT_EQ(o.settings.format, e.format) << testing::PrintToString(e.args);
        EXPECT_EQ(o.settings.sampleRate, e.rate) << testing::PrintToString(e.args);
        EXPECT_EQ(o.settings.channels, e.channels) << testing::PrintToString(e.args);
        EXPECT_EQ(o.settings.target.GetFullPath(), e.name);
    }
}

TEST(GeneratorSettings, RefusedValues)
{
    const struct
    {
        std::vector<std::string> args;
        // An amplitude of 7000 is finite in dB, but as a factor it is 10^(7000/20) = 10^350,
        // beyond a double's range of about 1.8e308. A rate of 4294967296 is 2^32, which would wrap
        // to 0 if cut to 32 bits.
        const char* error;
    } table[] = {
        {{"-m", "WAV"}, "Invalid file format. Must be one of {wav, rf64, mat, aiff, raw, au, dff}."},
        {{"-m", "dff", "-e", "44100"}, "Sample rate must be one of {2822400, 5644800} in DSD mode."},
        {{"-m", "dff", "-u", "24bit"}, "Number format can not be set in DSD mode."},
        {{"-u", "8bit"}, "Invalid number format. Must be one of {16bit, 24bit, 32bit, float, double}."},
        {{"-l", "long"}, "Length must be a floating point number."},
        {{"-q", "loud"}, "Frequency must be a floating point number."},
        {{"-a", "x"}, "Amplitude must be a floating point number."},
        {{"-e", "44.1k"}, "Sample rate must be an integer."},
        {{"-k", "two"}, "Number of channels must be an integer."},
        // Values that would never end, overflow or allocate without bound.
        {{"-l", "-1"}, "Length must be a number of seconds from 0 to 86400."},
        {{"-l", "nan"}, "Length must be a number of seconds from 0 to 86400."},
        {{"-l", "inf"}, "Length must be a number of seconds from 0 to 86400."},
        {{"-l", "1e12"}, "Length must be a number of seconds from 0 to 86400."},
        {{"-q", "nan"}, "Frequency must be a finite number."},
        {{"-a", "inf"}, "Amplitude must be a finite number of dB."},
        {{"-a", "7000"}, "Amplitude must be a finite number of dB."},
        {{"-e", "0"}, "Sample rate must be an integer from 1 to 2147483647."},
        {{"-e", "-44100"}, "Sample rate must be an integer from 1 to 2147483647."},
        {{"-e", "4294967296"}, "Sample rate must be an integer from 1 to 2147483647."},
        {{"-k", "0"}, "Number of channels must be from 1 to 1024."},
        {{"-k", "65536"}, "Number of channels must be from 1 to 1024."},
        {{"-m", "dff", "-k", "1001"}, "Number of channels must be from 1 to 1000 in DSD mode."},
        {{"-m", "dff", "-k", "70000"}, "Number of channels must be from 1 to 1000 in DSD mode."},
    };
    for (const auto& e : table)
    {
        std::vector<std::string> args = e.args;
        // The rows leave -s out; it goes in front so that each option stays next to its value.
        args.insert(args.begin(), "-s");
        const Outcome o = Read(args);
        EXPECT_FALSE(o.ok) << testing::PrintToString(e.args);
        EXPECT_EQ(o.error, e.error) << testing::PrintToString(e.args);
    }
    // Zero length is a valid, empty signal.
    EXPECT_TRUE(Read({"-s", "-l", "0"}).ok);
}

TEST(GeneratorSettings, Summary)
{
    SrcGeneratorSettings pcm;
    // The -6 must be taken as the value of -a and not as an option. The summary drops trailing
    // zeros: the default length reads 1s here but 1.0s in a default file name.
    Parsed p({"-s", "-a", "-6", "-q", "440.5", "-o", "/tmp/x"});
    ASSERT_TRUE(SrcCommandLine::ReadGeneratorSettings(*p, pcm));
    EXPECT_EQ(
        SrcCommandLine::GeneratorSummary(pcm),
        "Signal generator settings:\n  Frequency:     440.5Hz\n  Length:        1s\n  Amplitude:     -6dBFS\n"
        "  Sample rate:   44100Hz\n  Format:        Microsoft Wave (wav)\n  Number format: 64 bit floating point\n"
        "  Target path:   /tmp/x.wav\n");
    SrcGeneratorSettings dsd;
    // The .wav in the given path must turn into .dff, and the DSDIFF summary has no number format
    // line.
    Parsed d({"-s", "-m", "dff", "-l", "2.5", "-o", "/tmp/y.wav"});
    ASSERT_TRUE(SrcCommandLine::ReadGeneratorSettings(*d, dsd));
    EXPECT_EQ(SrcCommandLine::GeneratorSummary(dsd),
              "Signal generator settings:\n  Frequency:     1000Hz\n  Length:        2.5s\n  Amplitude:     0dBFS\n"
              "  Sample rate:   2822400Hz\n  Format:        DSDIFF\n  Target path:   /tmp/y.dff\n");
}
