#pragma once
#include <memory>

#include <wx/arrstr.h>
#include <wx/cmdline.h>
#include <wx/event.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/timer.h>

#include "SrcConfigurationSuperBatch.h"
#include "SrcSimpleConversion.h"

// The option table of the command line: 23 entries and the end record. Every option takes a
// string; the values are converted and checked by SrcCommandLine, never by the parser.
extern const wxCmdLineEntryDesc CommandLineOptions[];

// Exit statuses of a run that the command line ends.
enum
{
    SRC_EXIT_SUCCESS = 0,
    SRC_EXIT_FAILURE = 1, // a generator, configuration or conversion that failed
    SRC_EXIT_USAGE = 2,   // options that do not parse or values that are refused
};

// One run of the command-line signal generator, as the options give it.
struct SrcGeneratorSettings
{
    enum
    {
        DSDIFF_FORMAT = 0x0FF10000
    };
    // Ranges are those of QDspSignalSettings::Check, which the generator window shares.

    int format = 0x010000 | 0x0007; // WAV, 64-bit float
    int sampleRate = 44100;
    int channels = 2;
    double frequency = 1000.0;
    double amplitudeDb = 0.0;
    double length = 1.0;
    wxString extension = "wav";
    wxFileName target;

    bool IsDsd() const { return format == DSDIFF_FORMAT; }
};

// The name of a format word's subtype (low 16 bits), "Invalid encoding" for an unknown one.
const char* SrcGetEncodingDescription(int format);

// Decides from the parsed command line what a start of the program does: sets verbosity,
// regression-test and tolerant mode, then generates a test signal, converts named source files,
// runs named configuration files (last first), or collects .src files for a window start.
// Lives in the application object and runs on the GUI thread only.
class SrcCommandLine : public wxEvtHandler
{
public:
    SrcCommandLine();
    ~SrcCommandLine() override;
    SrcCommandLine(const SrcCommandLine&) = delete;
    SrcCommandLine& operator=(const SrcCommandLine&) = delete;

    void InitParser(wxCmdLineParser& parser) const;
    // The help text, built from CommandLineOptions alone.
    static wxString GetHelpText();

    // False ends the program at start-up (exitStatus tells success from failure).
    bool Run(const wxCmdLineParser& parser);

    // Writes one test signal from the generator options; failures set exitStatus.
    void RunSignalGenerator(const wxCmdLineParser& parser);
    // The generator options over the defaults, with the target name. False, after logging the
    // one error, for a value that is refused; nothing is created.
    static bool ReadGeneratorSettings(const wxCmdLineParser& parser, SrcGeneratorSettings& settings);
    // Converts the named source files: one configuration of the mode, checked into the super batch
    // and launched. False when nothing could be launched (exitStatus says why).
    bool RunConversion(const wxCmdLineParser& parser);
    // The configuration that the conversion options describe. 0 and the configuration, or, after
    // logging the one error, SRC_EXIT_USAGE for a refused word or SRC_EXIT_FAILURE for an input
    // that cannot be added.
    static int SetUpConversion(const wxCmdLineParser& parser, std::unique_ptr<SrcConfiguration>& configuration);
    // Loads the named configuration files, first to last, into the super batch and launches the
    // last. False when a file cannot be loaded (nothing runs then) or nothing could be launched.
    bool ProcessConfigurations(const wxCmdLineParser& parser);
    // Starts the super batch's current configuration; one that cannot start is logged and dropped
    // and the next is tried. True while a configuration runs.
    bool LaunchNext();
    // A configuration has finished: the next starts, or the process ends with exitStatus.
    void OnConversionDone(wxThreadEvent& event);

    // From the first conversion on, SIGINT, SIGTERM and SIGHUP abort the run as a stop does
    // (the job's targets are not kept) and end it with 128 + the signal. The handler only
    // notes the signal; a timer on the event loop acts on it.
    void CatchStopSignals();
    // The signal that stopped the run; 0 while none has.
    int GetStopSignal() const { return m_stopSignal; }
    // Installs the handler of CatchStopSignals without its timer, for a run that polls
    // NotedStopSignal itself between blocks (the generator); any thread may poll.
    static void NoteStopSignals();
    // The first stop signal received since the handler was installed; 0 while none.
    static int NotedStopSignal();
    static const char* StopSignalName(int number);

    // The settings summary that a run logs before it generates.
    static wxString GeneratorSummary(const SrcGeneratorSettings& settings);

    // Whether these arguments ask for a window start, decided as Run decides it (parsed against
    // the same table, nothing written): they parse, ask for no help, name no generator,
    // conversion or configuration run, and give no verbosity that Run would refuse.
    static bool IsWindowStart(int argc, wxChar** argv);

    // The window-less runner; this object is its next event handler, so the all-jobs-done event
    // that the runner has handled reaches OnConversionDone.
    SrcSimpleConversion m_runner;
    // True: the command line decided the run, so start-up creates no main window.
    bool m_handledOnCommandLine = false;
    // The .src files named as plain parameters, last parameter first.
    wxArrayString m_configurationFiles;
    // The process's exit status as far as the command line has decided it.
    int m_exitStatus = SRC_EXIT_SUCCESS;
    // The configurations still to run; the current one is the last entry.
    SrcConfigurationSuperBatch m_superBatch;

private:
    enum
    {
        SIGNAL_TIMER_ID = 6666,
        SIGNAL_POLL_MS = 50
    };
    void OnSignalTimer(wxTimerEvent& event);
    void EndRun();

    wxTimer m_signalTimer;
    int m_stopSignal = 0;
};
