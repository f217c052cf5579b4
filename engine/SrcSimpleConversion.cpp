#include "SrcSimpleConversion.h"

#include <cmath>

#include <wx/arrstr.h>
#include <wx/timer.h>

#include "SrcConfiguration.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionBase.h"
#include "SrcConversionD2P.h"
#include "SrcConversionP2D.h"
#include "SrcConversionP2P.h"
#include "SrcConversionUtil.h"
#include "SrcLogMessage.h"
#include "SrcPreferences.h"

// clang-format off
wxBEGIN_EVENT_TABLE(SrcSimpleConversion, wxEvtHandler)
    wx__DECLARE_EVT1(SrcEvtAllJobsDone, wxID_ANY, wxThreadEventHandler(SrcSimpleConversion::OnAllJobsDone))
    wx__DECLARE_EVT1(SrcEvtJobDone, wxID_ANY, wxThreadEventHandler(SrcSimpleConversion::OnJobDone))
    EVT_TIMER(SrcSimpleConversion::TIMER_ID, SrcSimpleConversion::OnTimer)
wxEND_EVENT_TABLE()
    // clang-format on

    SrcSimpleConversion::SrcSimpleConversion()
    : m_timer(this, TIMER_ID), m_lastTenth(0), m_conversion(nullptr), m_ignoreOverwrites(false),
      m_ignoreCollisions(false), m_jobsExpected(0), m_jobsDone(0), m_failedJobs(0)
{
}

SrcSimpleConversion::~SrcSimpleConversion()
{
    m_timer.Stop();
}

const wxString& SrcSimpleConversion::GetErrorText(int code)
{
    static wxString text;
    switch (code)
    {
    case SimpleConversionInconsistent: text = "Configuration inconsistent."; break;
    case SimpleConversionAlreadyRunning: text = "Conversion already running."; break;
    case SimpleConversionUnknownConfiguration: text = "Unknown configuration."; break;
    case SimpleConversionOverwrites: text = "Overwrites detected."; break;
    case SimpleConversionCollisions: text = "Collisions detected."; break;
    case SimpleConversionThreadFailed: text = "Conversion thread could not be started."; break;
    default: text = "No error."; break;
    }
    return text;
}

int SrcSimpleConversion::ReadBlockSize(const wxString& module)
{
    const wxString key = "/Settings/BufferSize" + module;
    long value = SRC_DEFAULT_BLOCK_SIZE;
    ThePreferences().Read(key, &value);
    if (value < SRC_MIN_BLOCK_SIZE || value > SRC_MAX_BLOCK_SIZE)
    {
        SrcLogMessage(wxString::Format("Block size %ld of %s is outside %i to %i frames; %i is used.", value, key,
                                       SRC_MIN_BLOCK_SIZE, SRC_MAX_BLOCK_SIZE, SRC_DEFAULT_BLOCK_SIZE),
                      SRC_LOG_WARNING);
        return SRC_DEFAULT_BLOCK_SIZE;
    }
    return static_cast<int>(value);
}

wxString SrcSimpleConversion::ReadCoefficientDirectory()
{
    wxString dir;
    ThePreferences().Read("/Settings/CoeffDir", &dir);
    return dir;
}

int SrcSimpleConversion::Start(SrcConfiguration* configuration)
{
    if (m_conversion)
        return SimpleConversionAlreadyRunning;
    if (!configuration || configuration->Check(false) != ConfigNoError)
        return SimpleConversionInconsistent;

    const wxString module = configuration->GetModuleName();
    if (module != "P2P" && module != "P2D" && module != "D2P")
    {
        SrcLogMessage("Unknown configuration.", SRC_LOG_ERROR);
        return SimpleConversionUnknownConfiguration;
    }
    SrcConversionBase* conversion = CreateConversion(module, configuration);
    if (!conversion)
    {
        SrcLogMessage("Unknown configuration.", SRC_LOG_ERROR);
        return SimpleConversionUnknownConfiguration;
    }
    m_conversion = conversion;

    wxArrayString overwrites, collisions;
    configuration->ListTargetConflicts(overwrites, collisions);
    if (!overwrites.empty() && !m_ignoreOverwrites)
    {
        wxString text = "The following overwrites have been detected:\n";
        for (size_t i = 0; i + 1 < overwrites.size(); i += 2)
            text += "[source]      " + overwrites[i] + "\n" + "[destination] " + overwrites[i + 1] + "\n";
        text += "Conversion aborted. If you don't care about overwrites you can\nset Korvane into tolerant mode. "
                "See help for more information.";
        SrcLogMessage(text, SRC_LOG_ERROR);
        delete m_conversion;
        m_conversion = nullptr;
        return SimpleConversionOverwrites;
    }
    if (!collisions.empty() && !m_ignoreCollisions)
    {
        wxString text = "The following collisions have been detected:\n";
        for (size_t i = 0; i + 2 < collisions.size(); i += 3)
            text += "[source a]    " + collisions[i] + "\n" + "[source b]    " + collisions[i + 1] + "\n" +
                    "[destination] " + collisions[i + 2] + "\n";
        text += "Conversion aborted. If you don't care about collisions you can\nset Korvane into tolerant mode. "
                "See help for more information.";
        SrcLogMessage(text, SRC_LOG_ERROR);
        delete m_conversion;
        m_conversion = nullptr;
        return SimpleConversionCollisions;
    }

    m_jobsExpected = static_cast<int>(configuration->GetJobCount());
    m_jobsDone = 0;
    m_failedJobs = 0;
    m_timer.Start(TIMER_INTERVAL_MS);
    m_jobStart = std::chrono::steady_clock::now();
    m_lastTenth = 0;
    SrcLogMessage("Starting conversion...", SRC_LOG_INFO);
    int result = m_conversion->Create();
    if (result == SrcThreadResult::Ok)
        result = m_conversion->Run();
    if (result != SrcThreadResult::Ok)
    {
        // Without a running thread no SrcEvtAllJobsDone would ever come.
        SrcLogMessage(wxString::Format("The conversion thread could not be started (%i).", result), SRC_LOG_ERROR);
        m_timer.Stop();
        delete m_conversion;
        m_conversion = nullptr;
        return SimpleConversionThreadFailed;
    }
    return SimpleConversionOk;
}

void SrcSimpleConversion::Abort()
{
    if (m_conversion)
        m_conversion->RequestStop();
}

namespace
{
// True when configuration is a Configuration; made is then its Conversion when module is
// name, with the block size and coefficient folder from the settings, and stays null otherwise.
template <typename Conversion, typename Configuration>
bool MakeConversion(wxEvtHandler* handler, const wxString& module, const char* name, SrcConfiguration* configuration,
                    SrcConversionBase*& made)
{
    Configuration* typed = dynamic_cast<Configuration*>(configuration);
    if (!typed)
        return false;
    if (module != name)
        return true;
    // The settings are read before the conversion logs its summary.
    const int blockSize = SrcSimpleConversion::ReadBlockSize(module);
    const wxString coefficients = SrcSimpleConversion::ReadCoefficientDirectory();
    Conversion* conversion = new Conversion(handler, typed);
    conversion->bufferSize = blockSize;
    conversion->coefficientDir = coefficients;
    made = conversion;
    return true;
}
} // namespace

SrcConversionBase* SrcSimpleConversion::NewConversion(wxEvtHandler* handler, const wxString& module,
                                                      SrcConfiguration* configuration)
{
    SrcConversionBase* made = nullptr;
    if (!MakeConversion<SrcConversionP2P, SrcConfigurationP2P>(handler, module, "P2P", configuration, made) &&
        !MakeConversion<SrcConversionP2D, SrcConfigurationP2D>(handler, module, "P2D", configuration, made))
        MakeConversion<SrcConversionD2P, SrcConfigurationD2P>(handler, module, "D2P", configuration, made);
    return made;
}

SrcConversionBase* SrcSimpleConversion::CreateConversion(const wxString& module, SrcConfiguration* configuration)
{
    // Window-less: a PCM-to-DSD conversion gets no history window.
    return NewConversion(this, module, configuration);
}

double SrcSimpleConversion::JobSeconds() const
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - m_jobStart).count();
}

bool SrcSimpleConversion::ProgressLine(const SrcJobProgress& progress, double elapsedSeconds, int& lastTenth,
                                       wxString& line)
{
    double fraction = progress.blocksTotal ? static_cast<double>(progress.blocksDone) / progress.blocksTotal : 0.0;
    if (fraction > 1.0)
        fraction = 1.0;
    const int tenth = static_cast<int>(10.0 * fraction);
    const bool report = tenth > lastTenth;
    lastTenth = tenth;
    if (!report)
        return false;

    const double length = progress.sampleRate ? static_cast<double>(progress.framesPerBlock) *
                                                    static_cast<double>(progress.blocksTotal) / progress.sampleRate
                                              : 0.0;
    const double done = length * fraction;
    // A tick within the first millisecond would otherwise divide by zero.
    const double elapsed = elapsedSeconds > 1e-3 ? elapsedSeconds : 1e-3;
    const double speed = done / elapsed;
    double remaining = speed > 0.0 ? (length - done) / speed : 0.0;
    if (!(remaining >= 0.0) || remaining > 1e9)
        remaining = 0.0;
    line = wxString::Format("%i", tenth * 10) + "% " +
           wxTimeSpan::Seconds(static_cast<long>(remaining)).Format("remaining time: %H:%M:%S") +
           wxString::Format(" speed: %f [s/s]", speed);
    return true;
}

void SrcSimpleConversion::OnTimer(wxTimerEvent&)
{
    if (!m_conversion)
        return;
    SrcJobProgress progress;
    {
        wxMutexLocker lock(m_conversion->progressMutex);
        progress.framesPerBlock = m_conversion->framesPerBlock;
        progress.blocksDone = m_conversion->blocksDone;
        progress.blocksTotal = m_conversion->blocksTotal;
        progress.sampleRate = m_conversion->sampleRate;
    }
    wxString line;
    if (ProgressLine(progress, JobSeconds(), m_lastTenth, line))
        SrcLogMessage(line, SRC_LOG_INFO);
}

void SrcSimpleConversion::OnJobDone(wxThreadEvent&)
{
    if (!m_conversion)
        return;
    uint32_t jobCount = 0;
    {
        wxMutexLocker lock(m_conversion->progressMutex);
        jobCount = m_conversion->jobCount;
    }
    if (static_cast<int32_t>(jobCount) <= 0)
        return;
    ++m_jobsDone;
    m_timer.Stop();
    m_timer.Start(TIMER_INTERVAL_MS);
    m_jobStart = std::chrono::steady_clock::now();
}

void SrcSimpleConversion::OnAllJobsDone(wxThreadEvent& event)
{
    SrcLogMessage("All jobs processed.", SRC_LOG_INFO);
    if (m_conversion)
    {
        m_failedJobs = m_jobsExpected > m_jobsDone ? m_jobsExpected - m_jobsDone : 0;
        delete m_conversion;
        m_conversion = nullptr;
    }
    m_timer.Stop();
    event.Skip();
}
