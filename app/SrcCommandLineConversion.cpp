// The command-line conversion set-up of SrcCommandLine: option words onto a mode configuration.
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <wx/evtloop.h>

#include "QDspRateIndex.h"
#include "SrcCommandLine.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcFormatText.h"
#include "SrcLogMessage.h"
#include "SrcPcmTargetFormat.h"

namespace
{
// Hands the status back so that a check can log and leave in one return statement. Callers pass
// the status on without logging again, which keeps it at one error per run of the checks.
int Refuse(const wxString& message, int status)
{
    SrcLogMessage(message, SRC_LOG_ERROR);
    return status;
}

// The values leave the low 16 bits clear, so that a subtype can be combined with them: "wav" with
// "float" gives 0x010000 | 6 = 0x010006. The table is read in both directions, from word to value
// for option f and from value to word for the refusal message.
const struct
{
    const char* word;
    int major;
} kContainers[] = {{"wav", 0x010000}, {"aif", 0x020000}, {"rf64", 0x220000}, {"sd2", 0x160000}, {"mat", 0x0C0000},
                   {"caf", 0x180000}, {"raw", 0x040000}, {"flac", 0x170000}, {"ogg", 0x200000}};

// The order here is also the order in which a refusal lists the formats that a container holds.
const struct
{
    const char* word;
    int subtype;
} kNumberFormats[] = {{"16bit", 2}, {"24bit", 3}, {"32bit", 4}, {"float", 6}, {"double", 7}, {"vorbis", 0x60}};

bool Holds(int major, int subtype)
{
    // Asks the normalizer on a scratch copy. A pair is held just when it is accepted and comes
    // back unchanged; a changed word means that another format would be written. The call has to
    // stand before the comparison, since it is what may alter the word.
    int word = major | subtype;
    return SrcNormalizePcmTargetFormat(word) && word == (major | subtype);
}

// A number format the container would turn into another is refused here, before anything is
// made, rather than changed by the configuration's check without a word.
int RefuseUnheldNumberFormat(int format, const wxString& number)
{
    // The upper part of the word is the container and the low 16 bits are the number format; each
    // is tested and named on its own.
    const int major = format & 0x0FFF0000;
    if (Holds(major, format & 0xFFFF))
        return SRC_EXIT_SUCCESS;
    wxString container;
    for (const auto& f : kContainers)
        if (f.major == major)
            container = f.word;
    // The list is built by asking Holds for each known word, so the message follows the
    // normalizer's rules without a second table to maintain.
    wxArrayString held;
    for (const auto& n : kNumberFormats)
        if (Holds(major, n.subtype))
            held.Add(n.word);
    return Refuse("Target format " + container + " cannot hold number format " + number + "; it holds " +
                      SrcJoinStrings(held, ", ", "") + ".",
                  SRC_EXIT_USAGE);
}

// Options f, n and d of the two modes with a PCM target (the same fields in both).
template <typename C> int SetPcmTarget(C& c, const wxCmdLineParser& parser, const wxString& mode)
{
    // The container is set before the number format, because the check under n needs the final
    // container. In the other order the number would be tested against the configuration's
    // previous one.
    wxString value;
    if (parser.Found("f", &value))
    {
        bool known = false;
        for (const auto& f : kContainers)
            if (value == f.word)
            {
                // Replaces the container and keeps the number format: 0x010006 with "flac" becomes
                // 0x170006.
                c.EditTargetFormat().format = f.major | (c.GetTargetFormat().format & 0xFFFF);
                known = true;
            }
        if (!known)
            return Refuse("Invalid target format for P2P/D2P conversions.", SRC_EXIT_USAGE);
    }
    if (parser.Found("n", &value))
    {
        bool known = false;
        for (const auto& n : kNumberFormats)
            if (value == n.word)
            {
                // Replaces the number format and keeps the container: 0x170002 with "24bit"
                // becomes 0x170003.
                c.EditTargetFormat().format = (c.GetTargetFormat().format & 0x0FFF0000) | n.subtype;
                known = true;
            }
        if (!known)
            return Refuse("Invalid target number format for P2P conversions.", SRC_EXIT_USAGE);
        const int status = RefuseUnheldNumberFormat(c.GetTargetFormat().format, value);
        if (status != SRC_EXIT_SUCCESS)
            return status;
    }
    if (parser.Found("d", &value))
    {
        // The numbers are the configuration's quantizer values and do not follow the order of the
        // words: "off" is 4, while 0 is "tpdf".
        const struct
        {
            const char* word;
            int quantizer;
        } dithers[] = {{"off", 4}, {"tpdf", 0}, {"powr1", 1}, {"powr2", 2}, {"powr3", 3}};
        bool known = false;
        for (const auto& d : dithers)
            if (value == d.word)
            {
                c.SetQuantizer(d.quantizer);
                known = true;
            }
        if (!known)
            return Refuse("Invalid dither mode for " + mode + " conversions.", SRC_EXIT_USAGE);
    }
    return SRC_EXIT_SUCCESS;
}

// The same three options for a DSD target, where f has one valid word and n is refused whatever
// its value. An option that is not given leaves the configuration's own setting alone.
int SetDsdTarget(SrcConfigurationP2D& c, const wxCmdLineParser& parser)
{
    wxString value;
    if (parser.Found("f", &value))
    {
        if (value != "dff")
            return Refuse("Invalid target format for P2D conversions.", SRC_EXIT_USAGE);
        c.SetDsdFileType(1);
    }
    if (parser.Found("n", &value))
        return Refuse("Number format not supported in P2D conversions.", SRC_EXIT_USAGE);
    if (parser.Found("d", &value))
    {
        if (value == "off")
            c.SetDither(false);
        else if (value == "tpdf")
            c.SetDither(true);
        else
            return Refuse("Invalid dither mode for P2D conversions.", SRC_EXIT_USAGE);
    }
    return SRC_EXIT_SUCCESS;
}

// A template, so that the call and its error text come from the concrete mode class. The
// parameters are passed in the order of the command line, in a single call, and any result but 0
// becomes a failure rather than a usage error.
template <typename C> int AddInputs(C& c, const wxCmdLineParser& parser)
{
    std::vector<wxFileName> files;
    for (size_t i = 0; i < parser.GetParamCount(); ++i)
        files.push_back(wxFileName(parser.GetParam(i)));
    const int result = c.AddInputFiles(files, true, nullptr, true);
    if (result != 0)
        return Refuse("Adding input to configuration failed with \"" + c.GetErrorText(result) + "\"", SRC_EXIT_FAILURE);
    return SRC_EXIT_SUCCESS;
}
} // namespace

int SrcCommandLine::SetUpConversion(const wxCmdLineParser& parser, std::unique_ptr<SrcConfiguration>& configuration)
{
    // Emptied first, so that after a refusal the caller holds nothing instead of an earlier
    // configuration. The new one is handed over at the very end, once every option has passed.
    configuration.reset();
    wxString mode;
    parser.Found("c", &mode);
    // Exactly one of the three is filled. It owns the object and keeps its concrete type for the
    // calls that need it, while c points to the same object for the settings that all modes share.
    // An early return frees the object through its owner.
    std::unique_ptr<SrcConfigurationP2P> p2p;
    std::unique_ptr<SrcConfigurationP2D> p2d;
    std::unique_ptr<SrcConfigurationD2P> d2p;
    SrcConfiguration* c = nullptr;
    int status = SRC_EXIT_SUCCESS;
    if (mode == "p2p")
    {
        p2p.reset(new SrcConfigurationP2P);
        c = p2p.get();
        status = AddInputs(*p2p, parser);
    }
    else if (mode == "p2d")
    {
        p2d.reset(new SrcConfigurationP2D);
        c = p2d.get();
        status = AddInputs(*p2d, parser);
    }
    else if (mode == "d2p")
    {
        d2p.reset(new SrcConfigurationD2P);
        c = d2p.get();
        status = AddInputs(*d2p, parser);
    }
    else
        return Refuse("No or wrong conversion mode specified.", SRC_EXIT_USAGE);
    if (status != SRC_EXIT_SUCCESS)
        return status;

    wxString value;
    if (parser.Found("r", &value))
    {
        // The whole text must be a decimal integer, so "44100.5" and "48k" are refused.
        long rate = 0;
        if (!value.ToCLong(&rate, 10))
            return Refuse("Target sample rate not an integer.", SRC_EXIT_USAGE);
        // A number that no int holds would reach the configuration as another rate.
        if (rate < INT_MIN || rate > INT_MAX)
            return Refuse("Target sample rate out of range.", SRC_EXIT_USAGE);
        // Refused here, as a usage error: the configuration's check would only fail the run, and
        // a P2D rate fails as late as the first job, after the target folder is made.
        const int index = QDspIndexFromRate(static_cast<int>(rate));
        // P2D needs a DSD rate and the other two modes must not have one: 44100 is refused for
        // P2D, and 2822400 for P2P. The negative index of an unknown rate is sorted out first and
        // is not passed to the second test.
        if (index < 0 || QDspIsDsdRateIndex(index) != bool(p2d))
            return Refuse("Invalid target sample rate for " + mode.Upper() + " conversions.", SRC_EXIT_USAGE);
        c->SetTargetRate(static_cast<int>(rate));
    }
    if (parser.Found("t", &value))
        c->SetDestination(value);
    if (p2p)
        status = SetPcmTarget(*p2p, parser, SrcModeName(SRC_MODE_P2P));
    else if (d2p)
        status = SetPcmTarget(*d2p, parser, SrcModeName(SRC_MODE_D2P));
    else
        status = SetDsdTarget(*p2d, parser);
    if (status != SRC_EXIT_SUCCESS)
        return status;
    if (parser.Found("g", &value))
    {
        // Read with a decimal point whatever the locale, then turned from dB into a linear factor:
        // 0 gives 1, 20 gives 10 and -6 gives about 0.501.
        double dB = 0.0;
        if (!value.ToCDouble(&dB))
            return Refuse("Gain not a integer/floating point number.", SRC_EXIT_USAGE);
        const double gain = std::pow(10.0, dB / 20.0);
        // Both values need the test. Minus infinity as dB gives a gain of 0, which is finite, and
        // 10000 dB is finite but its gain, 10 to the power of 500, overflows to infinity.
        if (!std::isfinite(dB) || !std::isfinite(gain))
            return Refuse("Gain must be a finite number of dB.", SRC_EXIT_USAGE);
        c->SetGain(gain);
    }
    if (parser.Found("b", &value))
    {
        // The position of the word is the batch mode, so "smart" gives 1 and the order must match
        // the configuration's numbering.
        const char* const words[] = {"normal", "smart", "all", "split"};
        int batch = -1;
        for (int b = 0; b < 4; ++b)
            if (value == words[b])
                batch = b;
        if (batch < 0)
            return Refuse("Invalid batch mode.", SRC_EXIT_USAGE);
        c->SetBatchMode(batch);
    }
    // Ownership moves to the caller under the base type; the object itself is not copied.
    if (p2p)
        configuration.reset(p2p.release());
    else if (p2d)
        configuration.reset(p2d.release());
    else
        configuration.reset(d2p.release());
    return SRC_EXIT_SUCCESS;
}

bool SrcCommandLine::RunConversion(const wxCmdLineParser& parser)
{
    std::unique_ptr<SrcConfiguration> configuration;
    const int status = SetUpConversion(parser, configuration);
    if (status != SRC_EXIT_SUCCESS)
    {
        // Keeps the difference between a usage error and a failed input; whatever goes wrong after
        // this point counts as a failure.
        m_exitStatus = status;
        return false;
    }
    // The super batch checks it and keeps a copy; its failure is logged there.
    if (m_superBatch.Add(*configuration, true) != 0)
    {
        m_exitStatus = SRC_EXIT_FAILURE;
        return false;
    }
    return LaunchNext();
}

bool SrcCommandLine::ProcessConfigurations(const wxCmdLineParser& parser)
{
    for (size_t i = 0; i < parser.GetParamCount(); ++i)
    {
        // All files are loaded before the first one runs, so a bad file at the end still stops the
        // whole batch in time. The last one named runs first, as the current configuration is the
        // last entry.
        const wxString param = parser.GetParam(i);
        SrcLogMessage("Loading " + param + "...", SRC_LOG_INFO);
        wxString reason;
        const int result = m_superBatch.AddFromFile(wxFileName(param), true, &reason);
        if (result != 0)
        {
            // Nothing runs, not even the files added before: the user named them as one batch.
            if (reason.empty())
                reason = SrcConfigurationSuperBatch::GetErrorText(result);
            SrcLogMessage("Loading " + param + " failed: " + reason, SRC_LOG_ERROR);
            m_exitStatus = SRC_EXIT_FAILURE;
            return false;
        }
        SrcLogMessage("Success.", SRC_LOG_INFO);
    }
    // Every entry before the first runs: one entry's target must not replace a later one's input.
    if (m_superBatch.CheckTargetsAreNoInputs() != 0)
    {
        m_exitStatus = SRC_EXIT_FAILURE;
        return false;
    }
    return LaunchNext();
}

bool SrcCommandLine::LaunchNext()
{
    // Goes on until a configuration starts or the batch is empty.
    while (SrcConfiguration* current = m_superBatch.Current())
    {
        const int result = m_runner.Start(current);
        if (result == SRC_SIMPLE_CONVERSION_OK)
        {
            CatchStopSignals();
            return true;
        }
        SrcLogMessage("Launching conversion failed with: " + SrcSimpleConversion::GetErrorText(result), SRC_LOG_ERROR);
        // Stays set even when a later configuration succeeds, so the process still reports the
        // failure.
        m_exitStatus = SRC_EXIT_FAILURE;
        // Without the removal, Current would return the same configuration and the loop would not
        // end.
        m_superBatch.RemoveCurrent();
    }
    SrcLogMessage("No configurations left to process.", SRC_LOG_INFO);
    return false;
}

void SrcCommandLine::OnConversionDone(wxThreadEvent&)
{
    // The runner has counted the jobs that did not finish; the next configuration runs anyway.
    if (m_runner.GetFailedJobCount() > 0)
        m_exitStatus = SRC_EXIT_FAILURE;
    // Removed before LaunchNext is called, which starts whatever is current and would otherwise
    // run the finished configuration again.
    m_superBatch.RemoveCurrent();
    // A stop ends the whole batch, not just the current job, and its status replaces an earlier
    // failure: SIGINT, number 2, gives 130.
    if (m_stopSignal)
    {
        m_exitStatus = 128 + m_stopSignal;
        EndRun();
        return;
    }
    if (LaunchNext())
        return;
    EndRun();
}

// Ends the run from inside an event handler. The loop is only asked to exit, so the handler still
// returns normally; std::exit serves the case where no loop is active.
void SrcCommandLine::EndRun()
{
    m_signalTimer.Stop();
    // Leaving the loop, not exit(): the toolkit then shuts down cleanly and the program's entry
    // returns the status.
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->Exit(m_exitStatus);
    else
        std::exit(m_exitStatus);
}
