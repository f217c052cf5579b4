// The command-line signal generator of SrcCommandLine.
#include <cmath>
#include <locale>
#include <sstream>

#include "QDspSignalGenerator.h"
#include "QDspSignalSettings.h"
#include "SrcCommandLine.h"
#include "SrcLogMessage.h"
#include "SrcMultiBytePath.h"

namespace
{
// Container values with the low 16 bits clear for the number format. They equal those in the
// conversion's table, though the option words differ in part ("aiff" here, "aif" there).
const int kWav = 0x010000, kAiff = 0x020000, kAu = 0x030000, kRaw = 0x040000, kMat4 = 0x0C0000, kRf64 = 0x220000;

// Looks at the container bits alone, so any number format may be set. DSDIFF is not among the
// cases, and GeneratorSummary names it without calling this.
const char* MajorFormatName(int format)
{
    switch (format & 0x0FFF0000)
    {
    case kWav: return "Microsoft Wave (wav)";
    case kRf64: return "RF64 Wave format (raw)";
    case kMat4: return "Matlab 4.0 (mat)";
    case kAiff: return "Audio Interchange File Format (aiff)";
    case kRaw: return "Raw Audio Data (raw)";
    case kAu: return "Sun/Next (au)";
    default: return "Unknown format";
    }
}

// Returns false so that a check can log and leave in one statement.
bool Fail(const wxString& message)
{
    SrcLogMessage(message, SRC_LOG_ERROR);
    return false;
}

// The shared range check over the values read so far, with the one option's new rate and channels.
// The values read before it have passed, and those still to come hold their defaults, so the
// first refused value is the option's own.
bool Refused(const SrcGeneratorSettings& s, long long rate, long long channels)
{
    QDspSignalSettings check;
    check.dsd = s.IsDsd();
    // Rate and channels come as arguments in a wide type, not from the settings, because the
    // settings hold an int and the check must see the number as the user typed it.
    check.sampleRate = rate;
    check.channels = channels;
    check.frequency = s.frequency;
    check.amplitudeDb = s.amplitudeDb;
    check.lengthSeconds = s.length;
    const int result = check.Check();
    if (result == QDspSignalSettings::SIGNAL_OK)
        return false;
    // The message is logged here, so a caller that gets true just returns false and adds nothing.
    Fail(wxString::FromUTF8(QDspSignalSettings::GetErrorText(result).c_str()));
    return true;
}

// The default stream formatting, whatever the process locale says.
template <typename T> std::string StreamText(T value)
{
    std::ostringstream os;
    // A locale with digit grouping could otherwise print 44100 with a separator. In the default
    // format 44100 stays "44100" and 1000.0 becomes "1000".
    os.imbue(std::locale::classic());
    os << value;
    return os.str();
}
} // namespace

const char* SrcGetEncodingDescription(int format)
{
    // Just the low 16 bits count, so the container does not matter. The texts also become part of
    // the generator's default file names, so rewording one renames those files.
    switch (format & 0xFFFF)
    {
    case 0x0000: return "No encoding";
    case 0x0002: return "16 bit fixed point";
    case 0x0003: return "24 bit fixed point";
    case 0x0004: return "32 bit fixed point";
    case 0x0006: return "32 bit floating point";
    case 0x0007: return "64 bit floating point";
    case 0x0060: return "Vorbis lossy";
    case 0xFFF1: return "Digital Direct Stream";
    default: return "Invalid encoding";
    }
}

bool SrcCommandLine::ReadGeneratorSettings(const wxCmdLineParser& parser, SrcGeneratorSettings& s)
{
    wxString value;
    // The format is read first because the later options depend on it: dff changes the default
    // sample rate, decides which kind of signal the range check assumes, and rules out a number
    // format.
    if (parser.Found("m", &value))
    {
        const struct
        {
            const char* word;
            int major;
            const char* extension;
        } formats[] = {{"wav", kWav, "wav"},    {"rf64", kRf64, "wav"}, {"mat", kMat4, "mat"},
                       {"aiff", kAiff, "aiff"}, {"raw", kRaw, "raw"},   {"au", kAu, "au"}};
        bool known = false;
        for (const auto& f : formats)
            if (value == f.word)
            {
                // Sets the container and keeps the number format: the default 0x010007 with "aiff"
                // becomes 0x020007.
                s.format = f.major | (s.format & 0xFFFF);
                s.extension = f.extension;
                known = true;
            }
        // Kept out of the table because it replaces the whole format word and the default rate
        // too. A rate given with e is read further down and still wins over 2822400.
        if (value == "dff")
        {
            s.format = SrcGeneratorSettings::DSDIFF_FORMAT;
            s.sampleRate = 2822400;
            s.extension = "dff";
            known = true;
        }
        if (!known)
            return Fail("Invalid file format. Must be one of {wav, rf64, mat, aiff, raw, au, dff}.");
    }
    if (parser.Found("l", &value))
    {
        // The number goes straight into the settings, since the range check reads it from there.
        // After a refusal the settings hold the refused value, so a caller must not use them when
        // the result is false.
        if (!value.ToCDouble(&s.length))
            return Fail("Length must be a floating point number.");
        if (Refused(s, s.sampleRate, s.channels))
            return false;
    }
    if (parser.Found("q", &value))
    {
        if (!value.ToCDouble(&s.frequency))
            return Fail("Frequency must be a floating point number.");
        if (Refused(s, s.sampleRate, s.channels))
            return false;
    }
    if (parser.Found("a", &value))
    {
        if (!value.ToCDouble(&s.amplitudeDb))
            return Fail("Amplitude must be a floating point number.");
        if (Refused(s, s.sampleRate, s.channels))
            return false;
    }
    if (parser.Found("e", &value))
    {
        long rate = 0;
        if (!value.ToCLong(&rate, 10))
            return Fail("Sample rate must be an integer.");
        if (Refused(s, rate, s.channels))
            return false;
        // Narrowed after the check has passed the full number. With a 64-bit long, a cast made
        // first would turn 4295011396 into 44100 and let it through.
        s.sampleRate = static_cast<int>(rate);
    }
    if (parser.Found("k", &value))
    {
        long channels = 0;
        if (!value.ToCLong(&channels, 10))
            return Fail("Number of channels must be an integer.");
        if (Refused(s, s.sampleRate, channels))
            return false;
        s.channels = static_cast<int>(channels);
    }
    if (parser.Found("u", &value))
    {
        // A DSDIFF word is recognised by comparing it whole, so a number format mixed into it
        // would make IsDsd false.
        if (s.IsDsd())
            return Fail("Number format can not be set in DSD mode.");
        const struct
        {
            const char* word;
            int subtype;
        } numbers[] = {{"16bit", 2}, {"24bit", 3}, {"32bit", 4}, {"float", 6}, {"double", 7}};
        bool known = false;
        for (const auto& n : numbers)
            if (value == n.word)
            {
                // Sets the number format and keeps the container: 0x020007 with "16bit" becomes
                // 0x020002.
                s.format = (s.format & 0x0FFF0000) | n.subtype;
                known = true;
            }
        if (!known)
            return Fail("Invalid number format. Must be one of {16bit, 24bit, 32bit, float, double}.");
    }

    wxString name;
    // Without o the name is made from the settings, which is why it comes after all other options.
    // The plain defaults give "test-signal-(1000.0Hz-44100Hz-1.0s-64_bit_floating_point).wav"; a
    // DSD name leaves out the encoding.
    if (!parser.Found("o", &name))
    {
        if (s.IsDsd())
            name = wxString::Format("test-signal-(%.1fHz-%iHz-%.1fs).%s", s.frequency, s.sampleRate, s.length,
                                    s.extension);
        else
        {
            wxString encoding(SrcGetEncodingDescription(s.format));
            encoding.Replace(" ", "_");
            name = wxString::Format("test-signal-(%.1fHz-%iHz-%.1fs-%s).%s", s.frequency, s.sampleRate, s.length,
                                    encoding, s.extension);
        }
    }
    s.target = wxFileName(name);
    // The extension follows the format even when the user typed another: "tone.aiff" without m
    // becomes "tone.wav", and "tone" gets the extension added.
    s.target.SetExt(s.extension);
    return true;
}

wxString SrcCommandLine::GeneratorSummary(const SrcGeneratorSettings& s)
{
    wxString text = "Signal generator settings:\n";
    text += "  Frequency:     " + StreamText(s.frequency) + "Hz\n";
    text += "  Length:        " + StreamText(s.length) + "s\n";
    text += "  Amplitude:     " + StreamText(s.amplitudeDb) + "dBFS\n";
    text += "  Sample rate:   " + StreamText(s.sampleRate);
    // A DSDIFF word has no separate number format to report, so that line appears for the other
    // formats alone.
    if (s.IsDsd())
        text += "Hz\n  Format:        DSDIFF\n";
    else
    {
        text += wxString("Hz\n  Format:        ") + MajorFormatName(s.format);
        text += wxString("\n  Number format: ") + SrcGetEncodingDescription(s.format) + "\n";
    }
    text += "  Target path:   " + s.target.GetFullPath() + "\n";
    return text;
}

// Runs the whole generation before it returns and reports the outcome through m_exitStatus alone.
// The order matters: options are checked first, then the target, and the stop signals are noted
// before the generator is given the file name.
void SrcCommandLine::RunSignalGenerator(const wxCmdLineParser& parser)
{
    SrcLogMessage("Signal generator.", SRC_LOG_INFO);
    SrcGeneratorSettings s;
    if (!ReadGeneratorSettings(parser, s))
    {
        m_exitStatus = SRC_EXIT_USAGE;
        return;
    }
    // The generator replaces no file that it was not told to, as a conversion's overwrite check.
    const wxString targetPath = s.target.GetFullPath();
    // Any kind of entry counts as existing, a directory too. Links are not followed, so a link
    // that points nowhere also blocks the run instead of being written through.
    if (!parser.Found("T") && wxFileName::Exists(targetPath, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW))
    {
        SrcLogMessage("The target \"" + targetPath +
                          "\" exists and is not replaced. If you don't care about overwrites you can\nset Korvane "
                          "into tolerant mode. See help for more information.",
                      SRC_LOG_ERROR);
        m_exitStatus = SRC_EXIT_FAILURE;
        return;
    }
    // From here on a stop signal ends the run between two blocks and the file is not kept.
    NoteStopSignals();
    const wxString summary = GeneratorSummary(s);
    // The generator takes a linear amplitude: 0 dB gives 1.0 and -20 dB gives 0.1.
    const double amplitude = std::pow(10.0, s.amplitudeDb / 20.0);
    SrcMultiBytePath path;
    const char* target = path.Convert(s.target.GetFullPath());
    QDspSignalGenerator generator;
    int result;
    if (s.IsDsd())
        result = generator.InitDsd(1, target, s.sampleRate, s.frequency, s.length, s.channels, amplitude, 4096);
    else
    {
        QDspSinkFormat format;
        format.samplerate = s.sampleRate;
        format.channels = s.channels;
        format.format = s.format;
        format.vbrQuality = 0.5f;
        result = generator.InitPcm(target, format, s.frequency, s.length, amplitude, 4096);
    }
    // Logged before the result is looked at, so the settings stand in the log above a failure as
    // well.
    SrcLogMessage(summary, SRC_LOG_INFO);
    if (result != QDspSignalGenerator::SIGGEN_OK)
    {
        SrcLogMessage("Allocation of signal generator failed with \"" +
                          wxString::FromUTF8(QDspSignalGenerator::GetErrorText(result).c_str()) + "\".",
                      SRC_LOG_ERROR);
        m_exitStatus = SRC_EXIT_FAILURE;
        return;
    }

    SrcLogMessage("Generating...", SRC_LOG_INFO);
    int lastTenth = 0;
    // The signal is tested before each step, so one that is already noted prevents the next block.
    // Step ends the loop by returning false, which is not taken as success; Close decides that
    // below.
    while (!NotedStopSignal() && generator.Step())
    {
        // Rounded down to full tenths: 5 of 20 blocks give 2.5, so "20%" is logged. Each tenth
        // appears at most once, and with few blocks some are skipped: with 4 blocks, "20%" is
        // followed by "50%".
        const int tenth = static_cast<int>(10.0f * static_cast<float>(generator.GetBlocksDone()) /
                                           static_cast<float>(generator.GetBlockCount()));
        if (tenth > lastTenth)
        {
            SrcLogMessage(wxString::Format("%i%%", tenth * 10), SRC_LOG_INFO);
            lastTenth = tenth;
        }
    }
    // Asked again instead of relying on how the loop ended, so a signal that arrives during the
    // last block also discards the file. This comes before Close, which finishes a file that is to
    // be kept.
    if (const int number = NotedStopSignal())
    {
        generator.Discard();
        SrcLogMessage(wxString::Format("%s received: the signal generator is aborted and its target is not kept.",
                                       StopSignalName(number)),
                      SRC_LOG_ERROR);
        // The same rule as for a stopped conversion: SIGTERM, number 15, gives 143.
        m_exitStatus = 128 + number;
        return;
    }
    // A disk that filled up must not end in "Done.".
    if (!generator.Close())
    {
        SrcLogMessage("Writing the signal to \"" + s.target.GetFullPath() + "\" failed.", SRC_LOG_ERROR);
        m_exitStatus = SRC_EXIT_FAILURE;
        return;
    }
    SrcLogMessage("Done.", SRC_LOG_INFO);
    m_exitStatus = SRC_EXIT_SUCCESS;
}
