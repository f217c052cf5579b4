#pragma once
#include <functional>

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

class SrcConfiguration;
class SrcConversionBase;

// Results of a start. The numbers are what callers rely on.
enum SrcSimpleConversionResult
{
    SRC_SIMPLE_CONVERSION_OK = 0,
    SRC_SIMPLE_CONVERSION_INCONSISTENT = 1,
    SRC_SIMPLE_CONVERSION_ALREADY_RUNNING = 2,
    SRC_SIMPLE_CONVERSION_UNKNOWN_CONFIGURATION = 3,
    SRC_SIMPLE_CONVERSION_OVERWRITES = 6,
    SRC_SIMPLE_CONVERSION_COLLISIONS = 7,
    SRC_SIMPLE_CONVERSION_THREAD_FAILED = 8 // the conversion thread could not be created or started
};

// What a start asks the one who runs it, and the hooks of its steps. The window asks the user in
// its boxes; the command line answers from its tolerant mode.
struct SrcLaunchQuestions
{
    // The conversion of the module's mode for the configuration; null when there is none.
    std::function<SrcConversionBase*(const wxString& module, SrcConfiguration* configuration)> make;
    // Targets that would overwrite a file, as pairs (source, target); true goes on.
    std::function<bool(const wxArrayString& overwrites)> acceptOverwrites;
    // Targets two sources would share, as triples (source a, source b, target); true goes on.
    std::function<bool(const wxArrayString& collisions)> acceptCollisions;
    // Runs work, the configuration's check and the listing of its conflicts, which look at every
    // input and target in the file system; the window runs it beside its thread. Empty: right here.
    std::function<void(const std::function<void()>& work)> checking;
    // The conversion exists and its thread is started next.
    std::function<void(SrcConversionBase& conversion)> starting;
    // The command line makes the conversion, whose summary is logged then, before it lists the
    // conflicts; the window asks first.
    bool makeBeforeConflicts = false;
};

// Checks, starts and holds the conversion of one configuration at a time, for the window and the
// command line alike. Main thread only; the conversion posts its events to the handler its maker
// gave it, whose SrcEvtAllJobsDone handler then calls Finish.
class SrcConversionLauncher
{
public:
    SrcConversionLauncher() = default;
    SrcConversionLauncher(const SrcConversionLauncher&) = delete;
    SrcConversionLauncher& operator=(const SrcConversionLauncher&) = delete;
    // A conversion still held is stopped (its thread joined) and deleted.
    ~SrcConversionLauncher();

    // Checks configuration, lists its conflicts and asks about them, makes its conversion and
    // starts its thread. The caller keeps the configuration alive and unchanged until Finish. A
    // result other than 0 leaves the launcher idle.
    int Start(SrcConfiguration* configuration, const SrcLaunchQuestions& questions);
    // The configuration's own check result of the last Start (0 when it passed).
    int GetCheckResult() const { return m_checkResult; }

    SrcConversionBase* GetConversion() const { return m_conversion; }
    bool IsRunning() const { return m_conversion != nullptr; }
    // Deletes the conversion once its thread has ended (after SrcEvtAllJobsDone).
    void Finish();
    // Holds a conversion made elsewhere, or gives it up undeleted; for tests of the owners.
    void Adopt(SrcConversionBase* conversion) { m_conversion = conversion; }
    SrcConversionBase* Release();

    // "No error." for 0 and for codes without a text of their own. One static text that the
    // next call overwrites (main thread only).
    static const wxString& GetErrorText(int code);

    // The block size in frames of a mode ("P2P", "P2D", "D2P") from the settings: 32896 when
    // the key is missing, and also, with a warning, when the value lies outside 256 to 65536.
    static int ReadBlockSize(const wxString& module);
    // /Settings/CoeffDir; empty when missing.
    static wxString ReadCoefficientDirectory();
    // The conversion of a mode of configuration, posting to handler, with its block size and
    // coefficient directory from the settings; null when the module is none of the three or the
    // configuration is not of that mode.
    static SrcConversionBase* NewConversion(wxEvtHandler* handler, const wxString& module,
                                            SrcConfiguration* configuration);

private:
    SrcConversionBase* m_conversion = nullptr; // owned; null when idle
    int m_checkResult = 0;
};
