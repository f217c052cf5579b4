/*
 * Starts the conversion of a configuration and holds it until Finish deletes it or Release hands
 * it over, so one is held at a time. Start checks the configuration, lists target conflicts, puts
 * them to the caller's questions, makes the conversion and runs its thread; makeBeforeConflicts
 * moves the making ahead of the listing. Each step can end the start with a code that GetErrorText
 * turns into words. NewConversion builds the conversion that fits a mode name, with block size and
 * coefficient folder read from the settings.
 */
#include "SrcConversionLauncher.h"

#include "SrcBlockSize.h"
#include "SrcConfiguration.h"
#include "SrcConfigurationD2P.h"
#include "SrcConfigurationP2D.h"
#include "SrcConfigurationP2P.h"
#include "SrcConversionBase.h"
#include "SrcConversionD2P.h"
#include "SrcConversionP2D.h"
#include "SrcConversionP2P.h"
#include "SrcLogMessage.h"
#include "SrcPreferences.h"

SrcConversionLauncher::~SrcConversionLauncher()
{
    if (m_conversion)
    {
        m_conversion->Stop();
        delete m_conversion;
    }
}

int SrcConversionLauncher::Start(SrcConfiguration* configuration, const SrcLaunchQuestions& questions)
{
    // Tested before m_checkResult is reset, so a refused second start keeps the check result of
    // the running conversion.
    if (m_conversion)
        return SRC_SIMPLE_CONVERSION_ALREADY_RUNNING;
    m_checkResult = 0;
    if (!configuration)
        return SRC_SIMPLE_CONVERSION_INCONSISTENT;
    wxArrayString overwrites, collisions;
    // The closure refers to locals of this call and its results are read right after it, so
    // questions.checking must have run it to the end before returning.
    const auto check = [this, configuration, &questions, &overwrites, &collisions]
    {
        m_checkResult = configuration->Check(false);
        if (m_checkResult == SRC_CONFIG_NO_ERROR && !questions.makeBeforeConflicts)
            configuration->ListTargetConflicts(overwrites, collisions);
    };
    if (questions.checking)
        questions.checking(check);
    else
        check();
    if (m_checkResult != SRC_CONFIG_NO_ERROR)
        return SRC_SIMPLE_CONVERSION_INCONSISTENT;

    const wxString module = configuration->GetModuleName();
    SrcConversionBase* made = nullptr;
    const auto make = [&]
    {
        // The mode's value is not used here; the lookup keeps unknown module names from reaching
        // questions.make.
        SrcConversionMode mode;
        if (SrcModeFromName(module, mode))
            made = questions.make ? questions.make(module, configuration) : nullptr;
        return made != nullptr;
    };
    if (questions.makeBeforeConflicts)
    {
        if (!make())
            return SRC_SIMPLE_CONVERSION_UNKNOWN_CONFIGURATION;
        configuration->ListTargetConflicts(overwrites, collisions);
    }
    int refused = SRC_SIMPLE_CONVERSION_OK;
    // Conflicts without a question to put them to count as refused. Collisions are asked about
    // once the overwrites are accepted or there are none, so one refusal ends the questions.
    if (!overwrites.empty() && !(questions.acceptOverwrites && questions.acceptOverwrites(overwrites)))
        refused = SRC_SIMPLE_CONVERSION_OVERWRITES;
    else if (!collisions.empty() && !(questions.acceptCollisions && questions.acceptCollisions(collisions)))
        refused = SRC_SIMPLE_CONVERSION_COLLISIONS;
    if (refused != SRC_SIMPLE_CONVERSION_OK)
    {
        // With makeBeforeConflicts the conversion exists but is not yet held by m_conversion, so
        // it must be deleted here. Otherwise made is still null and the delete does nothing.
        delete made;
        return refused;
    }
    if (!questions.makeBeforeConflicts && !make())
        return SRC_SIMPLE_CONVERSION_UNKNOWN_CONFIGURATION;

    // Stored before Run, because the thread may reach its end and post SrcEvtAllJobsDone before
    // Run returns; Finish and Release then find the pointer in place.
    m_conversion = made;
    // The last point for settings that must be in place before Create, such as the originator
    // texts or the number of side jobs.
    if (questions.starting)
        questions.starting(*made);
    int result = made->Create();
    if (result == SrcThreadResult::OK)
        result = made->Run();
    if (result != SrcThreadResult::OK)
    {
        // Without a running thread no SrcEvtAllJobsDone would ever come.
        SrcLogMessage(wxString::Format("The conversion thread could not be started (%i).", result), SRC_LOG_ERROR);
        delete m_conversion;
        m_conversion = nullptr;
        return SRC_SIMPLE_CONVERSION_THREAD_FAILED;
    }
    return SRC_SIMPLE_CONVERSION_OK;
}

void SrcConversionLauncher::Finish()
{
    // Until this or Release is called, Start reports a running conversion even after the last job
    // has ended. A second call deletes null, which does nothing.
    delete m_conversion;
    m_conversion = nullptr;
}

SrcConversionBase* SrcConversionLauncher::Release()
{
    // From here on the caller owns the conversion and has to delete it; the launcher's destructor
    // no longer stops it.
    SrcConversionBase* conversion = m_conversion;
    m_conversion = nullptr;
    return conversion;
}

const wxString& SrcConversionLauncher::GetErrorText(int code)
{
    // One string serves all calls, so a caller that needs two texts at once must copy the first
    // before asking for the second.
    static wxString text;
    switch (code)
    {
    case SRC_SIMPLE_CONVERSION_INCONSISTENT: text = "Configuration inconsistent."; break;
    case SRC_SIMPLE_CONVERSION_ALREADY_RUNNING: text = "Conversion already running."; break;
    case SRC_SIMPLE_CONVERSION_UNKNOWN_CONFIGURATION: text = "Unknown configuration."; break;
    case SRC_SIMPLE_CONVERSION_OVERWRITES: text = "Overwrites detected."; break;
    case SRC_SIMPLE_CONVERSION_COLLISIONS: text = "Collisions detected."; break;
    case SRC_SIMPLE_CONVERSION_THREAD_FAILED: text = "Conversion thread could not be started."; break;
    default: text = "No error."; break;
    }
    return text;
}

int SrcConversionLauncher::ReadBlockSize(const wxString& module)
{
    const wxString key = "/Settings/BufferSize" + module;
    long value = SRC_DEFAULT_BLOCK_SIZE;
    SrcThePreferences().Read(key, &value);
    // Compared as long before the cast to int: where long has 64 bits, a stored 4294971392 would
    // be cut to a valid-looking 4096. Falling back to the default keeps a bad setting from failing
    // each job in SrcCheckBlockSize.
    if (value < SRC_MIN_BLOCK_SIZE || value > SRC_MAX_BLOCK_SIZE)
    {
        SrcLogMessage(wxString::Format("Block size %ld of %s is outside %i to %i frames; %i is used.", value, key,
                                       SRC_MIN_BLOCK_SIZE, SRC_MAX_BLOCK_SIZE, SRC_DEFAULT_BLOCK_SIZE),
                      SRC_LOG_WARNING);
        return SRC_DEFAULT_BLOCK_SIZE;
    }
    return static_cast<int>(value);
}

wxString SrcConversionLauncher::ReadCoefficientDirectory()
{
    wxString dir;
    SrcThePreferences().Read("/Settings/CoeffDir", &dir);
    return dir;
}

namespace
{
// The Conversion of configuration when it is a Configuration, with the block size and
// coefficient folder of the mode from the settings; null otherwise.
template <typename Conversion, typename Configuration>
SrcConversionBase* MakeConversion(wxEvtHandler* handler, SrcConversionMode mode, SrcConfiguration* configuration)
{
    // The mode's name and the configuration's class must agree; a null configuration fails the
    // cast as well.
    Configuration* typed = dynamic_cast<Configuration*>(configuration);
    if (!typed)
        return nullptr;
    const wxString module = SrcModeName(mode);
    // The settings are read before the conversion logs its summary.
    const int blockSize = SrcConversionLauncher::ReadBlockSize(module);
    const wxString coefficients = SrcConversionLauncher::ReadCoefficientDirectory();
    Conversion* conversion = new Conversion(handler, typed);
    // The constructor leaves the block size at 0, which SrcCheckBlockSize refuses, so it must be
    // set before the thread runs.
    conversion->SetBlockSize(blockSize);
    conversion->SetCoefficientDirectory(coefficients);
    return conversion;
}
} // namespace

SrcConversionBase* SrcConversionLauncher::NewConversion(wxEvtHandler* handler, const wxString& module,
                                                        SrcConfiguration* configuration)
{
    SrcConversionMode mode;
    if (!SrcModeFromName(module, mode))
        return nullptr;
    switch (mode)
    {
    case SRC_MODE_P2P: return MakeConversion<SrcConversionP2P, SrcConfigurationP2P>(handler, mode, configuration);
    case SRC_MODE_P2D: return MakeConversion<SrcConversionP2D, SrcConfigurationP2D>(handler, mode, configuration);
    case SRC_MODE_D2P: return MakeConversion<SrcConversionD2P, SrcConfigurationD2P>(handler, mode, configuration);
    }
    return nullptr;
}
