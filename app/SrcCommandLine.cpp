/*
 * Decides from the arguments what a start of the program does and prepares that run. One option
 * table feeds the parser, the help text and the early check for a window start, so an option added
 * there reaches all three. Run applies the settings that hold for every kind of run first, then
 * hands over to the generator, the conversion or the configuration files, or else collects .src
 * files for the window. Its result tells start-up whether to go on, while m_exitStatus and
 * m_handledOnCommandLine carry the details. IsWindowStart repeats Run's choice without its
 * effects, so a change to one needs the same change in the other.
 */
#include "SrcCommandLine.h"

#include <algorithm>
#include <csignal>

#include <wx/filename.h>
#include <wx/msgout.h>

#include "QDspRandomSeed.h"
#include "SrcConversionBase.h"
#include "SrcLogMessage.h"
#include "SrcWrapText.h"

// The switches s, p, R and T carry the string type on purpose: the parser ignores it for switches.
const wxCmdLineEntryDesc CommandLineOptions[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "Display this help\n\n", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, "s", "sig", "Run the signal generator.", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "q", "s_freq", "Generator frequency in Hz.", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "a", "s_amp", "Generator amplitude in dB.", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "l", "s_len", "Generator signal length in seconds.", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "o", "s_out", "Generator output file name.", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "e", "s_rate", "Generator sample rate in Hz.", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "m", "s_format", "Generator file format, one of {wav, rf64, mat, aiff, raw, au, dff}.",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "u", "s_number", "Generator number format. One of {16bit, 24bit, 32bit, float, double}.",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "k", "s_channels", "Generator number of channels.\n\n", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "c", "conv",
     "Run a conversion from the command line. One of {p2p, p2d, d2p}. Source files passed as parameters.",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "r", "rate",
     "Set target sample rate. One of {44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000} for P2P and "
     "D2P, one of {2822400, 5644800} for P2D.",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "t", "target", "Set target directory.", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "f", "format",
     "Set target file format. One of {wav, aif, rf64, sd2, mat, caf, raw, flac, ogg} for P2P and D2P, one of "
     "{dff} for P2D.",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "n", "number",
     "Set target number format. One of {16bit, 24bit, 32bit, float, double, vorbis}. P2P and D2P only.",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "d", "dither",
     "Set dither. One of {off, tpdf, powr1, powr2, powr3} in P2P and D2P, one of {off, tpdf} in P2D.",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "g", "gain", "Set conversion gain in dB.", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, "b", "batch", "Set conversion batch mode. One of {normal, smart, all, split}.\n\n",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "p", "process",
     "Process configuration files from the command line. Configuration passed as parameters.\n\n",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "R", "regression", "Enable regression testing mode (disable random/time dependent code).\n",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "T", "tolerant",
     "Set Korvane into tolerant mode. In tolerant mode overwrites and collisions are ignored.\n", wxCMD_LINE_VAL_STRING,
     0},
    {wxCMD_LINE_OPTION, "V", "verbose", "Set Korvane's verbose mode. One of {none, error, warning, all}.\n\n",
     wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr,
     "If conversion pass source files, if process configurations pass configuration files.", wxCMD_LINE_VAL_STRING,
     wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

namespace
{
// -1 for a word that is no verbosity.
int VerbosityOf(const wxString& word)
{
    // The position of a word is the verbosity handed to SrcSetVerbosity, so the order counts:
    // "warning" gives 2. The comparison is case-sensitive, so "Warning" gives -1.
    const char* const words[] = {"none", "error", "warning", "all"};
    for (int v = 0; v < 4; ++v)
        if (word == words[v])
            return v;
    return -1;
}

// Swallows the parser's own messages while the window start is decided.
class QuietOutput : public wxMessageOutput
{
protected:
    void Output(const wxString&) override {}
};
} // namespace

// The timer gets this object as its owner and an id of its own, and the Bind with the same id
// below routes its ticks to OnSignalTimer.
SrcCommandLine::SrcCommandLine() : m_signalTimer(this, SIGNAL_TIMER_ID)
{
    m_runner.SetNextHandler(this);
    Bind(SrcEvtAllJobsDone, &SrcCommandLine::OnConversionDone, this);
    Bind(wxEVT_TIMER, &SrcCommandLine::OnSignalTimer, this, SIGNAL_TIMER_ID);
}

SrcCommandLine::~SrcCommandLine()
{
    // The members are destroyed after this body, the runner last because it is declared first.
    // Cutting the link here keeps an event in the runner from being passed on to an object whose
    // batch and timer are already gone.
    m_runner.SetNextHandler(nullptr);
}

void SrcCommandLine::InitParser(wxCmdLineParser& parser) const
{
    parser.SetDesc(CommandLineOptions);
}

wxString SrcCommandLine::GetHelpText()
{
    wxString help =
        "\n Korvane commandline help. Usage:\n\n    <executable> <switch> <<option> <option value>> <parameters>\n\n\n";
    // The longest long name sets the column width, so that the descriptions line up. The parameter
    // entry has no name and is left out.
    int width = 0;
    for (const wxCmdLineEntryDesc* e = CommandLineOptions; e->kind != wxCMD_LINE_NONE; ++e)
        if (e->kind != wxCMD_LINE_PARAM && e->longName)
            width = std::max(width, static_cast<int>(wxString(e->longName).length()));
    for (const wxCmdLineEntryDesc* e = CommandLineOptions; e->kind != wxCMD_LINE_NONE; ++e)
    {
        wxString line;
        if (e->kind == wxCMD_LINE_PARAM)
            line = wxString::Format("  (%s) %s\n", "parameters", e->description);
        else
            line = wxString::Format("  -%s --%-*s (%s) %s\n", e->shortName, width, e->longName,
                                    e->kind == wxCMD_LINE_OPTION ? "option" : "switch", e->description);
        // The 27 is the column where an option's description starts: 7 characters up to the long
        // name, 10 for the longest name ("s_channels", "regression"), then 10 for the bracketed
        // kind and its spaces. A longer option name moves that column, and this number has to move
        // with it.
        SrcWrapText(help, line, 80, 27);
    }
    return help;
}

bool SrcCommandLine::IsWindowStart(int argc, wxChar** argv)
{
    // Set returns the output that was in place. It is put back right after parsing, and the second
    // Set hands back the quiet one for deletion, so neither is leaked or left installed.
    wxMessageOutput* previous = wxMessageOutput::Set(new QuietOutput);
    wxCmdLineParser parser(CommandLineOptions, argc, argv);
    const int parsed = parser.Parse(false);
    delete wxMessageOutput::Set(previous);
    // Parse gives -1 when help was asked for and a positive number for a syntax error; neither is
    // a window start.
    if (parsed != 0)
        return false;
    wxString verbosity;
    if (parser.Found("V", &verbosity) && VerbosityOf(verbosity) < 0)
        return false;
    wxString mode;
    return !parser.Found("s") && !parser.Found("c", &mode) && !parser.Found("p");
}

bool SrcCommandLine::Run(const wxCmdLineParser& parser)
{
    // Set before the first return, so that a refused option also counts as handled. Just the
    // window start at the end takes it back.
    m_handledOnCommandLine = true;

    wxString value;
    if (parser.Found("V", &value))
    {
        // Handled before the other options, so that the messages they log already come under the
        // chosen verbosity.
        const int verbosity = VerbosityOf(value);
        if (verbosity < 0)
        {
            SrcLogMessage("Invalid verbose mode \"" + value + "\".", SRC_LOG_ERROR);
            m_exitStatus = SRC_EXIT_USAGE;
            return false;
        }
        SrcSetVerbosity(verbosity);
    }
    if (parser.Found("R"))
    {
        QDspSetRegressionTestMode(true);
        SrcLogMessage("QDspLib has been set into regression test mode.", SRC_LOG_INFO);
    }
    if (parser.Found("T"))
    {
        // These flags reach conversions through the runner. The generator does not use the runner
        // and looks up T itself.
        m_runner.SetIgnoreOverwrites(true);
        m_runner.SetIgnoreCollisions(true);
        SrcLogMessage("Korvane has been set into tolerant mode.", SRC_LOG_INFO);
    }
    // All three are looked up before one is chosen, because the signal setting below depends on
    // any of them. The word of c that lands in value is not used here; SetUpConversion reads it
    // again.
    const bool generator = parser.Found("s"), conversion = parser.Found("c", &value), process = parser.Found("p");
    // A file-size limit then fails the write like a full disk, with its message, instead of
    // ending the process with a partial file. A window start keeps the default.
    if (generator || conversion || process)
        signal(SIGXFSZ, SIG_IGN);
    // The generator comes before a conversion, and a conversion before configuration files: with
    // both s and c given, just the signal is generated. It has finished when the call returns, so
    // the result is false even on success, and m_exitStatus tells the outcome.
    if (generator)
    {
        RunSignalGenerator(parser);
        return false;
    }
    if (conversion)
        return RunConversion(parser);
    if (process)
        return ProcessConfigurations(parser);

    // Window start: the .src files in the order last parameter first.
    for (size_t i = parser.GetParamCount(); i-- > 0;)
    {
        // Counting down through i-- > 0 also copes with no parameters, where an unsigned index
        // must not drop below zero. "a.src b.src" is stored as b.src, a.src. The extension is
        // compared in lower case, so "A.SRC" is taken too, and another kind of file costs a
        // warning but not the start.
        const wxString param = parser.GetParam(i);
        wxString ext;
        wxFileName::SplitPath(param, nullptr, nullptr, &ext);
        if (ext.Lower() == "src")
            m_configurationFiles.Add(param);
        else
            SrcLogMessage("Invalid parameter \"" + param + "\".", SRC_LOG_WARNING);
    }
    m_handledOnCommandLine = false;
    return true;
}
